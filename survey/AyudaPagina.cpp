/*
 * Gathers, for the articles on one grid page, their current and draft prices on the target lists
 * and their latest finished survey, using one UNION ALL query. Leer resets the map, gives every
 * non-blank code an entry and fills it from the rows. De looks an article up by its trimmed,
 * upper-case code. Texto turns an entry into the one-line help shown under the grid.
 */
#include "AyudaPagina.h"
#include "CompulsaLogic.h"
#include "DB_Dll.h"
#include "Format.h"
#include "Steps.h"
#include "Text.h"

namespace compulsa {

namespace {
QString importe(double v) { return basic::Format(v, "########0.00"); }
QString clave(const QString& c) { return c.trimmed().toUpper(); }
}  // namespace

void AyudaPagina::Leer(const QStringList& codigos, const QString& condicion, int clase, qint64 hoja) {
  datos_.clear();
  // An empty condition means there is no target: only the survey history is queried, and Texto
  // leaves out the current-price part.
  conObjetivo_ = !condicion.isEmpty();
  QStringList literales;
  for (const QString& c : codigos)
    if (!c.trimmed().isEmpty()) {
      literales << ArticuloLiteral(c);
      // Every requested code gets an entry even if no row comes back, so De finds it and Texto can
      // still show the "no earlier survey" line.
      datos_.insert(clave(c), {});
    }
  if (literales.isEmpty()) return;
  const QString en = " IN (" + literales.join(",") + ")";
  const QString precio = "Precio" + QString::number(clase);
  // One statement for the page: the current and draft prices of the target's lists ('P', 'B')
  // and every finished survey of the articles ('U', newest first).
  QStringList partes;
  if (!condicion.isEmpty())
    for (const char* o : {"P", "B"})
      partes << QString("SELECT '") + o + "' AS ORIGEN, IDARTICULO, IDLISTA AS CLAVE, " + precio +
                    " AS VALOR, NULL AS FECHA, NULL AS C1, NULL AS C2, NULL AS C3 FROM " +
                    (o[0] == 'P' ? "v_ma_precios" : "v_ma_precios_borrador") + " WHERE " + condicion + " AND IDARTICULO" + en;
  partes << "SELECT 'U' AS ORIGEN, d.IDARTICULO, NULL AS CLAVE, c.IDCOMPULSA AS VALOR, c.FECHACARGA AS FECHA, d.COMPULSA1 AS C1, "
            "d.COMPULSA2 AS C2, d.COMPULSA3 AS C3 FROM V_MV_COMPULSA_DETALLE d JOIN V_MV_COMPULSA c ON c.IDCOMPULSA = d.IDCOMPULSA "
            "WHERE d.IDARTICULO" + en + " AND c.FINALIZADO = 1 AND c.IDCOMPULSA <> " + QString::number(hoja);
  QString q = partes.join(" UNION ALL ") + " ORDER BY 1, 2, 5 DESC, 4 DESC, 3";
  // Under the Skip rule a failed query is ignored: the entries keep their defaults and receive the
  // "Sin compulsas" text below.
  basic::RunSteps(basic::ErrorRule::Skip(), {[&] {
    ado::Recordset rs;
    db().AbrirRecordset(q, rs);
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
      auto it = datos_.find(clave(rs.Fields(1).Value().toString()));
      if (it == datos_.end()) continue;
      const QString origen = rs.Fields(0).Value().toString();
      const basic::Variant v = rs.Fields(3).Value();
      if (origen == "U") {
        if (!it->ultima.isEmpty()) continue;  // an older one
        QStringList p;
        for (int i = 5; i <= 7; ++i) {
          const basic::Variant x = rs.Fields(i).Value();
          // Each of the three survey prices is shown as a two-decimal amount, or as "-" when it is
          // null or empty.
          p << (x.isNull() || x.isEmpty() ? QString("-") : importe(x.toDouble()));
        }
        const basic::Variant f = rs.Fields(4).Value();
        it->ultima = "Última compulsa finalizada " + basic::Format(v.toDouble(), "00000000") + " del " +
                     (f.isNull() ? QString("?") : basic::ShortDateText(f.toDate().date())) + ": " + p.join(" / ");
        continue;
      }
      if (v.isNull() || v.isEmpty()) continue;
      const QString linea = rs.Fields(2).Value().toString().trimmed() + " " + importe(v.toDouble());
      if (origen == "P") {
        it->actuales << linea;
        // For a group, the lowest current price of its lists is the reference.
        if (it->referencia < 0 || v.toDouble() < it->referencia) it->referencia = v.toDouble();
      } else {
        it->borradores << linea;
      }
    }
    db().CierraRecordset(rs);
  }});
  // Lists in their code's order, whatever order their prices came in.
  for (AyudaArticulo& a : datos_) {
    // Sorting the "LIST PRICE" lines puts them in list-code order.
    a.actuales.sort();
    a.borradores.sort();
  }
  for (AyudaArticulo& a : datos_)
    if (a.ultima.isEmpty()) a.ultima = "Sin compulsas finalizadas anteriores";
}

const AyudaArticulo* AyudaPagina::De(const QString& codigo) const {
  auto it = datos_.constFind(clave(codigo));
  return it == datos_.constEnd() ? nullptr : &*it;
}

QString AyudaPagina::Texto(const QString& codigo) const {
  const AyudaArticulo* a = De(codigo);
  if (!a) return {};
  QStringList partes;
  if (conObjetivo_) partes << "Precio actual: " + (a->actuales.isEmpty() ? QString("sin precio") : a->actuales.join(", "));
  if (!a->borradores.isEmpty()) partes << "Borrador: " + a->borradores.join(", ");
  partes << a->ultima;
  // Example: "A1 — Precio actual: 01 10.50   ·   Borrador: 01 11.00   ·   Sin compulsas
  // finalizadas anteriores".
  return codigo.trimmed() + " — " + partes.join("   ·   ");
}

}  // namespace compulsa
