/*
 * Checks the Basic-style runtime helpers: text search and conversion, banker's rounding, the
 * four-decimal Currency, locale-aware Variant and date parsing, Format patterns, key codes, and
 * colour and twip conversion. Tests whose results depend on number or date text switch the
 * process-wide locale through LocaleGuard, which puts the previous locale back when it goes out of
 * scope. Most expectations are case tables walked in a loop, with the input streamed into the
 * failure message.
 */
#include "BasicError.h"
#include "Colors.h"
#include "Currency.h"
#include "Format.h"
#include "Keys.h"
#include "Text.h"
#include "Variant.h"
#include <gtest/gtest.h>

using namespace basic;

namespace {
// The member initializer runs before the body, so the current locale is saved before SetLocale
// replaces it. Nested guards restore in reverse order.
struct LocaleGuard {
  explicit LocaleGuard(QLocale l) : saved(Locale()) { SetLocale(l); }
  ~LocaleGuard() { SetLocale(saved); }
  QLocale saved;
};
const QLocale kEs(QLocale::Spanish, QLocale::Argentina);
const QLocale kEn(QLocale::English, QLocale::UnitedStates);
}  // namespace

TEST(Text, SearchAndReplaceIgnoreCase) {
  // Positions are 1-based and matching ignores case: "top " finds "TOP " at 8.
  EXPECT_EQ(InStr("Select TOP 1 * from T", "top "), 8);
  // Starting at 2 skips the first "abc" and finds "ABC" at 4.
  EXPECT_EQ(InStr("abcABC", "abc", 2), 4);
  EXPECT_EQ(InStr("abc", "x"), 0);
  EXPECT_EQ(InStr("abc", ""), 1);
  EXPECT_EQ(InStrRev("a,b,c", ","), 4);
  EXPECT_EQ(Replace("Niño NIÑO niño", "niño", "x"), "x x x");  // Unicode case folding
  EXPECT_TRUE(TextEq("ÁRBOL", "árbol"));
  EXPECT_EQ(StrComp("abc", "ABD"), -1);
  // A start of 0 throws, while a start past the end gives "".
  EXPECT_THROW(Mid("abc", 0), BasicError);
  EXPECT_EQ(Mid("abcdef", 3, 2), "cd");
  EXPECT_EQ(Mid("abc", 9), "");
}

// Val reads only the leading number with '.' as the point. A comma ends it, inner blanks are
// skipped ("1 2 3" gives 123), and a bare "e" gives 2.
TEST(Text, ValReadsTheLeadingNumberWithPointOnly) {
  struct Case { const char* in; double out; } cases[] = {
      {"12.50", 12.5}, {"12,50", 12}, {"  -3.5abc", -3.5}, {"abc", 0}, {"", 0},
      {"1 2 3", 123}, {"1e3", 1000}, {"2e", 2}, {".5", 0.5}, {"+7", 7},
  };
  for (auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.in), c.out) << c.in;
}

// The current locale supplies the separators: grouping is accepted, a second decimal separator is
// rejected, surrounding blanks are allowed, and empty text is false.
TEST(Text, IsNumericFollowsTheLocale) {
  struct Case { const QLocale* loc; const char* in; bool out; } cases[] = {
      {&kEs, "12,5", true}, {&kEs, "1.234,5", true}, {&kEs, "-3", true}, {&kEs, "abc", false},
      {&kEs, "", false}, {&kEs, "12,5,1", false}, {&kEs, " 7 ", true},
      {&kEn, "12.5", true}, {&kEn, "1,234.5", true}, {&kEn, "12.5.1", false},
  };
  for (auto& c : cases) {
    LocaleGuard g(*c.loc);
    EXPECT_EQ(IsNumeric(c.in), c.out) << c.in;
  }
}

TEST(Text, BankersRounding) {
  // Halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2, and -2.5 gives -2.
  struct Case { double in; qint64 out; } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {2.6, 3}, {-0.4, 0}};
  for (auto& c : cases) EXPECT_EQ(RoundBankers(c.in), c.out) << c.in;
  // 40000 is outside CInt's range but inside CLng's, and 40000.5 rounds to the even 40000.
  EXPECT_THROW(CInt(40000), BasicError);
  EXPECT_EQ(CLng(40000.5), 40000);
}

TEST(Currency, FourDecimalsAndLocaleText) {
  LocaleGuard g(kEs);
  EXPECT_EQ(Currency::fromDouble(12.5).toString(), "12,5");
  EXPECT_EQ(Currency::fromDouble(12.5).toInvariantString(), "12.5");
  // raw() counts ten-thousandths: -0.00005 is -0.5 units and rounds to 0, and 0.00016 is 1.6 units
  // and rounds to 2.
  EXPECT_EQ(Currency::fromDouble(-0.00005).raw(), 0);   // half to even
  EXPECT_EQ(Currency::fromDouble(0.00016).raw(), 2);
  EXPECT_EQ(Currency::fromDouble(1234567.1234).toInvariantString(), "1234567.1234");
  EXPECT_THROW(Currency::fromDouble(1e300), BasicError);
}

