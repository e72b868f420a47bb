#pragma once
#include "BasicError.h"
#include "Currency.h"
#include "Steps.h"
#include "Variant.h"
#include <QString>
class QWidget;

namespace kordo2 {

class Utilities {
public:
  // Shows the error (label, number, description) with Abort, Retry and Ignore; answers 3, 4 or 5.
  int HandleError(const basic::BasicError& err, const QString& label) const;
  // The step rule "hand the error to HandleError" with this label.
  basic::ErrorRule HandleErrorRule(const QString& label) const;
  // The same, except that an invalid procedure call (error 5) goes on with the next step.
  basic::ErrorRule HandleErrorRuleResumingInvalidCall(const QString& label) const;

  QString ClipText(const QString& text, int maxLength) const;
  // Numeric value of a text; the locale's decimal and grouping separators are accepted, and so is
  // '.' as decimal point when the text holds no comma. Text that is no number gives 0.
  basic::Currency TextToCurrency(const QString& text) const;
  qint32 TextToLong(const QString& text) const;
  basic::Variant NullToEmpty(const basic::Variant& v) const;
  int WordCount(const QString& text) const;
  QString StripChars(const QString& text, QChar c1, QChar c2 = QChar(), QChar c3 = QChar()) const;
  QString ReplaceText(const QString& text, const QString& find, const QString& replacement) const;
  // Right-aligned and blank-padded to the width, as codes are stored; longer text is kept whole.
  // Without a width the text comes back trimmed, unpadded.
  QString PadCode(const QString& text, int width = 0) const;
  // The folder ready for a file name to be appended (ends with '/').
  QString FolderPath(const QString& path) const;

  // Widget side (defined in the kordo2 widgets library): restores the window's saved geometry
  // at load and stores it at unload.
  void DecorateForm(QWidget* form, int flag) const;
  void ReleaseForm(QWidget* form, const QString& text) const;
};

}  // namespace kordo2
