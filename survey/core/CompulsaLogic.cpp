/*
 * Builds the survey sheet's SQL texts and operator messages. A selector entry packs a name, 100
 * blanks and a four-character tail (a list code or a marker), and the target and filter conditions
 * are read back from that packing. The kFiltros and kPrecios tables drive the filter clauses and
 * every price column list. Typed sheet numbers, dates and prices are checked here, and the header,
 * line and draft statements are generated; a save passes its header and lines to Lote, which wraps
 * them in one transaction. Text values go through Literal or lit, which double single quotes.
 */
#include "CompulsaLogic.h"
#include <QDate>
#include <QRegularExpression>
#include "Utilities.h"
#include "Registry.h"
#include "Text.h"
#include "Format.h"
#include "BasicError.h"
#include <cmath>

namespace compulsa {

namespace {
// The blanks between an entry's name and its tail: TextoVisible drops the last 104 characters
// (these 100 blanks plus the four-character tail) to get the name back.
const QString k100(100, ' ');
const QString CR = "\r", CRLF = "\r\n";
QString Q(const QString& v) { return Literal(v); }
QString M(const QString& v) { return Importe(v); }
QString PAD(const QString& v, int n) { return kordo2::utilities().PadCode(v, n); }
// A typed value as the content of a quoted literal: quotes doubled, wildcards kept.
QString lit(const QString& v) { return QString(v).replace('\'', "''"); }
}  // namespace

// For example, EntradaLista("LISTA GENERAL", "0001") ends in "0001", which CodigoLista reads back
// with right(4).
QString EntradaLista(const QString& nombre, const QString& codigo) { return nombre + k100 + codigo; }
QString EntradaSeparador() { return "------ GRUPOS ------" + k100 + "*|*|"; }
QString EntradaGrupo(const QString& grupo) { return grupo + k100 + "||||"; }

// An option without a column (all articles) gives no condition. With a prefix, 'v%' matches every
// code starting with the padded value; lit keeps any % or _ the value holds as wildcards.
QString CondicionInsertar(const OpcionInsertar& o, const QString& valor) {
  if (!o.columna) return {};
  const QString v = lit(o.ancho ? PAD(valor, o.ancho) : valor);
  return " WHERE " + QString(o.columna) + (o.prefijo ? " like '" + v + "%'" : " = '" + v + "'");
}

QString TextoVisible(const QString& entrada) {
  // The left length is clamped at zero, so a text shorter than 104 characters gives an empty name
  // instead of a negative length.
  const QString nombre = entrada.left(std::max(qsizetype(0), entrada.size() - 104)).trimmed();
  return TipoEntrada(entrada) == Entrada::Lista ? nombre + " (" + CodigoLista(entrada) + ")" : nombre;
}

Entrada TipoEntrada(const QString& t) {
  // Only the two markers are tested, so any other ending, a list's code included, makes the entry
  // a list.
  if (t.endsWith("*|*|")) return Entrada::Separador;
  if (t.endsWith("||||")) return Entrada::Grupo;
  return Entrada::Lista;
}
QString CodigoLista(const QString& t) { return t.right(4).trimmed(); }
// The group's name is read from the entry's first ten characters.
QString NombreGrupo(const QString& t) { return t.left(10).trimmed(); }

QString CondicionObjetivo(const QString& texto) {
  if (TipoEntrada(texto) == Entrada::Grupo) return " grupo =" + Q(NombreGrupo(texto));
  return " idlista=" + Q(CodigoLista(texto));
}

// The first kFiltros row whose field matches decides the clause; a field in no row gives an empty
// clause.
QString ClausulaFiltro(const QString& campo, const QString& valor) {
  const bool comodin = valor.contains('*');
  const QString v = QString(valor).replace('*', '%');
  for (const Filtro& r : kFiltros) {
    if (!basic::TextEq(campo, r.campo)) continue;
    const QString col = r.columna;
    if (QLatin1String(r.op) == QLatin1String("LIKE")) return " " + col + " LIKE '" + lit(v) + "'";
    // A '*' turns a range row into an ends-with match: '*' becomes '%', and a leading '%' is
    // added.
    if (comodin) {
      // Category and brand codes keep their stored width inside the pattern; article codes do not.
      const QString pat = (r.ancho == 4) ? PAD(v, 4) : v;
      return " " + col + " LIKE '%" + lit(pat) + "'";
    }
    // Without a wildcard, for example CodigoDesde "ABC" gives " IDARTICULO >= '<ABC padded to
    // 25>'".
    return " " + col + " " + r.op + " '" + lit(r.ancho ? PAD(v, r.ancho) : v) + "'";
  }
  return {};
}

QString SentenciaDisponibles(bool grupo, const QString& filtro) {
  const QString base = "SELECT IdArticulo ,DESCRIPCION,PRESENTACION,MARCA," + ListaPrecios() +
                       (grupo ? "  from VT_MV_COMPULSA_DISPONIBLE_GRUPOS " : "  from VT_MV_COMPULSA_DISPONIBLES ");
  // " where " is added only when there is a filter, so an empty filter lists the whole view.
  return base + (filtro.isEmpty() ? "" : " where ") + filtro;
}

QStringList TitulosPrecio() {
  QStringList t;
  // One title for each price column, in kPrecios order; a missing key reads as "".
  for (const ColumnaPrecio& c : kPrecios) t << kordo2::iniFile().ReadValue("CN000pr.INI", "Compulsa", c.clave, "").trimmed();
  return t;
}

QString TituloArchivo(int k, const QStringList& titulosPrecio) {
  const QString propio = titulosPrecio.value(k).trimmed();
  return propio.isEmpty() ? QString(kPrecios[k].titulo) : propio;
}

QString ListaPrecios(const QString& prefijo, const QString& separador, const QString& alias) {
  QStringList l;
  for (int k = 0; k < kNumPrecios; ++k)
    l << prefijo + kPrecios[k].campo + (alias.isEmpty() ? QString() : " AS " + alias + QString::number(k + 1));
  return l.join(separador);
}

QString SentenciaHoja(qint64 n) {
  return "SELECT IdArticulo ,DESCRIPCION,PRESENTACION,MARCA," + ListaPrecios() + "  FROM vt_mv_compulsa where IDcompulsa =" +
         QString::number(n);
}

QString ErrorNumero(const QString& texto) {
  const QString t = texto.trimmed();
  if (t.isEmpty()) return "Debe ingresar un Numero!!!";
  // The ten-digit limit is checked before toLongLong, so the conversion cannot overflow.
  // "2147483648" passes the digit test but fails the upper bound, "0" fails the lower one, and
  // signs or inner blanks fail the digit test.
  bool digitos = t.size() <= 10;
  for (QChar c : t) digitos = digitos && c >= '0' && c <= '9';
  if (!digitos || t.toLongLong() < 1 || t.toLongLong() > kNumeroMaximo)
    return "El número de compulsa debe ser un número entero entre 1 y " + QString::number(kNumeroMaximo) + ".";
  return {};
}

QString ErrorFecha(const QString& texto, QString* normalizada) {
  // Day, month and year may be separated by '/', '.' or '-'. A two-digit year gets 2000 added:
  // "5/3/24" becomes 05/03/2024. Impossible dates such as 31/02 make QDate invalid.
  static const QRegularExpression re(R"(^(\d{1,2})[/.-](\d{1,2})[/.-](\d{2}|\d{4})$)");
  const QString t = texto.trimmed();
  const auto m = re.match(t);
  int anio = m.hasMatch() ? m.captured(3).toInt() : 0;
  if (m.hasMatch() && m.captured(3).size() == 2) anio += 2000;
  const QDate d = m.hasMatch() ? QDate(anio, m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
  if (!d.isValid() || anio < 1753)  // the server's oldest date
    return "La fecha de carga \"" + t.left(30) + "\" no es válida." + CRLF + "Escríbala como dd/mm/aaaa, por ejemplo " +
           QDate::currentDate().toString("dd/MM/yyyy") + ".";
  if (normalizada) *normalizada = d.toString("dd/MM/yyyy");
  return {};
}

// On failure `v` is left as it was.
bool LeerPrecio(const QString& texto, double* v) {
  const Precio p(texto);
  if (!p.leido()) return false;
  *v = p.valor();
  return true;
}

QString MensajePrecio(const QString& articulo, const QString& columna, const QString& texto, const QString& motivo) {
  return "El precio \"" + texto.trimmed().left(30) + "\" de " + columna + " del artículo " + articulo + " no es válido." + CRLF + motivo;
}

// A price whose text is empty or exactly "0" does not make the row a line; any other text does.
bool EsLinea(const Linea& l) {
  if (l.codigo.isEmpty()) return false;
  for (const Precio& p : l.precios)
    if (!p.texto().isEmpty() && p.texto() != "0") return true;
  return false;
}

namespace {
// The column the target does not use is written as SQL null, so a sheet holds either a list or a
// group.
QString t1(const Objetivo& o) { return o.tipo == Entrada::Lista ? Q(o.codigoLista) : QString("null"); }
QString t2(const Objetivo& o) { return o.tipo == Entrada::Grupo ? Q(o.grupo) : QString("null"); }
}  // namespace

// For example, "05/03/2024" gives "20240305"; a text that does not parse as dd/MM/yyyy is passed
// on unchanged.
QString FechaSql(const QString& fecha) {
  const QDate d = QDate::fromString(fecha.trimmed(), "dd/MM/yyyy");
  return d.isValid() ? d.toString("yyyyMMdd") : fecha;
}

QString CabeceraNueva(qint64 n, const QString& fecha, const QString& usuario, const Objetivo& o, int fin) {
  return " INSERT INTO v_mv_compulsa ( idcompulsa, FECHACARGA, USUARIO,IDLISTA,GRUPO,FINALIZADO) " + QString("VALUES(") +
         QString::number(n) + "," + Q(FechaSql(fecha)) + "," + Q(usuario) + "," + t1(o) + "," + t2(o) + "," + Q(QString::number(fin)) + ")";
}

QString CabeceraExistente(qint64 n, const QString& fecha, const Objetivo& o, int fin, bool borrarLineas) {
  const QString update = " Update V_MV_COMPULSA set FINALIZADO=" + Q(QString::number(fin)) + " , fechacarga=" + Q(FechaSql(fecha)) +
                         " , idlista=" + t1(o) + " , grupo=" + t2(o) + " where idCOMPULSA=" + QString::number(n);
  // With borrarLineas, the sheet's lines are deleted after the header update, and the save then
  // inserts all of them again.
  return borrarLineas ? update + CRLF + " DELETE FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=" + QString::number(n) : update;
}

QString CabeceraBorrado(qint64 n) {
  // The lines go before the header.
  return " DELETE FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=" + QString::number(n) + CRLF +
         " DELETE FROM V_MV_Compulsa WHERE IDCOMPULSA=" + QString::number(n);
}

QString ArticuloLiteral(const QString& codigo) { return Q(PAD(codigo, 25)); }

QString Borrador(const Linea& l, int clase, const QString& idLista, const QString& nombreLista, const QString* grupo,
                 double precio) {
  // Each text value is quoted through Q, and the price through Importe.
  const QString A = ArticuloLiteral(l.codigo), L = Q(idLista), P = M(basic::NumberText(precio)), C = QString::number(clase);
  // Through its synonym, as every read of the drafts: a site may keep them in another database.
  // The key range stays locked until the commit: two finishes writing one article of one list
  // update in turn instead of both inserting.
  QString s = " if Exists(Select * from " + QString(kBorradores) + " WITH (UPDLOCK, HOLDLOCK) where idarticulo=" + A + " and idlista=" + L +
              ")" + CRLF + " Update " + kBorradores + " set Precio" + C + "=" + P + " Where idlista=" + L + " and idarticulo=" + A +
              " else " + CRLF;
  // Only a group target writes the GRUPO column; a list's draft leaves it out.
  if (grupo)
    s += " INSERT INTO " + QString(kBorradores) + " (IDLISTA,NOMBRE,GRUPO,IDARTICULO,DESCRIPCIONARTICULO,Precio" + C + ")" + " VALUES(" +
         L + " ," + Q(nombreLista) + " ," + Q(*grupo) + " ," + A + " ," + Q(l.descripcion) + " ," + P + ")";
  else
    s += " INSERT INTO " + QString(kBorradores) + " (IDLISTA,NOMBRE,IDARTICULO,DESCRIPCIONARTICULO,Precio" + C + ")" + " VALUES(" + L +
         " ," + Q(nombreLista) + " ," + A + " ," + Q(l.descripcion) + " ," + P + ")";
  return s;
}

QString CondicionObjetivo(const Objetivo& o) {
  return o.tipo == Entrada::Grupo ? " grupo =" + Q(o.grupo) : " idlista=" + Q(o.codigoLista);
}

QString CondicionPrecios(const Objetivo& o) {
  switch (o.tipo) {
    case Entrada::Lista: return "IDLISTA=" + Q(o.codigoLista);
    case Entrada::Grupo: return "GRUPO=" + Q(o.grupo);
    default: return {};
  }
}

QString NombreObjetivo(const Objetivo& o) {
  switch (o.tipo) {
    case Entrada::Lista: return o.nombreLista.trimmed() + " (" + o.codigoLista + ")";
    case Entrada::Grupo: return "Grupo " + o.grupo;
    default: return {};
  }
}

// A separator entry gives an Objetivo with no code, name or group, whose condition functions fall
// to their default.
Objetivo ObjetivoDeEntrada(const QString& sel) {
  Objetivo o;
  o.tipo = TipoEntrada(sel);
  if (o.tipo == Entrada::Lista) {
    o.codigoLista = CodigoLista(sel);
    // The name as the selector got it from the lists' table, kept to the last blank
    if (const qsizetype fin = sel.lastIndexOf(k100); fin >= 0) o.nombreLista = sel.left(fin);
  }
  if (o.tipo == Entrada::Grupo) o.grupo = NombreGrupo(sel);
  return o;
}

ColumnasHoja::ColumnasHoja(const QStringList& h)
    : codigo(basic::IndexOfName(h, "IdArticulo", 1)), descripcion(basic::IndexOfName(h, "DESCRIPCION", 1)),
      presentacion(basic::IndexOfName(h, "PRESENTACION", 1)), marca(basic::IndexOfName(h, "MARCA", 1)), precio{} {
  // Each price column is found by its stored name, wherever the operator moved it.
  for (int k = 0; k < kNumPrecios; ++k) precio[k] = basic::IndexOfName(h, kColumnasPrecio[k], 1);
}

Linea ColumnasHoja::linea(const QStringList& f) const {
  // QStringList::value returns an empty string for an index out of range, so a column the headers
  // lack reads as blank.
  Linea l{f.value(codigo), f.value(descripcion), {}};
  for (int k = 0; k < kNumPrecios; ++k) l.precios[size_t(k)] = f.value(precio[k]);
  return l;
}

QString InsercionLineas() { return "insert into V_MV_Compulsa_Detalle ( idcompulsa,IDARTICULO," + ListaPrecios() + ") " + QString(" Values"); }

QString ValoresLinea(qint64 n, const Linea& l) {
  QString valores;
  for (const Precio& p : l.precios) valores += "," + p.sql();
  // For example, sheet 7 gives "( 7,'<code padded to 25>',p1,p2,p3)", one value for each price
  // column in kPrecios order.
  return "( " + QString::number(n) + "," + ArticuloLiteral(l.codigo) + valores + ")";
}

QString TextoLinea(qint64 n, const Linea& l, const QString& borradores) { return InsercionLineas() + ValoresLinea(n, l) + CRLF + borradores; }

QString Lote(const QString& cabecera, const QStringList& lineas) {
  // One round trip commits the save: with XACT_ABORT ON, any error ends the batch and rolls its
  // transaction back on the server, so the COMMIT at the end is reached only when every
  // statement before it worked.
  // NOCOUNT: no row count result for each of its statements (a finish of 20,000 lines sends as many).
  static const QString inicio = "SET NOCOUNT ON" + CR + "SET XACT_ABORT ON" + CR + "BEGIN TRANSACTION " + CR + CR;
  static const QString fin = "COMMIT TRANSACTION" + CR;
  // Written once into its final size: a sheet of 20,000 lines is a batch of millions of characters.
  QString b = inicio + cabecera + CR;
  // The prefix, the closing COMMIT, the CR before it and each line with its leading CR: exactly
  // the final length, so the appends below never reallocate.
  qsizetype n = b.size() + fin.size() + 1;
  for (const QString& x : lineas) n += x.size() + 1;
  b.reserve(n);
  for (const QString& x : lineas) {
    b += CR;
    b += x;
  }
  b += CR;
  b += fin;
  return b;
}

QString Literal(const QString& v) { return "'" + QString(v).replace('\'', "''") + "'"; }
QString Importe(const QString& v) { return Precio(v).sql(); }

// Each non-blank value adds its filter's clause with AND after the target condition. Values past
// kFiltros' rows are ignored.
QString SentenciaCargar(const Objetivo& o, const QStringList& valores) {
  QString f = CondicionObjetivo(o);
  for (int i = 0; i < int(std::size(kFiltros)) && i < valores.size(); ++i)
    if (!valores[i].trimmed().isEmpty()) f += " AND " + ClausulaFiltro(kFiltros[i].campo, valores[i]);
  return SentenciaDisponibles(o.tipo == Entrada::Grupo, f);
}

int EntradaDeObjetivo(const std::vector<Objetivo>& entradas, const QString& idLista, const QString& grupo) {
  for (size_t i = 0; i < entradas.size(); ++i) {
    const Objetivo& o = entradas[i];
    // A non-empty idLista searches only list entries; otherwise the group is searched. The first
    // match wins.
    if (!idLista.isEmpty() ? o.tipo == Entrada::Lista && basic::TextEq(o.codigoLista, idLista)
                           : o.tipo == Entrada::Grupo && basic::TextEq(o.grupo, grupo))
      return int(i);
  }
  return -1;
}

}  // namespace compulsa
