#pragma once
#include <QComboBox>
#include <QLineEdit>

namespace ui {

// An editable combo box gets a real key itself and hands it to its line edit by a direct call
// that no event filter sees: a filter that handles its keys watches both.
inline void WatchComboKeys(QComboBox* box, QObject* filter) {
  box->installEventFilter(filter);
  if (box->lineEdit()) box->lineEdit()->installEventFilter(filter);
}
inline bool IsComboOrItsEdit(const QObject* o, const QComboBox* box) {
  return o == box || (box->lineEdit() && o == box->lineEdit());
}

}  // namespace ui
