/*
 * Builds Currency values from doubles with an overflow check, and writes them as text, first with
 * '.' and then with the locale's decimal separator.
 */
#include "Currency.h"
#include "BasicError.h"
#include "Text.h"
#include <cmath>

namespace basic {

Currency Currency::fromDouble(double v) {
  double scaled = v * Scale;
  // The bound sits just under the int64 limit, so the cast below always fits.
  if (!std::isfinite(scaled) || std::fabs(scaled) > 9.2233720368547e18)
    throw BasicError(ErrOverflow, "Overflow");
  return fromRaw(static_cast<int64_t>(std::nearbyint(scaled)));  // FE_TONEAREST: halves to even
}

QString Currency::toInvariantString() const {
  int64_t a = raw_ < 0 ? -raw_ : raw_;
  QString s = QString::number(a / Scale);
  int64_t frac = a % Scale;
  if (frac) {
    // Raw 12050 gives 1 and 2050, padded to "2050" and trimmed to "205", so "1.205".
    QString f = QString::number(frac).rightJustified(4, '0');
    while (f.endsWith('0')) f.chop(1);
    s += '.' + f;
  }
  return raw_ < 0 ? '-' + s : s;
}

QString Currency::toString() const {
  QString s = toInvariantString();
  return s.replace('.', DecimalSeparator());
}

}  // namespace basic
