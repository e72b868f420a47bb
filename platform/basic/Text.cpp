/*
 * Provides the Basic text runtime: the tool's locale with its cached separators, case-insensitive
 * 1-based search and slicing, and number parsing and conversion. parseLocaleNumber is shared by
 * IsNumeric and CDblText. The whole-number conversions all go through RoundBankers, and NumberText
 * writes numbers back with the same separators.
 */
#include "Text.h"
#include "BasicError.h"
#include <cmath>
#include <limits>

namespace basic {

namespace {
// The locale with its separators taken once: every price parsed asks for them.
struct Regional {
  QLocale loc{QLocale::Spanish, QLocale::Argentina};
  // Only the first character of each separator string is kept.
  QChar dec = loc.decimalPoint().at(0), grp = loc.groupSeparator().at(0);
};
Regional& locRef() {
  static Regional r;
  return r;
}
}  // namespace

const QLocale& Locale() { return locRef().loc; }
// Refreshes the cached separators together with the locale, so DecimalSeparator and GroupSeparator
// stay in step with it.
void SetLocale(const QLocale& locale) {
  Regional& r = locRef();
  r.loc = locale;
  r.dec = locale.decimalPoint().at(0);
  r.grp = locale.groupSeparator().at(0);
}
QChar DecimalSeparator() { return locRef().dec; }
QChar GroupSeparator() { return locRef().grp; }
// Takes the first non-letter character of the short date format, so "dd/MM/yy" gives '/'; a format
// with none gives '/'.
QChar DateSeparator() {
  const QString f = Locale().dateFormat(QLocale::ShortFormat);
  for (QChar c : f)
    if (!c.isLetter()) return c;
  return '/';
}

// InStr("Hola", "LA") searches from index 0, finds "la" at 2 and returns 3; a miss gives -1 + 1 =
// 0.
int InStr(const QString& text, const QString& find, int start) {
  if (start < 1) throw BasicError(ErrInvalidCall, "Invalid procedure call or argument");
  // A start just past the end is still allowed, so an empty find there returns that start.
  if (start > text.size() + 1) return 0;
  if (find.isEmpty()) return start;
  return int(text.indexOf(find, start - 1, Qt::CaseInsensitive)) + 1;
}

int InStrRev(const QString& text, const QString& find) {
  // An empty find returns the length of the text.
  if (find.isEmpty()) return int(text.size());
  return int(text.lastIndexOf(find, -1, Qt::CaseInsensitive)) + 1;
}

QString Replace(const QString& text, const QString& find, const QString& with) {
  // An empty find returns the text unchanged.
  if (find.isEmpty()) return text;
  QString r = text;
  return r.replace(find, with, Qt::CaseInsensitive);
}

bool TextEq(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

int IndexOfName(const QStringList& names, const QString& name, int from) {
  // Both the list entry and the name are trimmed, so " Precio " matches "precio"; a negative from
  // starts at 0.
  for (int i = std::max(0, from); i < names.size(); ++i)
    if (TextEq(names[i].trimmed(), name.trimmed())) return i;
  return -1;
}

int StrComp(const QString& a, const QString& b) {
  int c = a.compare(b, Qt::CaseInsensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString Left(const QString& s, int n) {
  if (n < 0) throw BasicError(ErrInvalidCall, "Invalid procedure call or argument");
  return s.left(n);
}
QString Right(const QString& s, int n) {
  if (n < 0) throw BasicError(ErrInvalidCall, "Invalid procedure call or argument");
  return s.right(n);
}
QString Mid(const QString& s, int start, int length) {
  if (start < 1 || length < -1) throw BasicError(ErrInvalidCall, "Invalid procedure call or argument");
  // A start past the end gives empty text; length -1 takes the rest of the text.
  if (start > s.size()) return {};
  return length < 0 ? s.mid(start - 1) : s.mid(start - 1, length);
}
QString Space(int n) { return QString(std::max(0, n), ' '); }

// " 1 2.5e3x" skips the leading blank and the inner one, collects "12.5", adds the exponent "e3"
// and returns 12500; the 'x' is ignored.
double Val(const QString& text) {
  QString digits;
  int i = 0;
  const int n = int(text.size());
  auto skipBlanks = [&] {
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  };
  skipBlanks();
  if (i < n && (text[i] == '-' || text[i] == '+')) { digits += text[i]; ++i; }
  bool dot = false, any = false;
  for (; i < n; ++i) {
    QChar c = text[i];
    if (c == ' ' || c == '\t') continue;
    // Only ASCII digits count, and a second '.' ends the number.
    if (c.isDigit() && c.unicode() < 128) { digits += c; any = true; }
    else if (c == '.' && !dot) { digits += c; dot = true; }
    else break;
  }
  // Text with no digit, such as "abc" or ".", gives 0.
  if (!any) return 0;
  // Exponent, only when digits follow it.
  if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    int j = i + 1;
    QString e = "e";
    if (j < n && (text[j] == '-' || text[j] == '+')) e += text[j++];
    int k = j;
    while (k < n && text[k].isDigit()) e += text[k++];
    // A bare "1e" keeps only "1", because no digit follows the 'e'.
    if (k > j) digits += e;
  }
  return digits.toDouble();
}

namespace {
// Reads a number in the tool's locale; grouping separators are accepted between digits.
bool parseLocaleNumber(const QString& raw, double* out) {
  // With a decimal comma, "1.234,5" drops the group '.', turns ',' into '.', and becomes "1234.5".
  QString t = raw.trimmed();
  if (t.isEmpty()) return false;
  const QChar dec = DecimalSeparator(), grp = GroupSeparator();
  QString norm;
  int i = 0;
  if (t[0] == '-' || t[0] == '+') { norm += t[0]; i = 1; }
  bool anyDigit = false, seenDec = false, exp = false;
  for (; i < t.size(); ++i) {
    QChar c = t[i];
    if (c.isDigit()) { norm += c; anyDigit = true; }
    else if (c == dec && !seenDec && !exp) { norm += '.'; seenDec = true; }
    else if (c == grp && !seenDec && !exp && anyDigit) continue;
    else if ((c == 'e' || c == 'E') && anyDigit && !exp) {
      norm += 'e'; exp = true;
      if (i + 1 < t.size() && (t[i + 1] == '-' || t[i + 1] == '+')) norm += t[++i];
    } else return false;
  }
  // A lone sign, or text of separators only, is not a number.
  if (!anyDigit) return false;
  bool ok = false;
  double v = norm.toDouble(&ok);
  if (ok && out) *out = v;
  return ok;
}
}  // namespace

bool IsNumeric(const QString& text) { return parseLocaleNumber(text, nullptr); }

double CDblText(const QString& text) {
  double v = 0;
  if (!parseLocaleNumber(text, &v)) throw BasicError(ErrTypeMismatch, "Type mismatch");
  return v;
}

// nearbyint under the default rounding mode sends halves to even: 2.5 gives 2 and 3.5 gives 4.
qint64 RoundBankers(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 9.2e18) throw BasicError(ErrOverflow, "Overflow");
  return static_cast<qint64>(std::nearbyint(v));
}
// 32767.5 rounds to 32768 and raises overflow.
qint16 CInt(double v) {
  qint64 r = RoundBankers(v);
  if (r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max())
    throw BasicError(ErrOverflow, "Overflow");
  return qint16(r);
}
qint32 CLng(double v) {
  qint64 r = RoundBankers(v);
  if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
    throw BasicError(ErrOverflow, "Overflow");
  return qint32(r);
}

QString NumberText(double v) {
  // Whole values under 1e15 print as integers, so 3.0 gives "3"; other values use 15 significant
  // digits, so 0.1 gives "0,1".
  if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
  QString s = QString::number(v, 'g', 15);
  return s.replace('.', DecimalSeparator());
}

}  // namespace basic
