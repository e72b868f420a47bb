// "Planilla": the sheet exported as a spreadsheet, and its surveyed prices imported back.
#include "CompulsaLogic.h"
#include "Format.h"
#include "Kordo2.h"
#include "MessageService.h"
#include "Planilla.h"
#include "Sesion.h"
#include "Text.h"
#include "Tolvan.h"
#include "frmCompulsa.h"
#include <QElapsedTimer>
#include <QRegularExpression>
#include "DB_Dll.h"
#include "Steps.h"
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QToolButton>

using basic::Variant;

// When the ElegirArchivo hook is set it replaces both dialogs. Opening starts in the suggested
// file's folder rather than at the file itself, and an empty result means the person cancelled.
QString frmCompulsa::elegirArchivo(bool guardar, const QString& sugerido) {
  if (ElegirArchivo) return ElegirArchivo(guardar, sugerido);
  const QString filtro = "Planillas (*.xlsx *.csv);;Libro de Excel (*.xlsx);;Texto separado por punto y coma (*.csv)";
  return guardar ? QFileDialog::getSaveFileName(this, "Exportar la compulsa", sugerido, filtro)
                 : QFileDialog::getOpenFileName(this, "Importar precios", QFileInfo(sugerido).absolutePath(), filtro);
}

// The menu opens just below the PLANILLA button. Import is disabled on a finished sheet, and
// closing the menu without a choice does nothing.
void frmCompulsa::Planilla() {
  QMenu menu(this);
  menu.setObjectName("mnuPlanilla");
  QAction* exportar = menu.addAction("&Exportar la compulsa...");
  QAction* importar = menu.addAction("&Importar precios...");
  importar->setEnabled(!Finalizada());
  QToolButton* b = Tolvan1->Boton("PLANILLA");
  QAction* elegida = menu.exec(b->mapToGlobal(QPoint(0, b->height())));
  if (elegida == exportar) ExportarPlanilla();
  else if (elegida == importar) ImportarPlanilla();
}

void frmCompulsa::ExportarPlanilla() {
  if (!confirmarEdicion()) return;
  // A sheet number of 42 gives "00000042", so the suggested file is Compulsa_00000042.xlsx in
  // Documents, or in the home folder when no Documents location exists.
  const QString numero = basic::Format(double(NumeroHoja()), "00000000");
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString ruta = elegirArchivo(true, QDir(docs.isEmpty() ? QDir::homePath() : docs).filePath("Compulsa_" + numero + ".xlsx"));
  if (ruta.isEmpty()) return;
  const auto filas = VxDbGrid1->TodasLasFilas();
  // Row 0 of the grid is its header row and tells where each column is; data starts at row 1, and
  // rows with a blank code are left out.
  const compulsa::ColumnasHoja c(filas.empty() ? QStringList() : filas[0]);
  std::vector<planilla::Fila> salida;
  for (size_t r = 1; r < filas.size(); ++r) {
    const QStringList& f = filas[r];
    if (f.value(c.codigo).trimmed().isEmpty()) continue;
    planilla::Fila x{f.value(c.codigo), f.value(c.descripcion), f.value(c.presentacion), f.value(c.marca), {}};
    for (int k = 0; k < compulsa::kNumPrecios; ++k) x.precios[size_t(k)] = f.value(c.precio[k]);
    salida.push_back(x);
  }
  const QString objetivo = compulsa::NombreObjetivo(this->objetivo());
  // The sheet's own user (who created it), and who exported it when another.
  QString usuario = sesion().UsuarioLogeado;
  // Only a stored sheet has an owner to read; any error keeps the logged-in user, and a blank
  // owner is ignored.
  if (Existente) {
    basic::SkipErrors([&] {
      const QString u = db().DatosTabla("V_MV_COMPULSA", QString::number(NumeroHoja()), "USUARIO", "IDCOMPULSA", Variant(qint64(3)), "").toString();
      if (!u.trimmed().isEmpty()) usuario = u.trimmed();
    });
  }
  // Empty when the exporter is the owner, so only a different person is recorded.
  const QString exportador = basic::TextEq(usuario, sesion().UsuarioLogeado) ? QString() : sesion().UsuarioLogeado;
  const planilla::Cabecera cab{LeerConfiguracion("NOMBRE").trimmed(), numero, txtFields[kCampoFecha]->text(), objetivo,
                               usuario, Finalizada() ? "Finalizada" : "Abierta", exportador, titulosPrecio_};
  // A "csv" suffix in any case writes CSV; every other suffix, ".ods" included, goes to the xlsx
  // writer.
  const QString error = QFileInfo(ruta).suffix().compare("csv", Qt::CaseInsensitive) == 0 ? planilla::EscribirCsv(ruta, cab, salida)
                                                                                         : planilla::EscribirXlsx(ruta, cab, salida);
  if (!error.isEmpty()) {
    ui::MsgBox(error, ui::vbCritical, "Aviso al operador");
    return;
  }
  lblEstado->setText("Compulsa " + numero + " exportada a " + QFileInfo(ruta).fileName() + " (" + QString::number(salida.size()) + " artículos).");
}

