/*
 * Helps arrays of QLineEdit boxes bound to table columns through dynamic properties. BindFields
 * stamps "DataTable", FieldIndex reads "DataField" and FilterKey reads "FilterKey". The key
 * helpers recognise the keys that end an entry and move the focus along the tab order.
 */
#include "FieldBinder.h"
#include "Keys.h"
#include "Text.h"
#include <QApplication>
#include <QLineEdit>
#include <QVariant>

namespace kordo2 {

void FieldBinder::BindFields(const QList<QLineEdit*>& controls, const QString& table, const QString&) {
  // The connection string carries the password: it is not kept on the widgets.
  for (QLineEdit* c : controls)
    if (c) c->setProperty("DataTable", table);
}

void FieldBinder::ClearFields(QWidget* form, const QString& controlName) {
  if (!form) return;
  // Any child whose name starts with the prefix, in any case, is cleared; findChildren searches
  // the whole form tree.
  const QString prefix = controlName + "_";
  for (QLineEdit* e : form->findChildren<QLineEdit*>())
    if (e->objectName().startsWith(prefix, Qt::CaseInsensitive)) e->clear();
}

int FieldBinder::FieldIndex(const QString& fieldName, const QList<QLineEdit*>& controls) const {
  for (int i = 0; i < controls.size(); ++i)
    if (controls[i] && basic::TextEq(controls[i]->property("DataField").toString(), fieldName)) return i;
  return -1;
}

bool FieldBinder::IsExitKey(int k) const {
  return k == basic::vbKeyReturn || k == basic::vbKeyEscape || k == basic::vbKeyTab || k == basic::vbKeyUp ||
         k == basic::vbKeyDown;
}

void FieldBinder::NextField(int keyCode) {
  QWidget* w = QApplication::focusWidget();
  if (!w) return;
  // Up, and Shift+Tab, go back.
  const bool atras = keyCode == basic::vbKeyUp ||
                     (keyCode == basic::vbKeyTab && (QApplication::keyboardModifiers() & Qt::ShiftModifier));
  // With Shift held, Tab goes back like Up; Down, Return and plain Tab go forward.
  QWidget* target = atras ? w->previousInFocusChain() : w->nextInFocusChain();
  // Skip what cannot take the focus.
  for (int guard = 0; target && target != w && guard < 200; ++guard) {
    if (target->isVisible() && target->isEnabled() && (target->focusPolicy() & Qt::TabFocus)) break;
    target = atras ? target->previousInFocusChain() : target->nextInFocusChain();
  }
  // If the chain came back to w, the focus is set on w again.
  if (target) target->setFocus(atras ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void FieldBinder::FilterKey(QWidget* control, int& keyAscii) const {
  // Codes below 32, such as Backspace (8) and Return (13), always pass unchanged.
  if (!control || keyAscii < 32) return;
  const QString mode = control->property("FilterKey").toString();
  if (basic::TextEq(mode, "numeric")) {
    QChar c(keyAscii);
    // Both '.' and the locale's separator are accepted, and '-' in any position; anything else is
    // set to 0.
    if (!(c.isDigit() || c == '-' || c == '.' || c == basic::DecimalSeparator())) keyAscii = 0;
  } else if (basic::TextEq(mode, "digits")) {
    // "digits" takes only 0 to 9, with no sign or separator.
    if (keyAscii < '0' || keyAscii > '9') keyAscii = 0;
  } else if (basic::TextEq(mode, "upper")) {
    // QChar handles letters beyond ASCII, so 'ñ' becomes 'Ñ'.
    keyAscii = QChar(keyAscii).toUpper().unicode();
  }
}

QString FieldBinder::BoundTable(const QLineEdit* control) const {
  // A null control, or one never passed to BindFields, gives an empty table name.
  return control ? control->property("DataTable").toString() : QString();
}

}  // namespace kordo2
