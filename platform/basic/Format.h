#pragma once
#include <QDateTime>
#include <QString>

namespace basic {
class Variant;

// The Format patterns the tool uses: digit masks ("00000000", "########0.00", "########0.0")
// and date masks ("dd/mm/yy", "dd/mm/yyyy", "hh:mm", "hh:mm:ss"). Numbers use the locale's
// decimal separator; '/' and ':' in a date mask are the locale's separators.
QString Format(double value, const QString& pattern);
QString Format(const QDateTime& value, const QString& pattern);
QString Format(const Variant& value, const QString& pattern);

// Today's date in the system's short date form (dd/mm/yyyy in the Spanish locale).
QString ShortDateText(const QDate& d);

}  // namespace basic