void frmCompulsa::ImportarPlanilla() {
  if (Finalizada()) {
    ui::MsgBox("La compulsa está finalizada: no admite importar precios.", ui::vbExclamation, "Aviso al operador");
    return;
  }
  if (!confirmarEdicion()) return;
  const QString numero = basic::Format(double(NumeroHoja()), "00000000");
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString ruta = elegirArchivo(false, QDir(docs.isEmpty() ? QDir::homePath() : docs).filePath("Compulsa_" + numero + ".xlsx"));
  if (ruta.isEmpty()) return;
  // The sheet's codes and prices as they are now: rows of other codes are only counted, and an
  // empty cell is told apart from a price it leaves as it is.
  const QStringList codigos = VxDbGrid1->Columna("IdArticulo");
  std::array<QStringList, compulsa::kNumPrecios> enPantalla;
  for (int k = 0; k < compulsa::kNumPrecios; ++k) enPantalla[size_t(k)] = VxDbGrid1->Columna(compulsa::kColumnasPrecio[k]);
  QHash<QString, int> filaDe;
  planilla::Contexto contexto;
  contexto.titulosPrecio = titulosPrecio_;
  // Codes are matched trimmed and upper-cased. A code repeated on screen maps to its last row,
  // because insert replaces the earlier entry.
  for (int i = 0; i < codigos.size(); ++i) {
    const QString k = codigos[i].trimmed().toUpper();
    if (k.isEmpty()) continue;
    contexto.codigos.insert(k);
    filaDe.insert(k, i);
  }
  // Stops before any file is read when the grid has no codes.
  if (contexto.codigos.isEmpty()) {
    ui::MsgBox("La compulsa no tiene artículos: cargue la lista o agregue artículos antes de importar sus precios.", ui::vbExclamation,
               "Importar precios");
    return;
  }
  // A file that takes long shows its progress, and Cancelar stops it.
  auto& pw = kordo2::progressWindow();
  bool abierta = false, cancelar = false;
  QElapsedTimer reloj, paso;
  reloj.start();
  paso.start();
  // Shows nothing for the first 300 ms, then opens the window and refreshes it at most every 50
  // ms. 512 of 2048 bytes shows "25 %", and a total of 0 shows "0 %". It returns false once
  // Cancelar has been pressed.
  contexto.progreso = [&](qint64 hecho, qint64 total) {
    if (!abierta && reloj.elapsed() < 300) return true;
    if (!abierta) {
      pw.Open("Importar precios", true);
      abierta = true;
    }
    if (paso.elapsed() < 50) return true;
    paso.restart();
    pw.Update(cancelar, "Importar precios", "Leyendo " + QFileInfo(ruta).fileName(),
              QString::number(total > 0 ? int(hecho * 100 / total) : 0) + " %");
    return !cancelar;
  };
  const planilla::Lectura l = planilla::Leer(ruta, contexto);
  // Closes the window only if the callback opened it.
  if (abierta) pw.Close();
  if (l.cancelada) {
    ui::MsgBox("Importación cancelada: no se cambió ningún precio.", ui::vbInformation, "Importar precios");
    return;
  }
  if (!l.error.isEmpty()) {
    ui::MsgBox(l.error, ui::vbCritical, "Aviso al operador");
    return;
  }
  int leidos = 0;
  QStringList ausentes = l.ausentes, rechazados, conservados;
  // Checked first, then written in one pass.
  std::vector<VxDbGrid::ValorCelda> valores;
  valores.reserve(l.filas.size());
  for (const planilla::Leida& x : l.filas) {
    valores.push_back({x.codigo, QString(), QString()});  // is the article in the sheet?
    const int fila = filaDe.value(x.codigo.trimmed().toUpper(), -1);
    for (int k = 0; k < compulsa::kNumPrecios; ++k) {
      const QString& t = x.precios[size_t(k)];
      const QString columna = compulsa::TituloArchivo(k, titulosPrecio_);
      if (t.isEmpty()) {
        // An empty cell leaves the price on screen as it is: the summary says which.
        const QString actual = fila >= 0 ? enPantalla[size_t(k)].value(fila).trimmed() : QString();
        if (!actual.isEmpty() && actual != "0" && !l.sinColumna.contains(columna)) conservados << x.codigo + ", " + columna + ": " + actual;
        continue;
      }
      // A leading '=' or a date shape such as "3/7/24" or "03-07-2024" replaces any message from
      // ErrorPrecio; any message rejects the cell.
      QString e = compulsa::ErrorPrecio(t);
      static const QRegularExpression fecha(R"(^\d{1,2}[/-]\d{1,2}[/-]\d{2,4}$)");
      if (t.startsWith('=')) e = "es una fórmula sin valor calculado (ábrala y guárdela con el programa de planillas).";
      else if (fecha.match(t).hasMatch()) e = "es una fecha, no un precio.";
      if (!e.isEmpty()) {
        rechazados << "fila " + QString::number(x.linea) + ", " + x.codigo + ", " + columna + " \"" + t + "\": " + e;
        continue;
      }
      valores.push_back({x.codigo, compulsa::kColumnasPrecio[k], t});
    }
  }
  const std::vector<bool> hechos = VxDbGrid1->FijarValores("IdArticulo", valores);
  // Price entries that took count as read; probes that failed add their code to the absent list.
  for (size_t i = 0; i < valores.size(); ++i) {
    if (!valores[i].columna.isEmpty()) leidos += hechos[i] ? 1 : 0;
    else if (!hechos[i]) ausentes << valores[i].valorClave;
  }
  // Adds the codes the probes found absent to the file's own total. With 20 absent in the file, 15
  // of them listed, and 2 more from the probes, the list holds 17 and the total is 22.
  const int totalAusentes = l.ausentesTotal + int(ausentes.size() - l.ausentes.size());
  if (leidos > 0) Tolvan1->setFlag(ui::Tolvan::kGrabarBorrar, true);
  contarPrecios();
  lblEstado->setText("Se importaron " + QString::number(leidos) + " precios de " + QFileInfo(ruta).fileName() + " (sin grabar).");
  QString resumen = "Se leyeron " + QString::number(leidos) + " precios de " + QFileInfo(ruta).fileName() + ".";
  // Shows at most 15 items; with the 17 and 22 above, it ends with "(y 7 más)".
  auto lista = [](const QStringList& l, int total = -1) {
    if (total < 0) total = int(l.size());
    const int vistos = int(std::min<qsizetype>(l.size(), 15));
    QString s = QStringList(l.mid(0, vistos)).join("\r\n");
    if (total > vistos) s += "\r\n(y " + QString::number(total - vistos) + " más)";
    return s;
  };
  for (const QString& c : l.sinColumna)
    resumen += "\r\n\r\nEl archivo no tiene la columna \"" + c + "\" (o se le cambió el nombre): no se leyó ninguno de sus precios.";
  if (!ausentes.isEmpty())
    resumen += "\r\n\r\nArtículos que no están en la compulsa (no se agregaron):\r\n" + lista(ausentes, totalAusentes);
  if (!l.convertidos.isEmpty())
    resumen += "\r\n\r\nCódigos que el programa de planillas convirtió en números, tomados por el único artículo que corresponde:\r\n" +
               lista(l.convertidos);
  if (!rechazados.isEmpty()) resumen += "\r\n\r\nPrecios rechazados:\r\n" + lista(rechazados);
  if (!conservados.isEmpty())
    resumen += "\r\n\r\nCeldas vacías en el archivo: se dejaron los precios que ya tenía la compulsa (escriba 0 para borrar uno):\r\n" +
               lista(conservados);
  if (!l.repetidos.isEmpty())
    resumen += "\r\n\r\nArtículos repetidos en el archivo (se tomó su última fila):\r\n" + lista(l.repetidos);
  resumen += "\r\n\r\nNada se guarda hasta Grabar.";
  // Any list in the summary switches the message to the exclamation icon.
  const bool limpio = ausentes.isEmpty() && rechazados.isEmpty() && l.repetidos.isEmpty() && l.sinColumna.isEmpty() &&
                      conservados.isEmpty() && l.convertidos.isEmpty();
  ui::MsgBox(resumen, limpio ? ui::vbInformation : ui::vbExclamation, "Importar precios");
}
