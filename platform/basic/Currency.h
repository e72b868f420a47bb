#pragma once
#include <QString>
#include <cstdint>

namespace basic {

// 64-bit fixed point with four decimals, as the Basic Currency type.
class Currency {
public:
  static constexpr int64_t Scale = 10000;
  constexpr Currency() = default;
  static Currency fromRaw(int64_t raw) { Currency c; c.raw_ = raw; return c; }
  // Rounds to four decimals, halves to even; throws overflow (6) beyond the range.
  static Currency fromDouble(double v);
  int64_t raw() const { return raw_; }
  double toDouble() const { return double(raw_) / Scale; }
  // Locale text without grouping, up to four decimals, trailing zeros dropped.
  QString toString() const;
  // Text with '.' as decimal separator (for SQL).
  QString toInvariantString() const;
  auto operator<=>(const Currency&) const = default;
  Currency operator+(Currency o) const { return fromRaw(raw_ + o.raw_); }
  Currency operator-(Currency o) const { return fromRaw(raw_ - o.raw_); }

private:
  int64_t raw_ = 0;
};

}  // namespace basic
