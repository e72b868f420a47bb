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
#include "DB_Dll.h"
#include "Steps.h"
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QToolButton>

using basic::Variant;

QString frmCompulsa::elegirArchivo(bool guardar, const QString& sugerido) {
  if (ElegirArchivo) return ElegirArchivo(guardar, sugerido);
  const QString filtro = "Planillas (*.xlsx *.csv);;Libro de Excel (*.xlsx);;Texto separado por punto y coma (*.csv)";
  return guardar ? QFileDialog::getSaveFileName(this, "Exportar la compulsa", sugerido, filtro)
                 : QFileDialog::getOpenFileName(this, "Importar precios", QFileInfo(sugerido).absolutePath(), filtro);
}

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
  const QString numero = basic::Format(double(NumeroHoja()), "00000000");
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString ruta = elegirArchivo(true, QDir(docs.isEmpty() ? QDir::homePath() : docs).filePath("Compulsa_" + numero + ".xlsx"));
  if (ruta.isEmpty()) return;
  const auto filas = VxDbGrid1->TodasLasFilas();
  const compulsa::ColumnasHoja c(filas.empty() ? QStringList() : filas[0]);
  std::vector<planilla::Fila> salida;
  for (size_t r = 1; r < filas.size(); ++r) {
    const QStringList& f = filas[r];
    if (f.value(c.codigo).trimmed().isEmpty()) continue;
    planilla::Fila x{f.value(c.codigo), f.value(c.descripcion), f.value(c.presentacion), f.value(c.marca), {}};
    for (int k = 0; k < 3; ++k) x.precios[size_t(k)] = f.value(c.precio[k]);
    salida.push_back(x);
  }
  const QString sel = entradaLista();
  const QString objetivo = compulsa::TipoEntrada(sel) == compulsa::Entrada::Lista    ? sel.left(sel.size() - 4).trimmed() + " (" + compulsa::CodigoLista(sel) + ")"
                           : compulsa::TipoEntrada(sel) == compulsa::Entrada::Grupo ? "Grupo " + compulsa::NombreGrupo(sel)
                                                                                    : QString();
  // The sheet's own user (who created it), and who exported it when another.
  QString usuario = sesion().UsuarioLogeado;
  if (Existente) {
    basic::SkipErrors([&] {
      const QString u = db().DatosTabla("V_MV_COMPULSA", QString::number(NumeroHoja()), "USUARIO", "IDCOMPULSA", Variant(qint64(3)), "").toString();
      if (!u.trimmed().isEmpty()) usuario = u.trimmed();
    });
  }
  const QString exportador = basic::TextEq(usuario, sesion().UsuarioLogeado) ? QString() : sesion().UsuarioLogeado;
  const planilla::Cabecera cab{LeerConfiguracion("NOMBRE").trimmed(), numero, txtFields[kCampoFecha]->text(), objetivo,
                               usuario, Finalizada() ? "Finalizada" : "Abierta", exportador, titulosPrecio_};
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
  const planilla::Lectura l = planilla::Leer(ruta, titulosPrecio_);
  if (!l.error.isEmpty()) {
    ui::MsgBox(l.error, ui::vbCritical, "Aviso al operador");
    return;
  }
  int leidos = 0;
  QStringList ausentes, rechazados;
  // Checked first, then written in one pass: a cancel leaves the grid as it was.
  std::vector<VxDbGrid::ValorCelda> valores;
  valores.reserve(l.filas.size());
  auto& pw = kordo2::progressWindow();
  const bool grande = l.filas.size() > 2000;
  if (grande) pw.Open("Importar precios", true);
  QElapsedTimer reloj;
  reloj.start();
  for (size_t i = 0; i < l.filas.size(); ++i) {
    const planilla::Leida& x = l.filas[i];
    if (grande && reloj.elapsed() >= 50) {
      reloj.restart();
      bool cancelar = false;
      pw.Update(cancelar, "Importar precios", "Leyendo " + QFileInfo(ruta).fileName(),
                QString::number(i) + " de " + QString::number(l.filas.size()) + " filas");
      if (cancelar) {
        pw.Close();
        ui::MsgBox("Importación cancelada: no se cambió ningún precio.", ui::vbInformation, "Importar precios");
        return;
      }
    }
    valores.push_back({x.codigo, QString(), QString()});  // is the article in the sheet?
    for (int k = 0; k < 3; ++k) {
      const QString& t = x.precios[size_t(k)];
      if (t.isEmpty()) continue;  // an empty cell leaves the price as it is
      if (const QString e = compulsa::ErrorPrecio(t); !e.isEmpty()) {
        rechazados << "fila " + QString::number(x.linea) + ", " + x.codigo + ", Compulsa " + QString::number(k + 1) + " \"" + t + "\": " + e;
        continue;
      }
      valores.push_back({x.codigo, compulsa::kColumnasPrecio[k], t});
    }
  }
  if (grande) pw.Close();
  const std::vector<bool> hechos = VxDbGrid1->FijarValores("IdArticulo", valores);
  for (size_t i = 0; i < valores.size(); ++i) {
    if (!valores[i].columna.isEmpty()) leidos += hechos[i] ? 1 : 0;
    else if (!hechos[i]) ausentes << valores[i].valorClave;
  }
  if (leidos > 0) Tolvan1->setFlag(ui::Tolvan::kGrabarBorrar, true);
  contarPrecios();
  QString resumen = "Se leyeron " + QString::number(leidos) + " precios de " + QFileInfo(ruta).fileName() + ".";
  auto lista = [](const QStringList& l) {
    return l.size() > 15 ? QStringList(l.mid(0, 15)).join("\r\n") + "\r\n(y " + QString::number(l.size() - 15) + " más)" : l.join("\r\n");
  };
  if (!ausentes.isEmpty())
    resumen += "\r\n\r\nArtículos que no están en la compulsa (no se agregaron):\r\n" + lista(ausentes);
  if (!rechazados.isEmpty()) resumen += "\r\n\r\nPrecios rechazados:\r\n" + lista(rechazados);
  if (!l.repetidos.isEmpty())
    resumen += "\r\n\r\nArtículos repetidos en el archivo (se tomó su última fila):\r\n" + lista(l.repetidos);
  resumen += "\r\n\r\nNada se guarda hasta Grabar.";
  ui::MsgBox(resumen, ausentes.isEmpty() && rechazados.isEmpty() && l.repetidos.isEmpty() ? ui::vbInformation : ui::vbExclamation,
             "Importar precios");
}
