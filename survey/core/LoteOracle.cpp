#include "LoteOracle.h"
#include "Format.h"
#include "Text.h"
#include <QDate>

namespace compulsa::plsql {

namespace {
const QString CRLF = "\r\n";
QString Q(const QString& v) { return Literal(v); }
QString M(const QString& v) { return Importe(v); }
QString t1(const Objetivo& o) { return o.tipo == Entrada::Lista ? Q(o.codigoLista) : QString("NULL"); }
QString t2(const Objetivo& o) { return o.tipo == Entrada::Grupo ? Q(o.grupo) : QString("NULL"); }
QString raise(long numero, const QString& texto) {
  return " RAISE_APPLICATION_ERROR(-" + QString::number(numero) + ", " + Q(texto) + ");";
}
QString detalle(qint64 n) { return " FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA=" + QString::number(n); }
// A line's row as one text; NULLs concatenate as nothing, so an empty price and NULL hash alike.
const QString kHash = "ORA_HASH(IDARTICULO||'|'||" + ListaPrecios({}, "||'|'||") + ")";
}  // namespace

QString Fecha(const QString& fecha) { return "TO_DATE(" + Q(FechaSql(fecha)) + ",'YYYYMMDD')"; }

QString ColumnasHuella(qint64 n) {
  return "(SELECT COUNT(*)" + detalle(n) + ") AS LINEAS, (SELECT NVL(SUM(" + kHash + "),0)" + detalle(n) + ") AS SUMA";
}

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

QString GuardaArticulo(qint64 n, const QString& codigo) {
  return " FOR r IN (SELECT 1 AS X FROM V_MV_COMPULSA_DETALLE o JOIN V_MV_COMPULSA c ON c.IDCOMPULSA = o.IDCOMPULSA WHERE o.IDARTICULO=" +
         ArticuloLiteral(codigo) + " AND o.IDCOMPULSA<>" + QString::number(n) +
         " AND NVL(TO_CHAR(c.FINALIZADO),'0')='0' AND ROWNUM = 1) LOOP" + raise(kErrorEnOtraAbierta, MensajeArticuloEnOtraAbierta(codigo)) +
         " END LOOP;" + CRLF;
}

QString CabeceraNueva(qint64 n, const QString& fecha, const QString& usuario, const Objetivo& o, int fin) {
  return " INSERT INTO V_MV_COMPULSA (IDCOMPULSA,FECHACARGA,USUARIO,IDLISTA,GRUPO,FINALIZADO) VALUES(" + QString::number(n) + "," +
         Fecha(fecha) + "," + Q(usuario) + "," + t1(o) + "," + t2(o) + "," + Q(QString::number(fin)) + ");" + CRLF +
         // Lines left under this number without a header are no part of the new sheet.
         " DELETE" + detalle(n) + ";" + CRLF;
}

QString CabeceraExistente(qint64 n, const QString& fecha, const Objetivo& o, int fin) {
  return " UPDATE V_MV_COMPULSA SET FINALIZADO=" + Q(QString::number(fin)) + ", FECHACARGA=" + Fecha(fecha) + ", IDLISTA=" + t1(o) +
         ", GRUPO=" + t2(o) + " WHERE IDCOMPULSA=" + QString::number(n) + ";" + CRLF + " DELETE" + detalle(n) + ";" + CRLF;
}

QString CabeceraBorrado(qint64 n) {
  return " DELETE" + detalle(n) + ";" + CRLF + " DELETE FROM V_MV_COMPULSA WHERE IDCOMPULSA=" + QString::number(n) + ";" + CRLF;
}

QString Borrador(const Linea& l, int clase, const QString& idLista, const QString& nombreLista, const QString* grupo,
                 double precio) {
  const QString A = ArticuloLiteral(l.codigo), L = Q(idLista), P = M(basic::NumberText(precio)), C = QString::number(clase);
  // MERGE decides update or insert on the row it locks: two finishes of one article and list
  // update in turn.
  QString s = " MERGE INTO " + QString(kBorradores) + " b USING (SELECT " + A + " AS IDARTICULO, " + L +
              " AS IDLISTA FROM DUAL) s ON (b.IDARTICULO = s.IDARTICULO AND b.IDLISTA = s.IDLISTA)" + CRLF +
              " WHEN MATCHED THEN UPDATE SET b.PRECIO" + C + "=" + P + CRLF + " WHEN NOT MATCHED THEN INSERT ";
  if (grupo)
    s += "(IDLISTA,NOMBRE,GRUPO,IDARTICULO,DESCRIPCIONARTICULO,PRECIO" + C + ") VALUES(" + L + "," + Q(nombreLista) + "," + Q(*grupo) +
         "," + A + "," + Q(l.descripcion) + "," + P + ");";
  else
    s += "(IDLISTA,NOMBRE,IDARTICULO,DESCRIPCIONARTICULO,PRECIO" + C + ") VALUES(" + L + "," + Q(nombreLista) + "," + A + "," +
         Q(l.descripcion) + "," + P + ");";
  return s;
}

QString TextoLinea(qint64 n, const Linea& l, const QString& borradores) {
  QString valores;
  for (const QString& p : l.precios) valores += "," + M(p);
  return " INSERT INTO V_MV_COMPULSA_DETALLE (IDCOMPULSA,IDARTICULO," + ListaPrecios() + ") VALUES(" + QString::number(n) + "," +
         ArticuloLiteral(l.codigo) + valores + ");" + CRLF + borradores;
}

QStringList Bloques(const QString& cabecera, const QStringList& lineas, int porBloque) {
  static const QString declarar = "DECLARE" + CRLF + " v_fin VARCHAR2(10); v_lineas NUMBER; v_suma NUMBER; v_regla NVARCHAR2(2000);" + CRLF + "BEGIN" + CRLF;
  static const QString fin = "END;";
  QStringList out{declarar + cabecera + " NULL;" + CRLF + fin};
  QString b;
  int enBloque = 0;
  for (const QString& l : lineas) {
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

}  // namespace compulsa::plsql
