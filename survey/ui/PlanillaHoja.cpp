/*
 * Moves a sheet between the grid and a spreadsheet file. Exportar picks a path through
 * ElegirArchivo, builds the title rows from the session and the sheet's data, and hands the grid's
 * rows to ExportarHoja. Importar refuses a finalized sheet, picks a file and calls ImportarHoja.
 * ImportarHoja reads the file against the sheet's codes, checks the values with Revisar, writes
 * them to the grid in one call and shows a summary. Each entry point tells the operator about its
 * own failures and returns -1 or an empty string, so the caller only updates the status line.
 */
#include "PlanillaHoja.h"
#include "Format.h"
#include "Kordo2.h"
#include "LecturaHoja.h"
#include "Sesion.h"
#include "Text.h"
#include "MessageService.h"
#include "VxDbGrid.h"
#include <QElapsedTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace planilla {

QString ExportarHoja(VxDbGrid* grilla, const Cabecera& cabecera, const QString& ruta, int* articulos) {
  const std::vector<Fila> salida = FilasDeHoja(grilla->TodasLasFilas());
  *articulos = int(salida.size());
  // Any suffix other than csv, in any case, is written as XLSX, including a file with no suffix:
  // "precios.CSV" goes to EscribirCsv, and "precios.ods" goes to EscribirXlsx.
  return QFileInfo(ruta).suffix().compare("csv", Qt::CaseInsensitive) == 0 ? EscribirCsv(ruta, cabecera, salida)
                                                                           : EscribirXlsx(ruta, cabecera, salida);
}

int ImportarHoja(VxDbGrid* grilla, const QString& ruta, const QStringList& titulosPrecio) {
  // The sheet's codes and prices as they are now: rows of other codes are only counted, and an
  // empty cell is told apart from a price it leaves as it is.
  const QStringList codigos = grilla->Columna("IdArticulo");
  std::array<QStringList, compulsa::kNumPrecios> enPantalla;
  for (int k = 0; k < compulsa::kNumPrecios; ++k) enPantalla[size_t(k)] = grilla->Columna(compulsa::kColumnasPrecio[k]);
  QHash<QString, int> filaDe;
  Contexto contexto;
  contexto.titulosPrecio = titulosPrecio;
  for (int i = 0; i < codigos.size(); ++i) {
    // Codes are matched trimmed and upper-cased, so " ab12" on the grid and "AB12" in the file
    // name the same article. When a code appears twice, the later row wins in filaDe.
    const QString k = codigos[i].trimmed().toUpper();
    if (k.isEmpty()) continue;
    contexto.codigos.insert(k);
    filaDe.insert(k, i);
  }
  if (contexto.codigos.isEmpty()) {
    ui::MsgBox("La compulsa no tiene artículos: cargue la lista o agregue artículos antes de importar sus precios.", ui::vbExclamation,
               "Importar precios");
    return -1;
  }
  // A file that takes long shows its progress, and Cancelar stops it.
  auto& pw = kordo2::progressWindow();
  bool abierta = false, cancelar = false;
  QElapsedTimer reloj, paso;
  reloj.start();
  paso.start();
  // The window opens only after 300 ms of reading, so a quick file shows nothing. Once open, it is
  // updated at most every 50 ms; for example, 3 of 4 units read shows "75 %". The callback returns
  // false once Cancelar has been pressed.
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
  const Lectura l = Leer(ruta, contexto);
  // The window is closed only if the 300 ms threshold opened it.
  if (abierta) pw.Close();
  if (l.cancelada) {
    ui::MsgBox("Importación cancelada: no se cambió ningún precio.", ui::vbInformation, "Importar precios");
    return -1;
  }
  if (!l.error.isEmpty()) {
    ui::MsgBox(l.error, ui::vbCritical, "Aviso al operador");
    return -1;
  }
  // Checked first, then written in one pass.
  const Revision r = Revisar(l, filaDe, enPantalla, titulosPrecio);
  std::vector<VxDbGrid::ValorCelda> valores;
  valores.reserve(r.valores.size());
  for (const Valor& v : r.valores) valores.push_back({v.codigo, v.columna, v.texto});
  // The result holds one flag per entry of valores, in the same order, and each row is found by
  // its IdArticulo.
  const std::vector<bool> hechos = grilla->FijarValores("IdArticulo", valores);
  int leidos = 0;
  QStringList ausentes = l.ausentes;
  // An entry with a column is a price and counts as read when it was written. An entry with no
  // column only looks up a code, and when the grid lacks that code, the code joins the absent
  // ones.
  for (size_t i = 0; i < valores.size(); ++i) {
    if (!valores[i].columna.isEmpty()) leidos += hechos[i] ? 1 : 0;
    else if (!hechos[i]) ausentes << valores[i].valorClave;
  }
  // The total starts from the file's own count and adds only the codes appended in the loop above.
  // For example, a count of 120 plus 2 codes appended here gives 122.
  const int totalAusentes = l.ausentesTotal + int(ausentes.size() - l.ausentes.size());
  bool limpio = false;
  const QString resumen = Resumen(QFileInfo(ruta).fileName(), leidos, l, ausentes, totalAusentes, r, &limpio);
  ui::MsgBox(resumen, limpio ? ui::vbInformation : ui::vbExclamation, "Importar precios");
  return leidos;
}

