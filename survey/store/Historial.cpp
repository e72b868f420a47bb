/*
 * Reads an article's price history in one UNION ALL statement and lays out a round value axis for
 * charting it. The first column of each row names its branch: 'U' rows become dated points with a
 * finished sheet's surveyed prices, 'R' rows keep for each list the rule of its newest finish, and
 * 'P' and 'B' rows give each list's sale and draft price. The 'P' and 'B' branches are read only
 * when a condition on the target is given.
 */
#include "Historial.h"
#include <cmath>
#include "CompulsaLogic.h"
#include "DB_Dll.h"
#include "Regla.h"
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <algorithm>

namespace compulsa {

Historial LeerHistorial(const QString& codigo, const QString& condicion, int clase) {
  Historial h;
  h.codigo = codigo.trimmed();
  // An empty code returns an empty Historial: nothing is read and no error is set.
  if (h.codigo.isEmpty()) return h;
  const QString art = ArticuloLiteral(codigo);
  const QString precio = "Precio" + QString::number(clase);
  QStringList partes, nulos, conPrecio;
  // Every branch must have the same columns, so the unused price columns are padded with nulls;
  // LISTA lands at 3 + kNumPrecios and REGLA just after it, where the loop reads them.
  for (int k = 1; k <= kNumPrecios; ++k) nulos << "NULL AS C" + QString::number(k);
  for (const QString& k : kColumnasPrecio) conPrecio << "d." + k + " > 0";
  partes << "SELECT 'U' AS ORIGEN, c.IDCOMPULSA AS HOJA, c.FECHACARGA AS FECHA, " + ListaPrecios("d.", ", ", "C") +
                ", NULL AS LISTA, NULL AS REGLA FROM V_MV_COMPULSA_DETALLE d JOIN V_MV_COMPULSA c ON c.IDCOMPULSA = d.IDCOMPULSA WHERE "
                "d.IDARTICULO=" + art + " AND c.FINALIZADO = 1";
  // The rule each list's finishes of the article recorded, with when they were finished: each list
  // is named by its own (a group's list may have a rule of its own).
  partes << "SELECT 'R' AS ORIGEN, r.IDCOMPULSA AS HOJA, COALESCE(r.FECHA, c.FECHACARGA) AS FECHA, " + nulos.join(", ") +
                ", r.IDLISTA AS LISTA, r.REGLA AS REGLA FROM V_MV_COMPULSA_REGLA r JOIN V_MV_COMPULSA c ON c.IDCOMPULSA = r.IDCOMPULSA "
                "JOIN V_MV_COMPULSA_DETALLE d ON d.IDCOMPULSA = r.IDCOMPULSA AND d.IDARTICULO=" + art + " WHERE c.FINALIZADO = 1 AND (" +
                conPrecio.join(" OR ") + ")" +
                (condicion.isEmpty() ? QString() : " AND r.IDLISTA IN (SELECT IdLista FROM V_MA_PRECIOSCAB WHERE " + condicion + ")");
  // These branches put the class's price column in C1 and nulls in the rest, so num(3) reads that
  // price.
  if (!condicion.isEmpty())
    for (const char* o : {"P", "B"})
      partes << QString("SELECT '") + o + "' AS ORIGEN, NULL AS HOJA, NULL AS FECHA, " + precio + " AS C1, " + nulos.mid(1).join(", ") +
                    ", IDLISTA AS LISTA, NULL AS REGLA FROM " + (o[0] == 'P' ? "v_ma_precios" : "v_ma_precios_borrador") +
                    " WHERE IDARTICULO=" + art + " AND " + condicion;
  QString q = partes.join(" UNION ALL ");
  try {
    const DB_Dll::LecturaEstricta estricta(db());
    ado::Recordset rs;
    db().AbrirRecordset(q, rs);
    auto num = [&](int i) {
      const basic::Variant v = rs.Fields(i).Value();
      // A null or empty field reads as -1, the "none" value the history structs use.
      return v.isNull() || v.isEmpty() ? -1.0 : v.toDouble();
    };
    auto texto = [&](int i) {
      const basic::Variant v = rs.Fields(i).Value();
      return v.isNull() ? QString() : v.toString().trimmed();
    };
    QMap<QString, ListaHistorial> listas;
    QHash<QString, std::pair<QDateTime, qint64>> cuando;  // the newest finish recorded for each list
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
      const QString o = rs.Fields(0).Value().toString();
      const basic::Variant f = rs.Fields(2).Value();
      if (o == "U") {
        PuntoHistorial p;
        p.hoja = qint64(num(1));
        p.fecha = f.isNull() ? QDate() : f.toDate().date();
        std::array<basic::Currency, kNumPrecios> importes{};
        for (int k = 0; k < kNumPrecios; ++k) {
          p.precios[size_t(k)] = num(3 + k);
          if (p.precios[size_t(k)] > 0) importes[size_t(k)] = basic::Currency::fromDouble(p.precios[size_t(k)]);
        }
        if (const std::optional<basic::Currency> menor = MenorPrecio(importes)) p.menor = menor->toDouble();
        // A point without a valid date is dropped, so every point can be placed on the chart's
        // time axis.
        if (p.fecha.isValid()) h.puntos.push_back(p);
        continue;
      }
      const QString lista = texto(3 + kNumPrecios);
      ListaHistorial& l = listas[lista];
      l.lista = lista;
      if (o == "R") {
        const std::pair<QDateTime, qint64> este{f.isNull() ? QDateTime() : f.toDate(), qint64(num(1))};
        // The pairs compare the date first and then the sheet number, so a row no newer than the
        // one kept is skipped; with equal dates, the higher sheet number wins.
        if (auto it = cuando.constFind(lista); it != cuando.constEnd() && este <= *it) continue;
        cuando.insert(lista, este);
        l.hoja = este.second;
        l.regla = texto(4 + kNumPrecios);
      } else {
        (o == "P" ? l.venta : l.borrador) = num(3);
      }
    }
    db().CierraRecordset(rs);
    // QMap iterates in key order, so the lists come out ordered by code.
    for (const ListaHistorial& l : listas) h.listas.push_back(l);
    std::stable_sort(h.puntos.begin(), h.puntos.end(), [](const PuntoHistorial& a, const PuntoHistorial& b) {
      return a.fecha != b.fecha ? a.fecha < b.fecha : a.hoja < b.hoja;
    });
  } catch (const basic::BasicError& e) {
    // A failed read is reported only through this description; no exception leaves the function.
    h.error = e.Description;
  }
  return h;
}

