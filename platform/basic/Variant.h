#pragma once
#include "Currency.h"
#include <QDateTime>
#include <QString>
#include <variant>

namespace basic {

// The Basic Variant: Empty, Null, text, whole number, double, Currency, date, boolean.
class Variant {
public:
  enum class Type { Empty, Null, String, Long, Double, Currency, Date, Boolean };
  struct NullTag {};

  Variant() = default;
  Variant(NullTag) : v_(NullTag{}) {}
  Variant(const QString& s) : v_(s) {}
  Variant(const char* s) : v_(QString::fromUtf8(s)) {}
  Variant(int i) : v_(qint64(i)) {}
  Variant(qint64 i) : v_(i) {}
  Variant(double d) : v_(d) {}
  Variant(basic::Currency c) : v_(c) {}
  Variant(const QDateTime& d) : v_(d) {}
  Variant(bool b) : v_(b) {}
  static Variant Null() { return Variant(NullTag{}); }

  Type type() const { return Type(v_.index()); }
  bool isEmpty() const { return type() == Type::Empty; }
  bool isNull() const { return type() == Type::Null; }
  bool isNumber() const { auto t = type(); return t == Type::Long || t == Type::Double || t == Type::Currency; }

  // CStr: Empty gives "", Null raises error 94; numbers and dates in the tool's locale,
  // booleans as "Verdadero"/"Falso" like a Spanish runtime.
  QString toString() const;
  // CDbl: text is read in the tool's locale; Empty is 0; Null raises 94; bad text raises 13.
  double toDouble() const;
  // CLng with halves to even.
  qint32 toLong() const;
  basic::Currency toCurrency() const;
  bool toBool() const;
  QDateTime toDate() const;

  const std::variant<std::monostate, NullTag, QString, qint64, double, basic::Currency, QDateTime, bool>& raw() const { return v_; }
  bool operator==(const Variant& o) const;

private:
  std::variant<std::monostate, NullTag, QString, qint64, double, basic::Currency, QDateTime, bool> v_;
};

inline bool operator==(Variant::NullTag, Variant::NullTag) { return true; }

// Reads a date text the way the tool's locale writes it (dd/mm/yyyy or dd/mm/yy, optional time).
QDateTime ParseDateText(const QString& text, bool* ok = nullptr);

}  // namespace basic