QString RutaSugerida(const QString& nombre) {
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QDir(docs.isEmpty() ? QDir::homePath() : docs).filePath(nombre);
}

QString ElegirArchivo(QWidget* parent, const Eleccion& elegir, bool guardar, qint64 numero) {
  // Where a spreadsheet of this sheet goes, or comes from, unless the operator picks another.
  const QString sugerido = RutaSugerida("Compulsa_" + basic::Format(double(numero), "00000000") + ".xlsx");
  // A non-empty elegir replaces both dialogs. It receives the save flag and the suggested path.
  if (elegir) return elegir(guardar, sugerido);
  // Opening starts in the suggested file's folder rather than on its name.
  return guardar ? QFileDialog::getSaveFileName(parent, "Exportar la compulsa", sugerido, kFiltroPlanillas)
                 : QFileDialog::getOpenFileName(parent, "Importar precios", QFileInfo(sugerido).absolutePath(), kFiltroPlanillas);
}

QString Exportar(QWidget* parent, VxDbGrid* grilla, const DatosHoja& h, const Eleccion& elegir) {
  const QString ruta = ElegirArchivo(parent, elegir, true, h.numero);
  if (ruta.isEmpty()) return {};
  const QString numero = basic::Format(double(h.numero), "00000000");
  // The sheet's own user (who created it), and who exported it when another.
  const QString usuario = h.guardada ? compulsa::UsuarioDeHoja(h.numero, sesion().UsuarioLogeado) : sesion().UsuarioLogeado;
  // The exporter stays empty when TextEq finds it equal to the sheet's user, so the title rows
  // name a second person only when there is one.
  const QString exportador = basic::TextEq(usuario, sesion().UsuarioLogeado) ? QString() : sesion().UsuarioLogeado;
  const Cabecera cab{compulsa::NombreEmpresa(), numero, h.fecha, compulsa::NombreObjetivo(h.objetivo), usuario,
                     h.finalizada ? "Finalizada" : "Abierta", exportador, h.titulosPrecio};
  int articulos = 0;
  if (const QString error = ExportarHoja(grilla, cab, ruta, &articulos); !error.isEmpty()) {
    ui::MsgBox(error, ui::vbCritical, "Aviso al operador");
    return {};
  }
  return "Compulsa " + numero + " exportada a " + QFileInfo(ruta).fileName() + " (" + QString::number(articulos) + " artículos).";
}

int Importar(QWidget* parent, VxDbGrid* grilla, const DatosHoja& h, const Eleccion& elegir, QString* estado) {
  if (h.finalizada) {
    ui::MsgBox("La compulsa está finalizada: no admite importar precios.", ui::vbExclamation, "Aviso al operador");
    return -1;
  }
  const QString ruta = ElegirArchivo(parent, elegir, false, h.numero);
  if (ruta.isEmpty()) return -1;
  // The status text is set for any result of 0 or more. On -1, *estado is left as it was.
  const int leidos = ImportarHoja(grilla, ruta, h.titulosPrecio);
  if (leidos >= 0) *estado = "Se importaron " + QString::number(leidos) + " precios de " + QFileInfo(ruta).fileName() + " (sin grabar).";
  return leidos;
}

}  // namespace planilla
