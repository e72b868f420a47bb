#include "Historial.h"
#include <cmath>
#include "CompulsaLogic.h"
#include "DB_Dll.h"
#include <algorithm>

namespace compulsa {

Historial LeerHistorial(const QString& codigo, const QString& condicion, int clase) {
  Historial h;
  h.codigo = codigo.trimmed();
  if (h.codigo.isEmpty()) return h;
  const QString art = ArticuloLiteral(codigo);
  const QString precio = "Precio" + QString::number(clase);
  QStringList partes;
  QStringList nulos;
  for (int k = 2; k <= kNumPrecios; ++k) nulos << "NULL AS C" + QString::number(k);
  // The rule recorded with each finish (the first list's, for a group: "" none, the default).
  partes << "SELECT 'U' AS ORIGEN, c.IDCOMPULSA AS HOJA, c.FECHACARGA AS FECHA, " + ListaPrecios("d.", ", ", "C") +
                ", (SELECT MIN(r.REGLA) FROM V_MV_COMPULSA_REGLA r WHERE r.IDCOMPULSA = c.IDCOMPULSA) AS REGLA FROM V_MV_COMPULSA_DETALLE d JOIN V_MV_COMPULSA c ON c.IDCOMPULSA = d.IDCOMPULSA WHERE d.IDARTICULO=" + art +
            " AND c.FINALIZADO = 1";
  if (!condicion.isEmpty())
    for (const char* o : {"P", "B"})
      partes << QString("SELECT '") + o + "' AS ORIGEN, NULL AS HOJA, NULL AS FECHA, " + precio + " AS C1, " + nulos.join(", ") + ", NULL AS REGLA FROM " +
                    (o[0] == 'P' ? "v_ma_precios" : "v_ma_precios_borrador") + " WHERE IDARTICULO=" + art + " AND " + condicion;
  QString q = partes.join(" UNION ALL ");
  try {
    const DB_Dll::LecturaEstricta estricta(db());
    ado::Recordset rs;
    db().AbrirRecordset(q, rs);
    auto num = [&](int i) {
      const basic::Variant v = rs.Fields(i).Value();
      return v.isNull() || v.isEmpty() ? -1.0 : v.toDouble();
    };
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
      const QString o = rs.Fields(0).Value().toString();
      if (o == "U") {
        PuntoHistorial p;
        p.hoja = qint64(num(1));
        const basic::Variant f = rs.Fields(2).Value();
        p.fecha = f.isNull() ? QDate() : f.toDate().date();
        for (int k = 0; k < kNumPrecios; ++k) {
          p.precios[size_t(k)] = num(3 + k);
          if (p.precios[size_t(k)] > 0 && (p.menor < 0 || p.precios[size_t(k)] < p.menor)) p.menor = p.precios[size_t(k)];
        }
        const basic::Variant r = rs.Fields(3 + kNumPrecios).Value();
        p.regla = r.isNull() ? QString() : r.toString().trimmed();
        if (p.fecha.isValid()) h.puntos.push_back(p);
      } else {
        double& destino = o == "P" ? h.venta : h.borrador;
        const double v = num(3);
        if (v >= 0 && (destino < 0 || v < destino)) destino = v;
      }
    }
    db().CierraRecordset(rs);
    std::stable_sort(h.puntos.begin(), h.puntos.end(), [](const PuntoHistorial& a, const PuntoHistorial& b) {
      return a.fecha != b.fecha ? a.fecha < b.fecha : a.hoja < b.hoja;
    });
  } catch (const basic::BasicError& e) {
    h.error = e.Description;
  }
  return h;
}

Eje EjeRedondo(double minimo, double maximo, int marcas) {
  if (!(minimo <= maximo) || !std::isfinite(minimo) || !std::isfinite(maximo)) return {};
  double ancho = maximo - minimo;
  // One value (a single finished sheet, or all prices equal) gets room around it.
  if (ancho <= 0) ancho = std::max(std::fabs(maximo) * 0.2, 1.0);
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
  if (e.hasta - e.desde < paso * (marcas - 1) / 2) {  // one value: a tick below and above it
    e.desde -= paso;
    e.hasta += paso;
  }
  if (minimo >= 0 && e.desde < 0) e.desde = 0;  // prices never go below zero
  return e;
}

}  // namespace compulsa