TEST(Variant, ConversionsFollowTheLocale) {
  {
    LocaleGuard g(kEs);
    EXPECT_EQ(Variant(12.5).toString(), "12,5");
    EXPECT_DOUBLE_EQ(Variant("12,5").toDouble(), 12.5);
    EXPECT_EQ(Variant(QDateTime(QDate(2024, 3, 7), QTime(0, 0))).toString(), "07/03/2024");
  }
  {
    LocaleGuard g(kEn);
    EXPECT_EQ(Variant(12.5).toString(), "12.5");
    EXPECT_DOUBLE_EQ(Variant("12.5").toDouble(), 12.5);
  }
  EXPECT_EQ(Variant().toString(), "");
  // An empty Variant converts to "", but Null throws on conversion.
  EXPECT_THROW(Variant::Null().toString(), BasicError);
  EXPECT_THROW(Variant("abc").toDouble(), BasicError);
  EXPECT_EQ(Variant(qint64(7)).toLong(), 7);
  EXPECT_TRUE(Variant::Null().isNull());
}

// Slashed dates read day first, and two-digit years map 24 to 2024 and 99 to 1999.
TEST(Variant, DateTextsAreDayFirst) {
  struct Case { const char* in; QDateTime out; } cases[] = {
      {"07/03/2024", QDateTime(QDate(2024, 3, 7), QTime(0, 0))},
      {"7/3/24", QDateTime(QDate(2024, 3, 7), QTime(0, 0))},
      {"31/12/99 23:59", QDateTime(QDate(1999, 12, 31), QTime(23, 59))},
      {"2024-03-07 10:11:12", QDateTime(QDate(2024, 3, 7), QTime(10, 11, 12))},
  };
  for (auto& c : cases) {
    bool ok = false;
    EXPECT_EQ(ParseDateText(c.in, &ok), c.out) << c.in;
    EXPECT_TRUE(ok);
  }
  bool ok = true;
  // 31 February is rejected by clearing ok.
  ParseDateText("31/02/2024", &ok);
  EXPECT_FALSE(ok);
}

TEST(Format, PatternsTheToolUses) {
  LocaleGuard g(kEs);
  const QDateTime dt(QDate(2024, 3, 7), QTime(9, 5));
  EXPECT_EQ(Format(12.0, "00000000"), "00000012");
  EXPECT_EQ(Format(40001.0, "00000000"), "00040001");
  // '#' drops leading digits and the decimals are rounded: 12.345 gives 12,35 under the Spanish
  // locale.
  EXPECT_EQ(Format(12.345, "########0.00"), "12,35");
  EXPECT_EQ(Format(0.0, "########0.0"), "0,0");
  EXPECT_EQ(Format(-3.25, "########0.0"), "-3,3");
  // "mm" is the month after "dd" and the minutes after "hh".
  EXPECT_EQ(Format(dt, "dd/mm/yy"), "07/03/24");
  EXPECT_EQ(Format(dt, "hh:mm"), "09:05");
  EXPECT_EQ(Format(dt, "dd/mm/yy hh:mm"), "07/03/24 09:05");
  EXPECT_EQ(Format(Variant("12"), "00000000"), "00000012");
  // This second guard overrides the Spanish one until the test ends.
  LocaleGuard en(kEn);
  EXPECT_EQ(Format(12.345, "########0.00"), "12.35");
}

TEST(Keys, QtKeysMapToBasicCodes) {
  struct Case { int qt; int code; } cases[] = {
      {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Escape, 27}, {Qt::Key_PageUp, 33},
      {Qt::Key_PageDown, 34}, {Qt::Key_Up, 38}, {Qt::Key_Down, 40}, {Qt::Key_Insert, 45},
      {Qt::Key_Delete, 46}, {Qt::Key_F5, 116}, {Qt::Key_A, 65}, {Qt::Key_7, 55}, {Qt::Key_unknown, 0},
  };
  for (auto& c : cases) EXPECT_EQ(KeyCodeFromQt(c.qt), c.code) << c.qt;
  EXPECT_EQ(ShiftFromQt(Qt::ShiftModifier | Qt::ControlModifier), 3);
}

TEST(Colors, RedIsTheLowByteAndTwipsAreInches) {
  // Red sits in the low byte, so 255 is pure red.
  EXPECT_EQ(RGB(192, 232, 232), 192 + 232 * 256 + 232 * 65536);
  EXPECT_EQ(ToQColor(255), QColor(255, 0, 0));
  EXPECT_EQ(ToQColor(16776960), QColor(0, 255, 255));  // &HFFFF00 is cyan
  // 1440 twips map to 96 pixels each way.
  EXPECT_EQ(TwipsToPixels(1440), 96);
  EXPECT_EQ(PixelsToTwips(96), 1440);
}
