/*
 * Builds the paged grid's SQL text from the grid's statement, with no widget or connection
 * involved: alias table, refusals, discovery, counts, page and full statements, sort clauses and
 * search conditions, plus page and width arithmetic. Keyword positions come from
 * ado::sql::FindKeyword. A page is the TOP pageSize rows whose key is NOT IN the TOP skip keys,
 * both taken in one order that OrdenEstable ends with the key. Only constant regular expressions
 * are kept between calls.
 */
#include "GridSql.h"
#include "SqlTokens.h"
#include "Text.h"
#include <QRegularExpression>
#include <cmath>

using basic::InStr;
using basic::InStrRev;
using basic::Replace;

namespace gridsql {

namespace {
// Blanks inside literals and comments stand in for themselves with a mark, so that a typed
// " as " (a filter "JUEGO as MARCA") is never taken for an alias; positions stay the same.
constexpr QChar kBlancoEnLiteral(0x01);
// Only String and Comment tokens change, and only their spaces; conBlancos turns the marks back
// into spaces.
QString sinBlancosEnLiterales(const QString& sql) {
  QString out;
  out.reserve(sql.size());
  for (const ado::sql::Token& t : ado::sql::Tokenize(sql)) {
    if (t.kind == ado::sql::Token::String || t.kind == ado::sql::Token::Comment) out += QString(t.text).replace(' ', kBlancoEnLiteral);
    else out += t.text;
  }
  return out;
}
QString conBlancos(QString s) { return s.replace(kBlancoEnLiteral, ' '); }
}  // namespace

QList<Alias> CargarAlias(const QString& sql) {
  // The table starts with one empty entry. Each " as " found fills the last entry and appends a
  // new empty one.
  QList<Alias> t{{}};
  QString w = sinBlancosEnLiterales(sql);
  int guard = 0;
  while (InStr(w, " as ") > 0 && guard++ < 500) {
    const int pos = InStr(w, " as ");
    // Alias side.
    const QString T = w.mid(pos - 1 + 4).trimmed();
    QString a;
    if (T.startsWith('[')) {
      const int close = int(T.indexOf(']'));
      a = close < 0 ? T : T.left(close + 1);
    } else {
      const int c = InStr(T, ","), s = InStr(T, " ");
      // A comma before the first blank ends the alias; otherwise the blank does. In "MARCA, PRECIO
      // FROM t" the comma is at 6 and the blank at 7, which gives "MARCA". With no blank at all,
      // the whole rest is kept.
      if (c == 0 || c >= s) a = s > 0 ? T.left(s - 1) : T;
      else a = T.left(c - 1);
    }
    const QString a0 = a;
    a.remove(',');
    if (!a.contains('[')) a = "[" + a.trimmed() + "]";
    // Expression side.
    const QString U = w.left(pos).trimmed();
    QString e;
    if (U.endsWith(']')) {
      e = U.mid(U.lastIndexOf('['));
    } else {
      // Searching back from " as ", the later of the last comma or the last blank starts the
      // expression. In "SELECT a.ID, p.NOMBRE" the comma is at 12 and the blank at 13, so
      // "p.NOMBRE" is taken.
      const int c = InStrRev(U, ","), s = InStrRev(U, " ");
      if (c == 0 || c <= s) e = U.mid(s);
      else e = U.mid(c);
    }
    const QString e0 = e;
    e.remove(',');
    if (!e.contains('[')) e = "[" + e.trimmed() + "]";
    t.last() = {conBlancos(e), conBlancos(a)};
    t.append(Alias{});
    const QString before = w;
    // The pair found is cut out of the working text so that the next search reaches the following
    // " as ". The raw a0 and e0 are used because they are the text actually held there.
    w = Replace(w, e0 + " as " + a0, " ");
    if (w == before) break;  // nothing to remove: stop rather than loop
  }
  return t;
}

// A nonzero equivalencia maps an expression to its alias, and zero maps an alias to its
// expression. Names are compared with basic::TextEq, the first match wins, and an unmatched name
// comes back as given.
QString EquiCampo(const QList<Alias>& tabla, const QString& campo, int equivalencia) {
  for (const Alias& a : tabla) {
    if (equivalencia != 0 && basic::TextEq(a.Expresion, campo)) return a.Alias;
    if (equivalencia == 0 && basic::TextEq(a.Alias, campo)) return a.Expresion;
  }
  return campo;
}

QString ExpandirAlias(const QList<Alias>& tabla, const QString& lista) {
  QString l = lista;
  // Each ", "-separated item that is an alias gets its expression put before it. With [p.NOMBRE]
  // aliased as [Nombre], "[Nombre], [ID]" becomes "[p.NOMBRE] as [Nombre], [ID]".
  for (const QString& item : lista.split(", ")) {
    const QString e = EquiCampo(tabla, item, 0);
    if (!basic::TextEq(e, item)) l = Replace(l, item, e + " as " + item);
  }
  return l;
}

namespace {
// Keyword searches see the statement's own words, never the text inside its literals or names.
int kw(const QString& sql, const QStringList& words, bool anyDepth = false) {
  return ado::sql::FindKeyword(sql, words, 0, anyDepth);
}
const QStringList kOrderBy = {"ORDER", "BY"};
}  // namespace

QString Rechazo(const QString& sql) {
  const QString tail = "\r\nDe persistir el inconveniente comuníquese con el administrador del sistema.";
  if (kw(sql, {"JOIN"}, true) >= 0)
    return "El objeto VxDbGrid no admite la palabra reservada ''JOIN'' dentro de la sentencia SQL de selección." + tail;
  if (kw(sql, {"GROUP", "BY"}, true) >= 0)
    return "El objeto VxDbGrid no admite la palabra reservada ''GROUP BY'' dentro de la sentencia SQL de selección." + tail;
  return {};
}

QString Descubrimiento(const QString& sql) {
  // The statement's own WHERE and ORDER BY, never a word inside a literal or a subquery.
  const int o = kw(sql, kOrderBy);
  const QString cuerpo = (o >= 0 ? sql.left(o) : sql).trimmed();
  // The condition is bracketed so that an OR in it cannot outweigh AND 1=0. "SELECT * FROM t WHERE
  // a=1 OR b=2 ORDER BY c" becomes "SELECT * FROM t WHERE (a=1 OR b=2) AND 1=0"; w + 5 skips the
  // keyword.
  if (const int w = kw(cuerpo, {"WHERE"}); w >= 0) return cuerpo.left(w) + "WHERE (" + cuerpo.mid(w + 5).trimmed() + ") AND 1=0";
  return cuerpo + " WHERE 1=0";
}

QString Conteo(const QString& sql, const QString& filtro, const QString& lista) {
  if (filtro.isEmpty()) return sql;
  QString base;
  // With an ORDER BY, the statement before it is kept as written; without one, the select list is
  // replaced by lista. The filter is joined with "and" when sql already has a WHERE.
  if (int o = kw(sql, kOrderBy); o >= 0) base = sql.left(o);
  else base = "SELECT " + lista + " " + sql.mid(std::max(0, kw(sql, {"FROM"})));
  return kw(sql, {"WHERE"}) >= 0 ? base + " and " + filtro : base + " where " + filtro;
}

QString ConteoServidor(const QString& sql, const QString& filtro, const QStringList& sumas) {
  const QString cuerpo = Conteo(sql, filtro, "1");
  const int o = kw(cuerpo, kOrderBy);
  const QString sinOrden = (o >= 0 ? cuerpo.left(o) : cuerpo).trimmed();
  const int f = kw(sinOrden, {"FROM"});
  // DISTINCT or TOP count what the list selects: the statement is counted as it returns its rows.
  const bool propio = f < 0 || !sumas.isEmpty() || kw(sinOrden.left(f), {"DISTINCT"}) >= 0 || kw(sinOrden.left(f), {"TOP"}) >= 0;
  if (!propio) return "SELECT COUNT(*) AS Total " + sinOrden.mid(f);
  QString s = "SELECT COUNT(*) AS Total";
  // Each condition becomes one SUM(CASE ...) column over the derived table. For example, {"X>0"}
  // gives "SELECT COUNT(*) AS Total, SUM(CASE WHEN X>0 THEN 1 ELSE 0 END) AS Suma1 FROM (...) AS
  // Conteo".
  for (int i = 0; i < sumas.size(); ++i) s += ", SUM(CASE WHEN " + sumas[i] + " THEN 1 ELSE 0 END) AS Suma" + QString::number(i + 1);
  return s + " FROM (" + sinOrden + ") AS Conteo";
}

QString ArmarWhere(const QString& sql, const QString& filtro) {
  if (int w = kw(sql, {"WHERE"}); w >= 0) {
    const int o = ado::sql::FindKeyword(sql, kOrderBy, w);
    QString clause = o >= 0 ? sql.mid(w, o - w) : sql.mid(w);
    if (!filtro.isEmpty()) clause += " AND " + filtro;
    return clause;
  }
  return filtro.isEmpty() ? QString() : " where " + filtro;
}

Paginacion ArmarPaginacion(const QString& sql, const QString& primaryKey, const QString& paginaTexto, qint32 pageSize,
                           int find, const QString& filtro, const QString& clausulaWhere, const QString& orderBy) {
  Paginacion p;
  const int f = kw(sql, {"FROM"});
  QString rest = sql.mid(std::max(0, f + 4)).trimmed() + " ";
  const int blank = int(rest.indexOf(' '));
  const QString t = (blank < 0 ? rest : rest.left(blank)).trimmed();
  p.primaryKey = primaryKey.isEmpty() ? QString("ID") : primaryKey;
  const QString k = p.primaryKey;
  // The rows to skip are (page - 1) × pageSize, rounded with basic::RoundBankers: page "3" with
  // pageSize 50 gives 100.
  const double skipD = basic::Val(paginaTexto) * pageSize - pageSize;
  const qint64 s = basic::RoundBankers(skipD);
  // Both TOPs pick by one total order, ended by the key: a server may return ties in any order,
  // and pages would then overlap or skip rows.
  const QString orden = OrdenEstable(orderBy, k);
  // The table is the first word after FROM. The page is its TOP pageSize rows whose key is not
  // among the first s keys of the same filtered set, in the same order.
  QString from = " FROM (SELECT TOP " + QString::number(pageSize) + " *  FROM " + t + " WHERE " + k + " NOT IN (SELECT TOP " +
                 QString::number(s) + " " + k + " FROM " + t + " " + clausulaWhere + " " + orden + ") ";
  if (find != 1 && !filtro.isEmpty()) from += " and " + filtro;
  // The clause without its own WHERE: a "where" inside a literal stays.
  QString r = clausulaWhere;
  // With filtro "f", the clause " where a=1 and f" loses WHERE and one blank, then " and f", which
  // leaves " a=1" to be added with "and".
  if (const int w = kw(r, {"WHERE"}); w >= 0) r = r.left(w) + r.mid(w + (r.mid(w + 5, 1) == " " ? 6 : 5));
  if (!filtro.trimmed().isEmpty()) {
    r = Replace(r, " and " + filtro, "");
    r = Replace(r, filtro, "");
  }
  if (!r.trimmed().isEmpty()) from += " and " + r;
  from += " " + orden + ") AS Paginacion ";
  p.from = from;
  return p;
}

QString SentenciaPagina(const QString& lista, const QString& from, const QString& clausulaWhere, const QString& orderBy) {
  return "SELECT " + QString(" ") + lista + " " + from + clausulaWhere + " " + orderBy;
}

QString SentenciaCompleta(const QString& sql, const QString& lista, const QString& clave) {
  const int f = kw(sql, {"FROM"});
  QString rest = sql.mid(std::max(0, f + 4)).trimmed() + " ";
  const int blank = int(rest.indexOf(' '));
  const QString t = (blank < 0 ? rest : rest.left(blank)).trimmed();
  QString order;
  if (int o = kw(sql, kOrderBy); o >= 0) order = " " + sql.mid(o);
  return "SELECT " + lista + " FROM " + t + " " + ArmarWhere(sql, QString()) + OrdenEstable(order, clave);
}

QStringList ListaPaginas(qint32 total, qint32 pageSize) {
  QStringList l;
  qint32 k = 0, p = 0;
  // Each full page gives one entry, plus one for a partial last page. 120 rows of 50 give "1",
  // "2", "3"; 0 rows give none; a pageSize below 1 gives a single page.
  for (qint32 r = 1; r <= total; ++r) {
    ++k;
    if (k == pageSize || r == total) {
      k = 0;
      ++p;
      l << QString::number(p);
    }
  }
  return l;
}

int AnchoOrdinalX(int paginaActual, qint32 pageSize, int rows) {
  const int m = rows >= 2 ? rows : 1;
  // This is the highest ordinal on the page, and the width is its digits plus one. Page 3 of 50
  // with 21 rows reaches 121, which gives 4. Fewer than 2 rows count as 1.
  const qint64 n = qint64(paginaActual - 1) * pageSize + m;
  return int(QString::number(n).size()) + 1;
}

int AnchoAjustado(int f, double anchoXs) {
  return int(basic::RoundBankers(f < 20 ? anchoXs + 500 : anchoXs - 500));
}

QString ArmarOrden(const QString& orderByIn, int ordenSent, int order, const QString& sql, const QString& e) {
  QString orderBy = orderByIn;
  if (ordenSent == kOrdenSinCambio) return orderBy;
  if (ordenSent == kOrdenNatural) {
    const int o = kw(sql, kOrderBy);
    return o >= 0 ? " " + sql.mid(o) : QString();
  }
  const QString d = ordenSent == kOrdenAsc ? " Asc " : " Desc ";
  if (order == kOrdenIndividual || orderBy.trimmed().isEmpty()) return " Order by " + e + d;
  // Any term for this column, in either direction and with any of these spacings, is cut out, and
  // then the column goes last. " Order by [A] Asc , [B] Desc " with [A] descending gives " Order
  // by  [B] Desc , [A] Desc ".
  for (const QString& dir : {QString("Asc"), QString("Desc")}) {
    orderBy = Replace(orderBy, e + " " + dir + " ,", "");
    orderBy = Replace(orderBy, ", " + e + " " + dir + " ", "");
    orderBy = Replace(orderBy, ", " + e + " " + dir, "");
    orderBy = Replace(orderBy, " " + e + " " + dir + " ", "");
    orderBy = Replace(orderBy, " " + e + " " + dir, "");
  }
  // When the cuts leave only "Order by", the column follows it after a blank instead of a comma.
  return orderBy + (basic::TextEq(orderBy.trimmed(), "Order by") ? " " : ", ") + e + d;
}

namespace {
// The search text goes into the literal with its quotes doubled.
QString lit(const QString& t) { return QString(t).replace('\'', "''"); }
}  // namespace

namespace {
// The value as the grid shows it: an amount with two decimals and a decimal comma.
QString comoSeMuestra(const QString& e, bool importe) {
  // STR gives two decimals right-aligned in 20 characters, LTRIM drops the padding, and REPLACE
  // turns the point into a decimal comma, as the grid shows amounts.
  return importe ? "REPLACE(LTRIM(STR(" + e + ",20,2)),'.',',')" : "CONVERT(NVARCHAR(MAX)," + e + ")";
}
}  // namespace

QString BuscadoImporte(const QString& t) { return QString(t).replace('.', ','); }

QString TextoImporte(const QString& texto) {
  QString t = texto.trimmed();
  static const QRegularExpression miles(R"(^-?\d{1,3}(\.\d{3})+$)");
  // A comma makes every point a thousands separator. Without a comma, points are separators only
  // in forms like 1.500 or -12.345.678. So "1.234,5" gives "1234,50", "12.5" gives "12,50", and a
  // non-number returns the untrimmed text.
  if (t.contains(','))
    t = t.remove('.').replace(',', '.');
  else if (miles.match(t).hasMatch())
    t.remove('.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  return ok ? QString::number(v, 'f', 2).replace('.', ',') : texto;
}

QString CondicionColumna(const QString& e, const QString& t, bool fecha, bool importe) {
  if (fecha) return " CONVERT(SMALLDATETIME," + e + ") = '" + lit(t) + "'";
  return " " + comoSeMuestra(e, importe) + " LIKE '%" + ado::sql::LikeText(importe ? BuscadoImporte(t) : t) + "%'";
}

QString CondicionTodos(const QStringList& expresiones, const QString& t, const QList<bool>& importes) {
  QString c = " (";
  for (int i = 0; i < expresiones.size(); ++i) {
    const bool importe = importes.value(i);
    c += QString(i == 0 ? "" : " or ") + " " + comoSeMuestra(expresiones[i], importe) + " like '%" +
         ado::sql::LikeText(importe ? BuscadoImporte(t) : t) + "%'";
  }
  return c + ") ";
}

QString ConMarca(const QString& texto) { return "» " + SinMarca(texto); }
QString SinMarca(const QString& texto) { return QString(texto).replace("» ", "").trimmed(); }

QString OrdenLegible(const QString& orderBy) {
  QString o = orderBy.trimmed();
  static const QRegularExpression orderBy_(R"(^order\s+by\s*)", QRegularExpression::CaseInsensitiveOption);
  o.remove(orderBy_);
  QStringList partes;
  // Each term loses its direction, brackets and qualifier. "Order by [p].[DESCRIPCION] Asc, MARCA
  // desc" reads "DESCRIPCION ascendente, MARCA descendente", and no terms give "natural".
  for (QString item : o.split(',', Qt::SkipEmptyParts)) {
    item = item.simplified();
    QString sentido = "ascendente";
    if (item.endsWith(" desc", Qt::CaseInsensitive)) sentido = "descendente", item.chop(5);
    else if (item.endsWith(" asc", Qt::CaseInsensitive)) item.chop(4);
    item = item.trimmed().remove('[').remove(']');
    if (const int punto = int(item.lastIndexOf('.')); punto >= 0) item = item.mid(punto + 1);
    if (!item.isEmpty()) partes << item + " " + sentido;
  }
  return partes.isEmpty() ? QString("natural") : partes.join(", ");
}

QString OrdenEstable(const QString& orderBy, const QString& clave) {
  if (orderBy.trimmed().isEmpty()) return " Order by " + clave + " ";
  static const QRegularExpression orderBy_(R"(^\s*order\s+by\s*)", QRegularExpression::CaseInsensitiveOption);
  QString terminos = orderBy;
  terminos.remove(orderBy_);
  for (QString t : terminos.split(',')) {
    t = t.simplified();
    if (t.endsWith(" desc", Qt::CaseInsensitive)) t.chop(5);
    else if (t.endsWith(" asc", Qt::CaseInsensitive)) t.chop(4);
    t = t.trimmed().remove('[').remove(']');
    if (const int punto = int(t.lastIndexOf('.')); punto >= 0) t = t.mid(punto + 1);
    // Terms are cleaned as in OrdenLegible and compared without regard to case. If the key is
    // already a term, the clause is returned untouched; otherwise " Order by [A] Desc " with key
    // ID gives " Order by [A] Desc, ID ".
    if (t.compare(QString(clave).remove('[').remove(']'), Qt::CaseInsensitive) == 0) return orderBy;
  }
  QString o = orderBy;
  while (o.endsWith(' ')) o.chop(1);
  return o + ", " + clave + " ";
}

QString ConOrdenEstable(const QString& sql, const QString& clave) {
  const int o = kw(sql, kOrderBy);
  if (o < 0) return sql + " Order by " + clave + " ";
  return sql.left(o) + OrdenEstable(sql.mid(o), clave);
}

}  // namespace gridsql
