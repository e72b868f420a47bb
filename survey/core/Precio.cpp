/*
 * Reads a typed price once and keeps the first reason it fails. `CDblText` gives a rough value for
 * the number and sign checks, and `TextToCurrency` gives the amount that is kept. Blank text
 * returns at once with no error.
 */
#include "Precio.h"
#include "BasicError.h"
#include "Format.h"
#include "Text.h"
#include "Registry.h"
#include "Utilities.h"
#include <cmath>

namespace compulsa {

Precio::Precio(const QString& texto) : texto_(texto) {
  const QString t = texto.trimmed();
  vacio_ = t.isEmpty();
  if (vacio_) return;
  double v = 0;
  try {
    v = basic::CDblText(t);
  } catch (const basic::BasicError&) {
    error_ = "Debe Ingresar un Valor Numérico.";
  }
  if (error_.isEmpty() && v < 0) error_ = "La cantidad no puede ser menor a 0.";
  // Grouping may make the amount larger than it reads: the amount is checked as it is taken.
  const bool enRango = std::isfinite(v) && std::fabs(v) <= kPrecioMaximo * 1000;
  if (enRango) {
    try {
      importe_ = kordo2::utilities().TextToCurrency(t);
    } catch (const basic::BasicError&) {
      importe_ = {};
    }
  }
  // The cap message is set only when no earlier error exists. A value beyond a thousand times the
  // maximum skips the currency reading, so `importe_` keeps its default.
  if (error_.isEmpty() && (!enRango || importe_.toDouble() > kPrecioMaximo))
    error_ = "El precio no puede superar " + basic::Format(kPrecioMaximo, "########0.00") + ".";
}

QString Precio::sql() const { return importe_.toString().replace(',', '.'); }

}  // namespace compulsa
