#include "PlanillaHoja.h"
#include "Kordo2.h"
#include "MessageService.h"
#include "VxDbGrid.h"
#include <QElapsedTimer>
#include <QFileInfo>

namespace planilla {

QString ExportarHoja(VxDbGrid* grilla, const Cabecera& cabecera, const QString& ruta, int* articulos) {
  const std::vector<Fila> salida = FilasDeHoja(grilla->TodasLasFilas());
  *articulos = int(salida.size());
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
  const std::vector<bool> hechos = grilla->FijarValores("IdArticulo", valores);
  int leidos = 0;
  QStringList ausentes = l.ausentes;
  for (size_t i = 0; i < valores.size(); ++i) {
    if (!valores[i].columna.isEmpty()) leidos += hechos[i] ? 1 : 0;
    else if (!hechos[i]) ausentes << valores[i].valorClave;
  }
  const int totalAusentes = l.ausentesTotal + int(ausentes.size() - l.ausentes.size());
  bool limpio = false;
  const QString resumen = Resumen(QFileInfo(ruta).fileName(), leidos, l, ausentes, totalAusentes, r, &limpio);
  ui::MsgBox(resumen, limpio ? ui::vbInformation : ui::vbExclamation, "Importar precios");
  return leidos;
}

}  // namespace planilla
