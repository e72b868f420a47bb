/*
 * Implements the Basic Format function for digit masks and date masks, with the Variant overload
 * choosing which one applies. Number masks round the absolute value, build integer and decimal
 * digits apart and rejoin them with the locale separator. Date masks are walked letter run by
 * letter run. Both rely on the locale separators from Text.
 */
#include "Format.h"
#include "BasicError.h"
#include "Text.h"
#include "Variant.h"
#include <cmath>

namespace basic {

// "########0.00" with -3.456 gives dot 9, decimals 2 and minInt 1; the value rounds to 3.46,
// splits into "3" and "46", and becomes "-3,46" with a decimal comma.
QString Format(double value, const QString& pattern) {
  // Digit masks: '0' forces a digit, '#' shows one when needed; '.' marks the decimals.
  const int dot = int(pattern.indexOf('.'));
  const QString intPart = dot < 0 ? pattern : pattern.left(dot);
  const int decimals = dot < 0 ? 0 : int(pattern.size() - dot - 1);
  const int minInt = int(intPart.count('0'));
  // Format rounds halves away from zero, unlike the integer conversions.
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(std::fabs(value) * scale) / scale;
  // The text always uses '.', so the split below does not depend on the locale.
  QString digits = QString::number(rounded, 'f', decimals);
  QString ip = dot < 0 ? digits : digits.section('.', 0, 0);
  QString fp = decimals ? digits.section('.', 1, 1) : QString();
  // A mask with no '0' before the dot hides a lone zero: 0.5 with "#.0" gives ",5".
  if (ip == "0" && minInt == 0) ip.clear();
  ip = ip.rightJustified(minInt, '0');
  QString s = ip;
  if (decimals) s += DecimalSeparator() + fp;
  // A value that rounds to zero loses its sign: -0.004 with "0.00" gives "0,00".
  if (value < 0 && rounded != 0) s.prepend('-');
  return s;
}

QString Format(const QDateTime& value, const QString& pattern) {
  QString out;
  const QString p = pattern;
  for (int i = 0; i < p.size();) {
    // Counts how many letters equal to c, in either case, run from i on.
    auto run = [&](QChar c) { int j = i; while (j < p.size() && p[j].toLower() == c) ++j; return j - i; };
    QChar c = p[i].toLower();
    if (c == 'd') { int n = run('d'); out += QString::number(value.date().day()).rightJustified(n >= 2 ? 2 : 1, '0'); i += n; }
    else if (c == 'm') {
      // After an hour 'mm' means minutes.
      int n = run('m');
      // Checks both the text built so far and the pattern, so the 'mm' in "hh:mm" reads minutes
      // while the 'mm' in "dd/mm/yy" reads the month.
      bool minutes = out.endsWith(':') || (i > 0 && p[i - 1] == ':');
      int v = minutes ? value.time().minute() : value.date().month();
      out += QString::number(v).rightJustified(n >= 2 ? 2 : 1, '0'); i += n;
    } else if (c == 'y') {
      int n = run('y');
      // One or two 'y' give the last two digits of the year, so 2024 gives "24"; three or more
      // give the full year.
      out += n <= 2 ? QString::number(value.date().year() % 100).rightJustified(2, '0')
                    : QString::number(value.date().year());
      i += n;
    } else if (c == 'h') { int n = run('h'); out += QString::number(value.time().hour()).rightJustified(n >= 2 ? 2 : 1, '0'); i += n; }
    else if (c == 'n') { int n = run('n'); out += QString::number(value.time().minute()).rightJustified(2, '0'); i += n; }
    else if (c == 's') { int n = run('s'); out += QString::number(value.time().second()).rightJustified(n >= 2 ? 2 : 1, '0'); i += n; }
    else if (p[i] == '/') { out += DateSeparator(); ++i; }
    else { out += p[i]; ++i; }
  }
  return out;
}

QString Format(const Variant& value, const QString& pattern) {
  if (value.isNull() || value.isEmpty()) return {};
  if (value.type() == Variant::Type::Date) return Format(value.toDate(), pattern);
  // Numeric text such as "12,5" skips this branch and is formatted as a number.
  if (value.type() == Variant::Type::String && !IsNumeric(value.toString())) {
    bool ok = false;
    QDateTime d = ParseDateText(value.toString(), &ok);
    if (ok && (pattern.contains('d', Qt::CaseInsensitive) || pattern.contains('h', Qt::CaseInsensitive)))
      return Format(d, pattern);
    return value.toString();
  }
  return Format(value.toDouble(), pattern);
}

// The '/' in the fixed mask becomes the locale's date separator.
QString ShortDateText(const QDate& d) { return Format(QDateTime(d, QTime(0, 0)), "dd/mm/yyyy"); }

}  // namespace basic