Eje EjeRedondo(double minimo, double maximo, int marcas) {
  // Reversed ends, infinities and NaN (the negated comparison catches NaN) give the default Eje.
  if (!(minimo <= maximo) || !std::isfinite(minimo) || !std::isfinite(maximo)) return {};
  double ancho = maximo - minimo;
  // One value (a single finished sheet, or all prices equal) gets room around it.
  if (ancho <= 0) ancho = std::max(std::fabs(maximo) * 0.2, 1.0);
  // For example, 10 to 50 with 5 ticks gives bruto 10 and potencia 10; factor 1 makes paso 10, so
  // the axis runs 10 to 50.
  const double bruto = ancho / std::max(1, marcas - 1);
  const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
  double paso = potencia * 10;
  for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (f * potencia >= bruto) {
      paso = f * potencia;
      break;
    }
  Eje e;
  e.paso = paso;
  e.desde = std::floor(minimo / paso) * paso;
  e.hasta = std::ceil(maximo / paso) * paso;
  // For example, a single value of 100 gives ancho 20, bruto 5 and paso 5; both ends round to 100,
  // so the axis widens to 95 to 105.
  if (e.hasta - e.desde < paso * (marcas - 1) / 2) {  // one value: a tick below and above it
    e.desde -= paso;
    e.hasta += paso;
  }
  // For example, with both ends at 0 the widened axis runs -0.25 to 0.25 and is clamped to 0 to
  // 0.25.
  if (minimo >= 0 && e.desde < 0) e.desde = 0;  // prices never go below zero
  return e;
}

}  // namespace compulsa
