/*
 * Tests the kordo2 utilities: currency parsing that depends on the process-wide locale, padding
 * and stripping codes, word counts, clipping, replacing text without regard to case, null
 * handling, and the abort/retry/ignore error prompt, whose answers come from ScriptedMessages.
 */
#include "Registry.h"
#include "ScriptedMessages.h"
#include "Text.h"
#include <gtest/gtest.h>

using kordo2::utilities;

TEST(Utilities, TextToCurrencyInBothLocales) {
  // In es-AR the comma is the decimal separator; the cases fix how points are read: with a comma
  // present every point groups, "1.500" reads as 1500 while "0.125" and "1.5" keep the point as
  // decimal, text with no leading number gives 0, and a leading number followed by words keeps the
  // number.
  struct Case { QLocale loc; const char* in; double out; } cases[] = {
      {QLocale(QLocale::Spanish, QLocale::Argentina), "12,50", 12.5},
      {QLocale(QLocale::Spanish, QLocale::Argentina), "1.234,5", 1234.5},
      {QLocale(QLocale::Spanish, QLocale::Argentina), "12.50", 12.5},   // a lone point is the decimal point
      {QLocale(QLocale::Spanish, QLocale::Argentina), "1.234.567", 1234567},
      {QLocale(QLocale::Spanish, QLocale::Argentina), "1.500", 1500},     // a point before three digits groups
      {QLocale(QLocale::Spanish, QLocale::Argentina), "1.500,5", 1500.5},
      {QLocale(QLocale::Spanish, QLocale::Argentina), "0.125", 0.125},
      {QLocale(QLocale::Spanish, QLocale::Argentina), "1.5", 1.5},
      {QLocale(QLocale::Spanish, QLocale::Argentina), "", 0},
      {QLocale(QLocale::Spanish, QLocale::Argentina), "abc", 0},
      {QLocale(QLocale::Spanish, QLocale::Argentina), "8 unidades", 8},
      {QLocale(QLocale::Spanish, QLocale::Argentina), "-3,25", -3.25},
      {QLocale(QLocale::English, QLocale::UnitedStates), "12.50", 12.5},
      {QLocale(QLocale::English, QLocale::UnitedStates), "1,234.5", 1234.5},
      {QLocale(QLocale::English, QLocale::UnitedStates), "12,50", 12.5},
  };
  // The locale is process-wide, so it is saved here and restored after the loop for the tests that
  // follow.
  const QLocale saved = basic::Locale();
  for (auto& c : cases) {
    basic::SetLocale(c.loc);
    EXPECT_DOUBLE_EQ(utilities().TextToCurrency(c.in).toDouble(), c.out) << c.in << " " << c.loc.name().toStdString();
  }
  basic::SetLocale(saved);
  EXPECT_EQ(utilities().TextToLong("00000012"), 12);
  EXPECT_EQ(utilities().TextToLong("2,5"), 2);  // halves to even
}

TEST(Utilities, TextOperations) {
  auto& u = utilities();
  // PadCode trims the surrounding spaces and right-aligns the code in the given width; with no
  // width the trimmed code comes back as it is.
  EXPECT_EQ(u.PadCode("12", 4), "  12");
  EXPECT_EQ(u.PadCode(" 12 ", 4), "  12");
  EXPECT_EQ(u.PadCode("ABC", 25), QString(22, ' ') + "ABC");
  EXPECT_EQ(u.PadCode("  ABC "), "ABC");
  EXPECT_EQ(u.PadCode("123456", 4), "123456");  // never cut
  // Every occurrence of each listed character is removed, and all other characters, spaces
  // included, stay.
  EXPECT_EQ(u.StripChars("= GESTION", '='), " GESTION");
  EXPECT_EQ(u.StripChars("a-b.c", '-', '.'), "abc");
  // Runs of spaces count as a single separator, and leading or trailing spaces add no word.
  EXPECT_EQ(u.WordCount("  SELECT  *   FROM T "), 4);
  EXPECT_EQ(u.WordCount(""), 0);
  EXPECT_EQ(u.ClipText(QString(300, 'x'), 250).size(), 250);
  EXPECT_EQ(u.ReplaceText("a,b,C", ",", "."), "a.b.C");
  // Matching ignores case, so "Top" and "top" are both replaced.
  EXPECT_EQ(u.ReplaceText("Top top", "TOP", "x"), "x x");
  EXPECT_EQ(u.NullToEmpty(basic::Variant::Null()).toString(), "");
  EXPECT_EQ(u.NullToEmpty(basic::Variant(3.0)).toDouble(), 3.0);
  EXPECT_TRUE(u.FolderPath("/tmp").endsWith('/'));
}

TEST(Utilities, HandleErrorAnswersByButton) {
  ScopedMessages m;
  // One queued answer per call; the expected results 4, 5 and 3 follow the order retry, ignore,
  // abort.
  m->answer(ui::vbRetry, "Lbl").answer(ui::vbIgnore).answer(ui::vbAbort);
  basic::BasicError e(91, "Object variable not set");
  EXPECT_EQ(utilities().HandleError(e, "Lbl"), 4);
  EXPECT_EQ(utilities().HandleError(e, "Lbl"), 5);
  EXPECT_EQ(utilities().HandleError(e, "Lbl"), 3);
  // The last prompt offers abort, retry and ignore with the critical icon, and its text carries
  // both the error number and the description.
  EXPECT_EQ(m->last().style, ui::vbAbortRetryIgnore | ui::vbCritical);
  EXPECT_TRUE(m->last().text.contains("91"));
  EXPECT_TRUE(m->last().text.contains("Object variable not set"));
}
