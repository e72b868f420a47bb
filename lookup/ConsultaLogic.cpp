/*
 * Completes a lookup request into a statement: text that already holds SELECT is returned as
 * given; otherwise the table's masks record, or a default column rule, yields a TOP query ordered
 * by the search column and then the other listed columns. Narrow splices a LIKE condition in front
 * of the statement's ORDER BY. Anidar turns a list of codes into parent indexes by comparing code
 * lengths.
 */
#include "ConsultaLogic.h"
#include "SqlTokens.h"
#include "Text.h"

using basic::InStr;
using basic::TextEq;

namespace consulta {

namespace {
// TOP keeps the first rows of one total order: after the search column come the other columns
// listed (the lookup's code among them), so a server's ties never change which rows are shown.
QString orden(const QString& campoBusqueda, const QString& lista) {
  // Search column first; repeats are dropped case-insensitively; "*" adds nothing. Example:
  // "NOMBRE" with "CODIGO,NOMBRE" gives " ORDER BY NOMBRE,CODIGO".
  QStringList o{campoBusqueda.trimmed()};
  if (lista.trimmed() != "*")
    for (const QString& c : lista.split(','))
      if (!c.trimmed().isEmpty() && !o.contains(c.trimmed(), Qt::CaseInsensitive)) o << c.trimmed();
  return " ORDER BY " + o.join(',');
}

QString porDefecto(const QString& tabla, const QString& opcional, int top, QString& campoBusqueda,
                   const std::function<QStringList(const QString&)>& columnas) {
  if (!opcional.isEmpty()) return opcional;
  QStringList lista;
  for (const QString& c : columnas ? columnas(tabla) : QStringList()) {
    if (TextEq(c, "ID") || TextEq(c, "FECHAHORA_MODIFICACION") || TextEq(c, "FECHAHORA_GRABACION")) continue;
    // The last of these descriptive columns becomes the search column, even when other columns
    // were listed before it.
    if (TextEq(c, "DESCRIPCION") || TextEq(c, "NOMBRE") || TextEq(c, "DETALLE")) {
      lista << c;
      campoBusqueda = c;
      continue;
    }
    // Without a descriptive column, the first column kept is the search column.
    if (lista.isEmpty()) campoBusqueda = c;
    lista << c;
  }
  const QString l = lista.isEmpty() ? QString(" * ") : lista.join(',');
  return "SELECT TOP " + QString::number(top) + " " + l + " FROM " + tabla + orden(campoBusqueda, l);
}
}  // namespace

Armado ArmarSentencia(const QString& sql, bool usarMascaras, bool hayArchivo, const std::vector<Mascara>& mascaras,
                      const QString& campoBusquedaIn, const QString& where, const QString& opcional, int top,
                      const std::function<QStringList(const QString&)>& columnas) {
  Armado a{sql, campoBusquedaIn, {}};
  // Any text containing SELECT counts as a full statement and is returned untouched.
  if (InStr(sql, "SELECT") > 0) return a;
  if (!usarMascaras) {
    a.sentencia = porDefecto(sql, opcional, top, a.campoBusqueda, columnas);
    return a;
  }
  if (!hayArchivo) return a;  // the form opens the bare table name
  for (const Mascara& m : mascaras) {
    if (!TextEq(m.tabla.trimmed(), sql.trimmed())) continue;
    const QString t = m.tabla.trimmed();
    QString l = m.listaCampos.trimmed().replace('|', ',').trimmed();
    if (l.startsWith(',')) l = l.mid(1);
    if (l.endsWith(',')) l.chop(1);
    if (l.isEmpty()) l = "*";
    if (a.campoBusqueda.isEmpty()) {
      // The first listed field is the default search column; a mask with a single field and no
      // search column from the caller gives a message instead of a statement.
      if (l.contains(',')) a.campoBusqueda = l.left(int(l.indexOf(',')));
      else {
        a.mensaje = "Debe configurar la consulta para esta tabla";
        return a;
      }
    }
    QString w = m.condicion.trimmed();
    // The mask's own condition wins over the caller's; with neither, some tables get a fixed
    // filter.
    if (w.isEmpty() && !where.trimmed().isEmpty()) w = where;
    if (w.trimmed().isEmpty()) {
      if (TextEq(t, "VT_PROVEEDORES") || TextEq(t, "VT_CLIENTES")) w = "Dada_De_Baja = 0";
      else if (TextEq(t, "V_MA_ARTICULOS")) w = "SUSPENDIDO = 0";
    }
    a.sentencia = "SELECT TOP " + QString::number(top) + " " + l + " FROM " + t;
    if (!w.trimmed().isEmpty()) a.sentencia += " WHERE " + w;
    if (!a.campoBusqueda.isEmpty()) a.sentencia += orden(a.campoBusqueda, l);
    return a;
  }
  // No mask record for this table: the default rule applies.
  a.sentencia = porDefecto(sql, opcional, top, a.campoBusqueda, columnas);
  return a;
}

QString Narrow(const QString& sql, const QString& baseIn, const QString& columna, const QString& texto) {
  // Only the statement's own clauses count: text typed earlier sits inside a literal.
  QString orden, base = baseIn;
  // Only a keyword outside literals splits here, so the new condition lands before the order
  // clause.
  if (const int p = ado::sql::FindKeyword(sql, {"ORDER", "BY"}); p >= 0) {
    orden = sql.mid(p);
    base = sql.left(p);
  }
  const QString union_ = ado::sql::FindKeyword(sql, {"WHERE"}) >= 0 ? " and " : " where ";
  // The typed text is searched for as typed.
  return base + union_ + columna + " like '%" + ado::sql::LikeText(texto) + "%' " + orden;
}

std::vector<int> Anidar(const QStringList& codigos) {
  // Keys are "A" + code; the root is "A" (index -1).
  std::vector<int> parent(size_t(codigos.size()), -1);
  int current = -1;
  auto keyLen = [&](int idx) { return idx < 0 ? 1 : int(codigos[idx].size()) + 1; };
  auto parentOf = [&](int idx) { return idx < 0 ? -1 : parent[size_t(idx)]; };
  int i = 0, guard = 0;
  while (i < codigos.size() && guard++ < 100000) {
    // Example: codes "1","11","12","2" give parents -1,0,0,-1; "2" is one shorter than "12", so
    // the walk climbs to "1" and takes its parent.
    const int d = int(codigos[i].size()) + 1 - keyLen(current);
    if (d < 0) {
      current = parentOf(current);
      continue;
    }
    parent[size_t(i)] = d == 0 ? parentOf(current) : current;
    current = i;
    ++i;
  }
  return parent;
}

}  // namespace consulta
