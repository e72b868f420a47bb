#pragma once
#include <QLocale>
#include <QString>
#include <QStringList>

// Text functions of the Basic runtime. Positions are 1-based as in Basic; 0 means not found.
// Every comparison ignores letter case (the tool's Option Compare Text), Unicode-aware.
namespace basic {

// The tool's locale: Spanish (decimal comma, dd/mm/yyyy) unless changed; tests pin it.
const QLocale& Locale();
void SetLocale(const QLocale& locale);
QChar DecimalSeparator();
QChar GroupSeparator();
QChar DateSeparator();

int InStr(const QString& text, const QString& find, int start = 1);
int InStrRev(const QString& text, const QString& find);
QString Replace(const QString& text, const QString& find, const QString& with);
bool TextEq(const QString& a, const QString& b);
// Position of a name in a list of names (column headers), ignoring case and surrounding blanks,
// from position `from` on; -1 when it is not there.
int IndexOfName(const QStringList& names, const QString& name, int from = 0);
int StrComp(const QString& a, const QString& b);  // -1, 0, 1, ignoring case

// Basic Left/Mid/Right; Mid raises error 5 for start < 1, as the runtime does.
QString Left(const QString& s, int n);
QString Right(const QString& s, int n);
QString Mid(const QString& s, int start, int length = -1);
QString Space(int n);

// Val: the leading number of a text, '.' as the only decimal separator, blanks inside skipped.
double Val(const QString& text);
// IsNumeric in the tool's locale: sign, digits, grouping and decimal separator.
bool IsNumeric(const QString& text);
// Number text in the tool's locale (CDbl on text); throws 13 on text that is no number.
double CDblText(const QString& text);
// Whole number from a double, halves to even (CLng/CInt); throws 6 beyond the range.
qint64 RoundBankers(double v);
qint16 CInt(double v);
qint32 CLng(double v);
// Number as Basic's Str$/CStr: locale decimal separator, no grouping, up to 15 digits.
QString NumberText(double v);

}  // namespace basic
