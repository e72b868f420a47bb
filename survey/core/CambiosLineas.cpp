#include "CambiosLineas.h"
#include "Registry.h"
#include "Utilities.h"
#include <QHash>
#include <algorithm>

namespace compulsa {

namespace {
// The value a save writes for a price cell, in ten-thousandths.
// The stored value, when it is exactly one a save writes.
bool igual(double guardado, qint64 esperado) {
  return double(esperado) / double(basic::Currency::Scale) == guardado;
}
QString codigoEscrito(const QString& codigo) { return kordo2::utilities().PadCode(codigo, 25); }
const QString kVariosEnOtra = "Artículos de esta compulsa están en otra compulsa abierta.";
}  // namespace

QString ClaveArticulo(const QString& codigo) { return codigo.trimmed().toUpper(); }

std::optional<CambiosLineas> Cambios(const std::vector<LineaGuardada>& guardadas, const std::vector<Linea>& lineas,
                                     const QSet<QString>* consideradas) {
  QHash<QString, size_t> deLinea;
  deLinea.reserve(qsizetype(lineas.size()));
  for (size_t i = 0; i < lineas.size(); ++i)
    if (!deLinea.contains(ClaveArticulo(lineas[i].codigo))) deLinea.insert(ClaveArticulo(lineas[i].codigo), i);
    else return std::nullopt;
  CambiosLineas c;
  std::vector<char> guardada(lineas.size(), 0);
  for (const LineaGuardada& g : guardadas) {
    if (consideradas && !consideradas->contains(ClaveArticulo(g.codigo))) continue;
    const auto it = deLinea.constFind(ClaveArticulo(g.codigo));
    // A stored code written otherwise than a save writes it (padding, case) is written again.
    if (it == deLinea.constEnd() || g.guardado != codigoEscrito(lineas[*it].codigo)) {
      c.borradas.push_back(g.guardado);
      continue;
    }
    const Linea& l = lineas[*it];
    guardada[*it] = 1;
    for (int k = 0; k < kNumPrecios; ++k)
      if (g.nulo[k] || !igual(g.precio[k], l.precios[size_t(k)].importe().raw())) {
        c.cambiadas.push_back(*it);
        break;
      }
  }
  for (size_t i = 0; i < lineas.size(); ++i)
    if (!guardada[i]) c.nuevas.push_back(i);
  std::sort(c.cambiadas.begin(), c.cambiadas.end());
  // The deletes in the key's order too: two saves lock what they share in one order.
  std::sort(c.borradas.begin(), c.borradas.end(), [](const QString& a, const QString& b) { return a.toUpper() < b.toUpper(); });
  return c;
}

std::vector<QStringList> FilasParciales(const std::vector<LineaGuardada>& guardadas, std::vector<QStringList> editadas) {
  if (editadas.empty()) return editadas;
  const QStringList encabezados = editadas[0];  // a copy: rows are added below
  const ColumnasHoja c(encabezados);
  if (c.codigo <= 0) return editadas;
  QSet<QString> vistas;
  for (size_t r = 1; r < editadas.size(); ++r) vistas.insert(ClaveArticulo(editadas[r].value(c.codigo)));
  for (const LineaGuardada& g : guardadas) {
    if (vistas.contains(ClaveArticulo(g.codigo))) continue;
    bool reescribir = g.guardado != codigoEscrito(g.codigo), conPrecio = false;
    QStringList fila;
    for (int i = 0; i < encabezados.size(); ++i) fila << QString();
    fila[c.codigo] = g.codigo;
    for (int k = 0; k < kNumPrecios; ++k) {
      const basic::Currency v = basic::Currency::fromDouble(g.precio[k]);
      reescribir = reescribir || g.nulo[k] || v.toDouble() != g.precio[k];
      conPrecio = conPrecio || (!g.nulo[k] && v.raw() != 0);
      if (c.precio[k] > 0) fila[c.precio[k]] = g.nulo[k] ? QString() : v.toString();
    }
    if (reescribir || !conPrecio) editadas.push_back(std::move(fila));
  }
  return editadas;
}

QStringList SentenciasInsercion(qint64 n, const std::vector<Linea>& lineas) {
  QStringList s;
  for (size_t i = 0; i < lineas.size(); i += kFilasPorInsert) {
    const size_t fin = std::min(lineas.size(), i + size_t(kFilasPorInsert));
    // One line keeps the message that names its article; a group's names them all by the list read after.
    QStringList codigos, filas;
    for (size_t k = i; k < fin; ++k) {
      codigos << ArticuloLiteral(lineas[k].codigo);
      filas << ValoresLinea(n, lineas[k]);
    }
    s << (fin - i == 1 ? GuardaArticulo(n, lineas[i].codigo) : GuardaOtrasAbiertas(n, " IN (" + codigos.join(',') + ")", kVariosEnOtra)) +
             InsercionLineas() + filas.join(',');
  }
  return s;
}

QStringList SentenciasCambios(qint64 n, const CambiosLineas& c, const std::vector<Linea>& lineas, bool hayGuardadas) {
  QStringList s;
  const QString id = QString::number(n);
  // Many changed lines go as the erased and the new ones do, a thousand a statement, rather than
  // one UPDATE each; the stored result is the same.
  const bool porLinea = c.cambiadas.size() <= size_t(kCambiosPorLinea);
  std::vector<QString> borradas = c.borradas;
  std::vector<size_t> nuevas = c.nuevas;
  if (!porLinea) {
    for (size_t i : c.cambiadas) borradas.push_back(codigoEscrito(lineas[i].codigo));
    std::sort(borradas.begin(), borradas.end(), [](const QString& a, const QString& b) { return a.toUpper() < b.toUpper(); });
    nuevas.insert(nuevas.end(), c.cambiadas.begin(), c.cambiadas.end());
    std::sort(nuevas.begin(), nuevas.end());
  }
  for (size_t i = 0; i < borradas.size(); i += kFilasPorInsert) {
    QStringList codigos;
    for (size_t k = i; k < std::min(borradas.size(), i + size_t(kFilasPorInsert)); ++k) codigos << Literal(borradas[k]);
    s << " DELETE FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=" + id + " AND IDARTICULO IN (" + codigos.join(',') + ")";
  }
  for (size_t i : porLinea ? c.cambiadas : std::vector<size_t>{}) {
    const Linea& l = lineas[i];
    QStringList precios;
    for (int k = 0; k < kNumPrecios; ++k) precios << QString(kPrecios[k].campo) + "=" + l.precios[size_t(k)].sql();
    s << " UPDATE V_MV_Compulsa_Detalle SET " + precios.join(',') + " WHERE IDCOMPULSA=" + id + " AND IDARTICULO=" + ArticuloLiteral(l.codigo);
  }
  // The lines kept are checked too, in one statement: a sheet reopened by an undo may share an
  // article with a sheet opened meanwhile.
  if (hayGuardadas)
    s << GuardaOtrasAbiertas(n, " IN (SELECT d.IDARTICULO FROM V_MV_Compulsa_Detalle d WHERE d.IDCOMPULSA=" + id + ")", kVariosEnOtra);
  std::vector<Linea> aInsertar;
  aInsertar.reserve(nuevas.size());
  for (size_t i : nuevas) aInsertar.push_back(lineas[i]);
  s << SentenciasInsercion(n, aInsertar);
  return s;
}

}  // namespace compulsa
