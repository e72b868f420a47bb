/*
 * Tries a candidate rule against past finishes without writing anything: Ensayar reads the
 * candidate once, reads each recorded rule once through a cache, applies both to every line's
 * surveyed prices and sale price, and tallies how many drafts would change and by how much. The
 * other functions turn that result into the table's headers, a row's cells and a totals line.
 */
#include "Ensayo.h"
#include "Format.h"
#include <cmath>

namespace compulsa {

namespace {
// A price of 0 or less is no price (no draft was or would be written): blank, in the table and its files.
QString importe(double v) { return v > 0 ? basic::Format(v, "########0.00") : QString(); }
// A positive change gets an explicit plus sign; zero and negatives get none added.
QString porcentaje(double v) { return (v > 0 ? "+" : "") + basic::Format(v, "########0.0"); }
}  // namespace

Ensayo Ensayar(const std::vector<LineaPasada>& lineas, const QString& candidata) {
  Ensayo e;
  const LecturaRegla c = LeerRegla(candidata);
  // A candidate that cannot be read yields an Ensayo holding only the error and no rows.
  if (!c.error.isEmpty()) {
    e.error = c.error;
    return e;
  }
  // A recorded rule is read once for all the lines it wrote.
  QHash<QString, Regla> guardadas;
  double suma = 0;
  e.filas.reserve(lineas.size());
  for (const LineaPasada& l : lineas) {
    auto it = guardadas.find(l.reglaGuardada);
    if (it == guardadas.end()) it = guardadas.insert(l.reglaGuardada, LeerRegla(l.reglaGuardada).regla);
    Ensayo::Fila f{l};
    f.escrito = Aplicar(*it, l.precios, l.venta).resultado;
    const Calculo x = Aplicar(c.regla, l.precios, l.venta);
    f.ensayado = x.resultado;
    f.topeado = x.topeado;
    // The change stays 0 when either price is 0 or less; written 10 and candidate 12 gives (12 -
    // 10) / 10 * 100 = +20.
    if (f.escrito > 0 && f.ensayado > 0) f.cambio = (f.ensayado - f.escrito) / f.escrito * 100.0;
    if (l.venta > 0) {
      f.conVenta = true;
      f.contraVenta = (f.ensayado - l.venta) / l.venta * 100.0;
    }
    // Differences under 0.00005 count as unchanged; a draft going from 0 to a price counts as
    // changing but adds 0 to the sum, since its cambio stayed 0.
    if (std::abs(f.ensayado - f.escrito) >= 0.00005) {
      ++e.cambian;
      suma += std::abs(f.cambio);
      e.cambioMayor = std::max(e.cambioMayor, std::abs(f.cambio));
    }
    e.topeados += f.topeado ? 1 : 0;
    e.filas.push_back(std::move(f));
  }
  // The average is over changing drafts only, and 0 when none change, so there is no division by
  // zero.
  e.cambioPromedio = e.cambian ? suma / e.cambian : 0;
  return e;
}

QStringList EncabezadosEnsayo() {
  return {"Código",       "Lista",    "Compulsa",  "Finalizada",     "Precios relevados", "Escrito",
          "Con la regla", "Cambio %", "Venta hoy", "Contra venta %", "Con tope"};
}

QStringList TextosEnsayo(const Ensayo::Fila& f) {
  return {f.linea.codigo,
          f.linea.lista,
          basic::Format(double(f.linea.hoja), "00000000"),
          f.linea.fecha.toString("dd/MM/yyyy"),
          PreciosRelevados(f.linea.precios),
          importe(f.escrito),
          importe(f.ensayado),
          f.escrito > 0 && f.ensayado > 0 ? porcentaje(f.cambio) : QString(),
          f.conVenta ? importe(f.linea.venta) : QString(),
          f.conVenta && f.ensayado > 0 ? porcentaje(f.contraVenta) : QString(),
          f.topeado ? "Sí" : ""};
}

QString TotalesEnsayo(const Ensayo& e) {
  return "Borradores: " + QString::number(e.filas.size()) + "    Cambiarían: " + QString::number(e.cambian) +
         "    Cambio promedio: " + basic::Format(e.cambioPromedio, "########0.0") + " %    Mayor: " + basic::Format(e.cambioMayor, "########0.0") +
         " %    Con tope: " + QString::number(e.topeados);
}

}  // namespace compulsa
