#include "Utilities.h"
#include "MessageService.h"
#include "Text.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QRegularExpression>

namespace kordo2 {

int Utilities::HandleError(const basic::BasicError& err, const QString& label) const {
  QString text = "Se produjo un error";
  if (!label.isEmpty()) text += " en " + label;
  text += ".\r\n\r\nError N° " + QString::number(err.Number) + "\r\n" + err.Description;
  int answer = ui::MsgBox(text, ui::vbAbortRetryIgnore | ui::vbCritical, {});
  if (answer == ui::vbRetry) return basic::kReintentar;
  if (answer == ui::vbIgnore) return basic::kSeguir;
  return basic::kAbortar;
}

basic::ErrorRule Utilities::HandleErrorRule(const QString& label) const {
  return basic::ErrorRule::Handle(label, [this](const basic::BasicError& e, const QString& l) { return HandleError(e, l); });
}

basic::ErrorRule Utilities::HandleErrorRuleResumingInvalidCall(const QString& label) const {
  return basic::ErrorRule::Handle(label, [this](const basic::BasicError& e, const QString& l) {
    return e.Number == basic::ErrInvalidCall ? 5 : HandleError(e, l);
  });
}

QString Utilities::ClipText(const QString& text, int maxLength) const { return text.left(std::max(0, maxLength)); }

basic::Currency Utilities::TextToCurrency(const QString& raw) const {
  QString t = raw.trimmed();
  if (t.isEmpty()) return {};
  const QChar dec = basic::DecimalSeparator(), grp = basic::GroupSeparator();
  // A lone '.' (or ',') is read as the decimal point when the locale's one is absent, so that
  // "12.50" and "12,50" mean the same to an operator; grouping is only taken with both present.
  const bool hasDec = t.contains(dec), hasGrp = t.contains(grp);
  // A lone group separator followed by exactly three digits groups thousands ("1.500" is 1500
  // where "." groups); "12.50" and "0.125" keep it as the decimal point.
  auto agrupa = [&] {
    static const QRegularExpression re(R"(^[+-]?[1-9]\d{0,2}\D\d{3}$)");
    return grp == '.' && re.match(t).hasMatch();
  };
  if (hasDec && hasGrp) t.remove(grp);
  else if (!hasDec && hasGrp && t.count(grp) == 1 && !agrupa()) t.replace(grp, dec);
  else if (!hasDec && hasGrp) t.remove(grp);
  double v = 0;
  try {
    v = basic::CDblText(t);
  } catch (const basic::BasicError&) {
    // Leading number only, in the locale's form.
    QString lead;
    static const QRegularExpression re(QString(R"(^[+-]?\d*(\%1\d*)?)").arg(dec));
    lead = re.match(t).captured(0);
    if (lead.isEmpty() || lead == "-" || lead == "+") return {};
    try { v = basic::CDblText(lead); } catch (const basic::BasicError&) { return {}; }
  }
  return basic::Currency::fromDouble(v);
}

qint32 Utilities::TextToLong(const QString& text) const {
  return basic::CLng(TextToCurrency(text).toDouble());
}

basic::Variant Utilities::NullToEmpty(const basic::Variant& v) const {
  return v.isNull() ? basic::Variant(QString()) : v;
}

int Utilities::WordCount(const QString& text) const {
  return int(text.split(' ', Qt::SkipEmptyParts).size());
}

QString Utilities::StripChars(const QString& text, QChar c1, QChar c2, QChar c3) const {
  QString r = text;
  for (QChar c : {c1, c2, c3})
    if (!c.isNull()) r.remove(c, Qt::CaseInsensitive);
  return r;
}

QString Utilities::ReplaceText(const QString& text, const QString& find, const QString& replacement) const {
  return basic::Replace(text, find, replacement);
}

QString Utilities::PadCode(const QString& text, int width) const {
  QString t = text.trimmed();
  return width <= 0 || t.size() >= width ? t : t.rightJustified(width, ' ');
}

QString Utilities::FolderPath(const QString& path) const {
  QString p = QDir::fromNativeSeparators(path);
  // An installed tool's folder is not writable: what the tool writes goes to the user's data folder.
  QFileInfo fi(p);
  if (!fi.isDir() || !fi.isWritable()) {
    p = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/compulsa";
    QDir().mkpath(p);
  }
  if (!p.endsWith('/')) p += '/';
  return p;
}

}  // namespace kordo2
