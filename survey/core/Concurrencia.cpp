#include "Concurrencia.h"
#include "Format.h"
#include "LoteOracle.h"
#include <QHash>
#include <QRegularExpression>
#include <map>

namespace compulsa {

namespace {
QString hoja(qint64 n) { return basic::Format(double(n), "00000000"); }
QString precioTexto(double p) { return p == 0 ? QString("-") : basic::Format(p, "########0.00"); }
QString throwDe(long numero, const QString& texto) { return " THROW " + QString::number(numero) + ", '" + texto + "', 1;\r\n"; }
// A line's row as one text (code and every price in ten-thousandths, NULL as nothing), hashed; the
// first four bytes as an INT. CHECKSUM would not do: it ignores the dash in nvarchar ("A-1" and
// "A1" alike). Summed as BIGINT, 100,000 lines stay far from overflow.
QString hashLinea() {
  QString texto = "IDARTICULO";
  for (const ColumnaPrecio& c : kPrecios) texto += ", '|', CONVERT(BIGINT, ROUND(" + QString(c.campo) + " * 10000, 0))";
  return "CONVERT(INT, SUBSTRING(HASHBYTES('SHA2_256', CONCAT(" + texto + ")), 1, 4))";
}
QString sumaHuella() { return "ISNULL(SUM(CAST(" + hashLinea() + " AS BIGINT)),0)"; }
}  // namespace

QString ColumnasHuella(qint64 n, bool oracle) {
  if (oracle) return plsql::ColumnasHuella(n);  // no HASHBYTES there
  const QString de = " FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=" + QString::number(n) + ")";
  return "(SELECT COUNT(*)" + de + " AS LINEAS, (SELECT " + sumaHuella() + de + " AS SUMA";
}

bool ClaveDeCabecera(const QString& mensaje, bool oracle) {
  // SQL Server: "... Cannot insert duplicate key in object 'dbo.V_MV_COMPULSA'."; Oracle names the
  // constraint ("ORA-00001: unique constraint (GESTION.PK_V_MV_COMPULSA) violated").
  static const QRegularExpression sqlServer(R"((^|[^A-Z0-9_])(V_)?MV_COMPULSA['"\]])", QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression otra(R"(DETALLE|REGLA)", QRegularExpression::CaseInsensitiveOption);
  return oracle ? !otra.match(mensaje).hasMatch() : sqlServer.match(mensaje).hasMatch();
}

Cambio CambioDeError(long nativo) {
  switch (nativo) {
    case kErrorEliminada:
    case plsql::kErrorEliminada: return Cambio::Eliminada;
    case kErrorFinalizada:
    case plsql::kErrorFinalizada: return Cambio::Finalizada;
    case kErrorModificada:
    case plsql::kErrorModificada: return Cambio::Modificada;
    case kErrorEnOtraAbierta:
    case plsql::kErrorEnOtraAbierta: return Cambio::EnOtraAbierta;
    default: return Cambio::Ninguno;
  }
}

QString MensajeArticuloEnOtraAbierta(const QString& codigo) {
  return "El artículo " + codigo.trimmed() + " está en otra compulsa abierta.";
}

QString GuardaOtrasAbiertas(qint64 n, const QString& condicion, const QString& mensaje) {
  return " IF EXISTS(SELECT * FROM V_MV_Compulsa_Detalle o WITH (UPDLOCK, HOLDLOCK) WHERE o.IDARTICULO" + condicion + " AND o.IDCOMPULSA<>" +
         QString::number(n) + " AND o.IDCOMPULSA IN (SELECT c.IDCOMPULSA FROM V_MV_COMPULSA c WHERE ISNULL(c.FINALIZADO,0)=0))" + " THROW " +
         QString::number(kErrorEnOtraAbierta) + ", " + Literal(mensaje) + ", 1;\r\n";
}

