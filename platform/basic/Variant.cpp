#include "Variant.h"
#include "BasicError.h"
#include "Format.h"
#include "Text.h"
#include <QRegularExpression>

namespace basic {

namespace {
// noreturn lets the Null cases end without a return and without falling into the next case.
[[noreturn]] void invalidNull() { throw BasicError(ErrInvalidNull, "Invalid use of Null"); }
}

QString Variant::toString() const {
  switch (type()) {
    case Type::Empty: return {};
    case Type::Null: invalidNull();
    case Type::String: return std::get<QString>(v_);
    case Type::Long: return QString::number(std::get<qint64>(v_));
    case Type::Double: return NumberText(std::get<double>(v_));
    case Type::Currency: return std::get<Currency>(v_).toString();
    case Type::Date: {
      const QDateTime& d = std::get<QDateTime>(v_);
      QString s = Format(d, "dd/mm/yyyy");
      // The time is added only when it is not midnight.
      if (d.time() != QTime(0, 0)) s += ' ' + Format(d, "hh:mm:ss");
      return s;
    }
    // Booleans use the Spanish runtime words, which toBool also reads back.
    case Type::Boolean: return std::get<bool>(v_) ? "Verdadero" : "Falso";
  }
  return {};
}

double Variant::toDouble() const {
  switch (type()) {
    case Type::Empty: return 0;
    case Type::Null: invalidNull();
    case Type::String: return CDblText(std::get<QString>(v_));
    case Type::Long: return double(std::get<qint64>(v_));
    case Type::Double: return std::get<double>(v_);
    case Type::Currency: return std::get<Currency>(v_).toDouble();
    // Whole days from the base plus the fraction of the day, so 06:00 one day after the base gives
    // 1.25.
    case Type::Date: {
      // Days since 30/12/1899, as the runtime stores dates.
      const QDateTime& d = std::get<QDateTime>(v_);
      const QDate base(1899, 12, 30);
      return double(base.daysTo(d.date())) + d.time().msecsSinceStartOfDay() / 86400000.0;
    }
    // True is -1, as in Basic.
    case Type::Boolean: return std::get<bool>(v_) ? -1 : 0;
  }
  return 0;
}

qint32 Variant::toLong() const { return CLng(toDouble()); }

Currency Variant::toCurrency() const {
  if (type() == Type::Currency) return std::get<Currency>(v_);
  // Other types go through a double, so rounding to four decimals sends halves to even.
  return Currency::fromDouble(toDouble());
}

bool Variant::toBool() const {
  if (type() == Type::Boolean) return std::get<bool>(v_);
  if (type() == Type::String) {
    const QString& s = std::get<QString>(v_);
    if (TextEq(s.trimmed(), "true") || TextEq(s.trimmed(), "verdadero")) return true;
    if (TextEq(s.trimmed(), "false") || TextEq(s.trimmed(), "falso")) return false;
  }
  return toDouble() != 0;
}

QDateTime Variant::toDate() const {
  switch (type()) {
    case Type::Date: return std::get<QDateTime>(v_);
    case Type::Null: invalidNull();
    case Type::String: {
      bool ok = false;
      QDateTime d = ParseDateText(std::get<QString>(v_), &ok);
      if (!ok) throw BasicError(ErrTypeMismatch, "Type mismatch");
      return d;
    }
    default: {
      double v = toDouble();
      QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
      // floor keeps the fraction positive: -0.25 gives days -1 and fraction 0.75, so 18:00 on the
      // day before the base.
      qint64 days = qint64(std::floor(v));
      return base.addDays(days).addMSecs(qint64(std::llround((v - days) * 86400000.0)));
    }
  }
}

// std::variant equality also compares the held alternative, so Long 1 and Double 1.0 are unequal;
// two Nulls are equal through the NullTag operator.
bool Variant::operator==(const Variant& o) const { return v_ == o.v_; }

QDateTime ParseDateText(const QString& text, bool* ok) {
  static const QRegularExpression re(
      R"(^\s*(\d{1,2})[/\-.](\d{1,2})[/\-.](\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)");
  static const QRegularExpression iso(
      R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?(?:\.\d+)?)?\s*$)");
  // ok is written only when it was given.
  auto fail = [&] { if (ok) *ok = false; return QDateTime(); };
  int d, m, y, hh = 0, mm = 0, ss = 0;
  if (auto mt = re.match(text); mt.hasMatch()) {
    d = mt.captured(1).toInt(); m = mt.captured(2).toInt(); y = mt.captured(3).toInt();
    // Two-digit years below 30 land in the 2000s and the rest in the 1900s: 29 gives 2029, 30
    // gives 1930.
    if (mt.captured(3).size() == 2) y += (y < 30 ? 2000 : 1900);  // the runtime's two-digit window
    // Seconds left out give an empty capture, which toInt reads as 0.
    if (!mt.captured(4).isEmpty()) { hh = mt.captured(4).toInt(); mm = mt.captured(5).toInt(); ss = mt.captured(6).toInt(); }
  } else if (auto mi = iso.match(text); mi.hasMatch()) {
    y = mi.captured(1).toInt(); m = mi.captured(2).toInt(); d = mi.captured(3).toInt();
    if (!mi.captured(4).isEmpty()) { hh = mi.captured(4).toInt(); mm = mi.captured(5).toInt(); ss = mi.captured(6).toInt(); }
  } else {
    return fail();
  }
  QDate date(y, m, d);
  QTime time(hh, mm, ss);
  // An impossible day such as 31/02, or an hour over 23, fails here.
  if (!date.isValid() || !time.isValid()) return fail();
  if (ok) *ok = true;
  return QDateTime(date, time);
}

}  // namespace basic
