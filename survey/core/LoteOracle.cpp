/*
 * Builds the PL/SQL that saves a sheet on Oracle. Lines and drafts arrive as record texts from
 * RegistroLinea and RegistroBorrador, joined by Registros. Bloques splits those records, gathers
 * up to porBloque of them into collection constructors and emits one anonymous block per batch,
 * after a first block that declares the shared variables and runs the header statements (Guardas,
 * then CabeceraNueva, CabeceraExistente or CabeceraBorrado). BloquesSentencias batches ready-made
 * statements the same way.
 */
#include "LoteOracle.h"
#include "Format.h"
#include "Text.h"
#include <QDate>

namespace compulsa::plsql {

namespace {
const QString CRLF = "\r\n";
QString Q(const QString& v) { return Literal(v); }
QString M(const QString& v) { return Importe(v); }
// Only the target's own kind gets a value and the other column gets NULL, so a header holds a list
// or a group, never both.
QString t1(const Objetivo& o) { return o.tipo == Entrada::Lista ? Q(o.codigoLista) : QString("NULL"); }
QString t2(const Objetivo& o) { return o.tipo == Entrada::Grupo ? Q(o.grupo) : QString("NULL"); }
// The number is given positive and negated here: raise(20006, t) writes
// RAISE_APPLICATION_ERROR(-20006, 't').
QString raise(long numero, const QString& texto) {
  return " RAISE_APPLICATION_ERROR(-" + QString::number(numero) + ", " + Q(texto) + ");";
}
QString detalle(qint64 n) { return " FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA=" + QString::number(n); }
// A line's row as one text; NULLs concatenate as nothing, so an empty price and NULL hash alike.
const QString kHash = "ORA_HASH(IDARTICULO||'|'||" + ListaPrecios({}, "||'|'||") + ")";
}  // namespace

QString Fecha(const QString& fecha) { return "TO_DATE(" + Q(FechaSql(fecha)) + ",'YYYYMMDD')"; }

// Counts the sheet's lines and sums their hashes, with NVL making an empty sheet sum 0; Guardas
// compares against these same two figures.
QString ColumnasHuella(qint64 n) {
  return "(SELECT COUNT(*)" + detalle(n) + ") AS LINEAS, (SELECT NVL(SUM(" + kHash + "),0)" + detalle(n) + ") AS SUMA";
}

// v_fin stays NULL only when no header row exists, and a NULL FINALIZADO reads as '0' (open). When
// huella is null, only the header's existence and finish state are checked.
QString Guardas(qint64 n, const Huella* huella) {
  const QString id = QString::number(n);
  // The cursor's FOR UPDATE holds the header's row to the commit: every block that writes the
  // sheet takes it first, so no other save or delete slips in.
  QString s = " v_fin := NULL;" + CRLF + " FOR r IN (SELECT FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA=" + id +
              " FOR UPDATE) LOOP v_fin := NVL(TO_CHAR(r.FINALIZADO),'0'); END LOOP;" + CRLF +
              " IF v_fin IS NULL THEN" + raise(kErrorEliminada, MensajeEliminadaEnOtroPuesto(n)) + " END IF;" + CRLF +
              " IF v_fin = '1' THEN" + raise(kErrorFinalizada, MensajeFinalizadaEnOtroPuesto(n)) + " END IF;" + CRLF;
  if (huella)
    s += " SELECT COUNT(*), NVL(SUM(" + kHash + "),0) INTO v_lineas, v_suma" + detalle(n) + ";" + CRLF +
         " IF v_lineas <> " + QString::number(huella->lineas) + " OR v_suma <> " + QString::number(huella->suma) + " THEN" +
         raise(kErrorModificada, MensajeModificadaEnOtroPuesto(n)) + " END IF;" + CRLF;
  return s;
}

// fin is written as a quoted text literal of the number.
QString CabeceraNueva(qint64 n, const QString& fecha, const QString& usuario, const Objetivo& o, int fin) {
  return " INSERT INTO V_MV_COMPULSA (IDCOMPULSA,FECHACARGA,USUARIO,IDLISTA,GRUPO,FINALIZADO) VALUES(" + QString::number(n) + "," +
         Fecha(fecha) + "," + Q(usuario) + "," + t1(o) + "," + t2(o) + "," + Q(QString::number(fin)) + ");" + CRLF +
         // Lines left under this number without a header are no part of the new sheet.
         " DELETE" + detalle(n) + ";" + CRLF;
}

// Every line of the sheet is deleted here; the later blocks insert the lines again.
QString CabeceraExistente(qint64 n, const QString& fecha, const Objetivo& o, int fin) {
  return " UPDATE V_MV_COMPULSA SET FINALIZADO=" + Q(QString::number(fin)) + ", FECHACARGA=" + Fecha(fecha) + ", IDLISTA=" + t1(o) +
         ", GRUPO=" + t2(o) + " WHERE IDCOMPULSA=" + QString::number(n) + ";" + CRLF + " DELETE" + detalle(n) + ";" + CRLF;
}

// Lines go before the header, so no line is left pointing at a deleted header.
QString CabeceraBorrado(qint64 n) {
  return " DELETE" + detalle(n) + ";" + CRLF + " DELETE FROM V_MV_COMPULSA WHERE IDCOMPULSA=" + QString::number(n) + ";" + CRLF;
}

namespace {
// A row of the arrays: its kind, then its values (SQL literals), apart by the control characters
// meant for it; rows apart by the record separator.
constexpr QChar kSep = QChar(0x1F), kFila = QChar(0x1E);
// The first field of a record picks the column set it fills; a record of any other kind is
// skipped.
const QString kLinea = "L", kBorrador = "B";
// The values, as the arrays' constructors take them.
struct Columnas {
  QStringList a, p[kNumPrecios];          // lines: code, prices
  QStringList bl, bn, bg, ba, bd, bp, br; // drafts: list, its name, group, code, description, price, rule
  // A batch with neither lines nor drafts produces no block.
  bool vacio() const { return a.isEmpty() && ba.isEmpty(); }
  // Missing price fields and a missing rule become the literal NULL, so a line record may carry
  // fewer prices than kNumPrecios.
  void tomar(const QString& r) {
    const QStringList v = r.split(kSep);
    if (v.value(0) == kLinea) {
      a << v.value(1);
      for (int k = 0; k < kNumPrecios; ++k) p[k] << v.value(2 + k, "NULL");
    } else if (v.value(0) == kBorrador) {
      bl << v.value(1); bn << v.value(2); bg << v.value(3); ba << v.value(4); bd << v.value(5); bp << v.value(6); br << v.value(7, "NULL");
    }
  }
};
// Values are already SQL literals: arreglo("a", "t_txt", {'X','Y'}) gives " a t_txt :=
// t_txt('X','Y');".
QString arreglo(const QString& nombre, const char* tipo, const QStringList& v) {
  return " " + nombre + " " + tipo + " := " + tipo + "(" + v.join(',') + ");" + CRLF;
}

// The line arrays are always declared, even when empty. clase picks the draft's price column, so
// clase 2 updates or inserts PRECIO2 only. antesDeBorradores runs just before the MERGE and can
// read the same ba, bl, bp and br arrays.
QString bloque(qint64 n, int clase, const Columnas& c, const QString& antesDeBorradores) {
  const QString id = QString::number(n), C = QString::number(clase);
  QString declarar = "DECLARE" + CRLF + " TYPE t_txt IS TABLE OF NVARCHAR2(255);" + CRLF + " TYPE t_num IS TABLE OF NUMBER;" + CRLF +
                     arreglo("a", "t_txt", c.a);
  for (int k = 0; k < kNumPrecios; ++k) declarar += arreglo("p" + QString::number(k + 1), "t_num", c.p[k]);
  QString cuerpo;
  if (!c.a.isEmpty()) {
    QString valores;
    for (int k = 0; k < kNumPrecios; ++k) valores += ", p" + QString::number(k + 1) + "(i)";
    // Two open sheets never hold one article. The message names the article as the T-SQL batch's does.
    const QString enOtra = Q(MensajeArticuloEnOtraAbierta("%1")).replace("%1", "' || TRIM(a(i)) || '");
    cuerpo += " FOR i IN 1..a.COUNT LOOP" + CRLF +
              "  FOR r IN (SELECT 1 AS X FROM V_MV_COMPULSA_DETALLE o JOIN V_MV_COMPULSA c ON c.IDCOMPULSA = o.IDCOMPULSA WHERE o.IDARTICULO=a(i)"
              " AND o.IDCOMPULSA<>" + id + " AND NVL(TO_CHAR(c.FINALIZADO),'0')='0' AND ROWNUM = 1) LOOP" +
              raise(kErrorEnOtraAbierta, "%1").replace("'%1'", enOtra) + " END LOOP;" + CRLF + " END LOOP;" + CRLF +
              " FORALL i IN 1..a.COUNT INSERT INTO V_MV_COMPULSA_DETALLE (IDCOMPULSA,IDARTICULO," + ListaPrecios() + ") VALUES(" + id +
              ", a(i)" + valores + ");" + CRLF;
  }
  if (!c.ba.isEmpty()) {
    declarar += arreglo("bl", "t_txt", c.bl) + arreglo("bn", "t_txt", c.bn) + arreglo("bg", "t_txt", c.bg) + arreglo("ba", "t_txt", c.ba) +
                arreglo("bd", "t_txt", c.bd) + arreglo("bp", "t_num", c.bp) + arreglo("br", "t_txt", c.br);
    // MERGE decides update or insert on the row it locks: two finishes of one article and list
    // update in turn.
    cuerpo += antesDeBorradores + " FORALL i IN 1..ba.COUNT MERGE INTO " + QString(kBorradores) +
              " b USING (SELECT ba(i) AS IDARTICULO, bl(i) AS IDLISTA FROM DUAL) s ON (b.IDARTICULO = s.IDARTICULO AND b.IDLISTA = s.IDLISTA)" +
              CRLF + "  WHEN MATCHED THEN UPDATE SET b.PRECIO" + C + "=bp(i)" + CRLF +
              "  WHEN NOT MATCHED THEN INSERT (IDLISTA,NOMBRE,GRUPO,IDARTICULO,DESCRIPCIONARTICULO,PRECIO" + C +
              ") VALUES(bl(i), bn(i), bg(i), ba(i), bd(i), bp(i));" + CRLF;
  }
  return declarar + "BEGIN" + CRLF + cuerpo + "END;";
}
}  // namespace

// Bloques splits on this same separator and skips empty pieces, so an empty list of rows adds
// nothing.
QString Registros(const QStringList& filas) { return filas.join(kFila); }

QString RegistroLinea(const Linea& l) {
  QStringList v{kLinea, ArticuloLiteral(l.codigo)};
  for (const Precio& p : l.precios) v << p.sql();
  return v.join(kSep);
}

QString RegistroBorrador(const Linea& l, const QString& idLista, const QString& nombreLista, const QString* grupo, double precio,
                         const QString& regla) {
  // A null grupo writes NULL, and the price goes through NumberText and then Importe to become a
  // SQL amount.
  return QStringList{kBorrador, Q(idLista), Q(nombreLista), grupo ? Q(*grupo) : QString("NULL"), ArticuloLiteral(l.codigo),
                     Q(l.descripcion), M(basic::NumberText(precio)), Q(regla)}
      .join(kSep);
}

namespace {
// Only the first block declares these, and Guardas uses v_fin, v_lineas and v_suma, so guards must
// travel in the header text.
const QString kDeclarar = "DECLARE" + CRLF + " v_fin VARCHAR2(10); v_lineas NUMBER; v_suma NUMBER; v_regla NVARCHAR2(2000);" + CRLF + "BEGIN" + CRLF;
}  // namespace

// Statements that are blank apart from line breaks are skipped. With porBloque 2, five statements
// give the header block plus blocks of 2, 2 and 1. A porBloque of zero or less never matches the
// count, so everything goes into one final block.
QStringList BloquesSentencias(const QString& cabecera, const QStringList& sentencias, int porBloque) {
  QStringList out{kDeclarar + cabecera + " NULL;" + CRLF + "END;"};
  QString b;
  int enBloque = 0;
  for (const QString& l : sentencias) {
    if (QString(l).remove('\r').remove('\n').trimmed().isEmpty()) continue;
    b += l;
    if (!b.endsWith(CRLF)) b += CRLF;
    if (++enBloque == porBloque) {
      out << "BEGIN" + CRLF + b + "END;";
      b.clear();
      enBloque = 0;
    }
  }
  if (enBloque) out << "BEGIN" + CRLF + b + "END;";
  return out;
}

QStringList Bloques(qint64 n, int clase, const QString& cabecera, const QStringList& registros, const QString& antesDeBorradores,
                    int porBloque) {
  QStringList out{kDeclarar + cabecera + " NULL;" + CRLF + "END;"};
  Columnas c;
  int enBloque = 0;
  for (const QString& texto : registros)
    for (const QString& r : texto.split(kFila, Qt::SkipEmptyParts)) {
      // Only the first letter is tested here; tomar then compares the whole first field, so a
      // record whose kind field merely starts with L or B adds nothing.
      if (!r.startsWith(kLinea) && !r.startsWith(kBorrador)) continue;
      c.tomar(r);
      if (++enBloque == porBloque) {
        out << bloque(n, clase, c, antesDeBorradores);
        // The batch starts over empty, so a record lands in exactly one block.
        c = Columnas();
        enBloque = 0;
      }
    }
  if (!c.vacio()) out << bloque(n, clase, c, antesDeBorradores);
  return out;
}

}  // namespace compulsa::plsql