QString GuardaArticulo(qint64 n, const QString& codigo) {
  return GuardaOtrasAbiertas(n, "=" + ArticuloLiteral(codigo), MensajeArticuloEnOtraAbierta(codigo));
}

QString MensajeFinalizadaEnOtroPuesto(qint64 n) { return "La Compulsa " + hoja(n) + " fue finalizada en otro puesto."; }
QString MensajeEliminadaEnOtroPuesto(qint64 n) { return "La Compulsa " + hoja(n) + " fue eliminada en otro puesto."; }
QString MensajeModificadaEnOtroPuesto(qint64 n) {
  return "La Compulsa " + hoja(n) + " fue modificada en otro puesto desde que la abrió.";
}

QString Guardas(qint64 n, const Huella* huella) {
  const QString id = QString::number(n);
  // THROW, unlike RAISERROR, ends the batch under XACT_ABORT ON: the COMMIT after it is never
  // reached. The UPDATE holds the header's row lock to the end of the transaction, and every
  // batch that writes the sheet's lines takes it first.
  QString s = " UPDATE V_MV_COMPULSA SET FINALIZADO=FINALIZADO WHERE IDCOMPULSA=" + id + ";\r\n" +
              " IF NOT EXISTS(SELECT * FROM V_MV_COMPULSA WHERE IDCOMPULSA=" + id + ")" +
              throwDe(kErrorEliminada, MensajeEliminadaEnOtroPuesto(n)) +
              " IF EXISTS(SELECT * FROM V_MV_COMPULSA WHERE IDCOMPULSA=" + id + " AND FINALIZADO=1)" +
              throwDe(kErrorFinalizada, MensajeFinalizadaEnOtroPuesto(n));
  if (huella) {
    const QString de = " FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=" + id + ")";
    s += " IF (SELECT COUNT(*)" + de + " <> " + QString::number(huella->lineas) + " OR (SELECT " + sumaHuella() + de + " <> " +
         QString::number(huella->suma) + throwDe(kErrorModificada, MensajeModificadaEnOtroPuesto(n));
  }
  return s;
}

QString Diferencias(const std::vector<LineaGuardada>& guardadas, const std::vector<Linea>& pantalla, const QStringList& columnas,
                    int maximo) {
  struct Par {
    QString codigo;
    const double* guardado = nullptr;
    double enPantalla[kNumPrecios] = {};
    bool visto = false;
  };
  std::map<QString, Par> pares;  // by code, upper case: the order the operator finds them in the grid's lookups
  for (const LineaGuardada& g : guardadas) {
    Par& p = pares[g.codigo.toUpper()];
    p.codigo = g.codigo;
    p.guardado = g.precio;
  }
  for (const Linea& l : pantalla) {
    const QString c = l.codigo.trimmed();
    if (c.isEmpty()) continue;
    Par& p = pares[c.toUpper()];
    if (p.codigo.isEmpty()) p.codigo = c;
    p.visto = true;
    for (int i = 0; i < kNumPrecios; ++i)
      if (l.precios[size_t(i)].leido()) p.enPantalla[i] = l.precios[size_t(i)].valor();
  }
  QStringList out;
  int total = 0;
  for (const auto& [k, p] : pares) {
    QStringList cols;
    for (int i = 0; i < kNumPrecios; ++i) {
      const double g = p.guardado ? p.guardado[i] : 0, s = p.enPantalla[i];
      if (g != s) cols << columnas.value(i) + ": " + precioTexto(g) + " grabado, " + precioTexto(s) + " en pantalla";
    }
    if (cols.isEmpty()) continue;
    if (++total > maximo) continue;
    QString x = p.codigo + ": " + cols.join("; ");
    if (!p.guardado) x += " (no está grabado)";
    else if (!p.visto) x += " (no está en pantalla)";
    out << x;
  }
  if (total > maximo) out << "y " + QString::number(total - maximo) + " artículos más.";
  return out.join("\r\n");
}

}  // namespace compulsa
