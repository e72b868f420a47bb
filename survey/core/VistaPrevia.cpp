/*
 * Builds the preview of what finishing a sheet writes into the draft prices.
 * SentenciaPreciosVigentes gives the statement whose rows the caller groups by article into a
 * PreciosVigentes map. ArmarVistaPrevia joins each written line with that map and with `precioDe`,
 * the list's rule, to make one row per draft and the totals. The Encabezados and Textos functions
 * turn those rows into the table's texts.
 */
#include "VistaPrevia.h"
#include "Format.h"
#include <QHash>
#include <algorithm>
#include <cmath>

namespace compulsa {

namespace {
// The map's key form: " ab1 " and "AB1" find the same article.
QString clave(const QString& c) { return c.trimmed().toUpper(); }
// A price of -1 (none) shows as an empty cell.
QString importe(double v) { return v < 0 ? QString() : basic::Format(v, "########0.00"); }
// A step of the rule as exact as it is kept: two decimals at least, four at most (900,125).
QString paso(double v) {
  QString s = QString::number(v, 'f', 4);
  while (s.endsWith('0') && s.indexOf('.') < s.size() - 3) s.chop(1);
  return s.replace('.', ',');
}
}  // namespace

QString SentenciaPreciosVigentes(const Objetivo& o, int clase) {
  const QString precio = "Precio" + QString::number(clase);
  const QString cond = o.tipo == Entrada::Lista ? "p.IDLISTA=" + Literal(o.codigoLista) : "p.GRUPO=" + Literal(o.grupo);
  return "SELECT p.IDARTICULO, p.IDLISTA, p." + precio + " AS VENTA, b." + precio +
         " AS BORRADOR FROM v_ma_precios p LEFT JOIN v_ma_precios_borrador b ON b.IDLISTA = p.IDLISTA AND b.IDARTICULO = "
         "p.IDARTICULO WHERE " + cond + " ORDER BY p.IDARTICULO, p.IDLISTA";
}

VistaPrevia ArmarVistaPrevia(const std::vector<Linea>& lineas, const Objetivo& o, const PreciosVigentes& porArticulo,
                             const PrecioLinea& precioDe, double desvioMaximo) {
  VistaPrevia v;
  std::vector<const Linea*> escritas;
  for (const Linea& l : lineas)
    if (EsLinea(l)) escritas.push_back(&l);
  v.lineas = int(escritas.size());
  // A separator, or a sheet with no written lines, gives only the line count.
  if (o.tipo == Entrada::Separador || escritas.empty()) return v;
  auto agregar = [&](const Linea& l, const Precios& p) {
    const Calculo c = precioDe(l, p.lista);
    const double nuevo = c.resultado;
    FilaVistaPrevia f{p.lista, l.codigo.trimmed(), l.descripcion.trimmed(), nuevo, c, {}, l.precios, p.borrador, p.venta};
    if (c.sinBorrador) {
      ++v.sinBorrador;
    } else if (p.venta > 0) {
      f.conCambio = true;
      f.cambio = (nuevo - p.venta) / p.venta * 100.0;
      f.fueraDeLimite = std::abs(f.cambio) > desvioMaximo;
    }
    // A row with no draft is still listed; it only adds to `sinBorrador`.
    v.borradores += c.sinBorrador ? 0 : 1;
    v.fueraDeLimite += f.fueraDeLimite ? 1 : 0;
    v.topeados += c.topeado ? 1 : 0;
    v.filas.push_back(f);
  };
  for (const Linea* l : escritas) {
    const QList<Precios> ps = porArticulo.value(clave(l->codigo));
    if (o.tipo == Entrada::Lista) {
      // A list writes its draft whether or not it prices the article today.
      agregar(*l, ps.isEmpty() ? Precios{o.codigoLista} : ps.front());
    } else {
      for (const Precios& p : ps) agregar(*l, p);  // only the lists of the group that price it
    }
  }
  // Stable, so rows without a change (all at 0) keep the sheet's order.
  std::stable_sort(v.filas.begin(), v.filas.end(), [](const FilaVistaPrevia& a, const FilaVistaPrevia& b) {
    if (a.conCambio != b.conCambio) return a.conCambio;
    return std::abs(a.cambio) > std::abs(b.cambio);
  });
  return v;
}

QStringList EncabezadosVistaPrevia() {
  return {"Lista", "Código", "Descripción", "Nuevo borrador", "Borrador actual", "Precio de venta", "Cambio %"};
}

QStringList TextosVistaPrevia(const FilaVistaPrevia& f) {
  // Only a rise gets its sign added; a fall already carries its minus.
  return {f.lista, f.codigo, f.descripcion, f.calculo.sinBorrador ? kSinBorrador : importe(f.nuevo), importe(f.borrador), importe(f.venta),
          f.conCambio ? (f.cambio > 0 ? "+" : "") + basic::Format(f.cambio, "########0.0") : QString()};
}

QStringList EncabezadosRegla() { return {"Precios relevados", "Referencia", "Ajustado y terminado", "Con tope", "Regla"}; }

QStringList TextosRegla(const FilaVistaPrevia& f) {
  const Calculo& c = f.calculo;
  return {PreciosRelevados(f.precios), paso(c.referencia), paso(c.terminado), c.topeado ? "Sí" : "", f.regla};
}

}  // namespace compulsa
