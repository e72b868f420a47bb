#pragma once
#include <QList>
#include <QString>
class QLineEdit;
class QWidget;

namespace kordo2 {

// Ties an array of text boxes to table columns through each box's "DataField" property.
class FieldBinder {
public:
  void BindFields(const QList<QLineEdit*>& controls, const QString& table, const QString& connectionString);
  // Empties the boxes of the named control array ("txtfields" finds txtFields_0, txtFields_1, ...).
  void ClearFields(QWidget* form, const QString& controlName);
  // Index of the box bound to the field name, letter case ignored; -1 when none is.
  int FieldIndex(const QString& fieldName, const QList<QLineEdit*>& controls) const;
  // Keys that end an entry: Enter, Esc, Tab, Up and Down.
  bool IsExitKey(int keyCode) const;
  // Moves the focus to the next field (Up: the previous one).
  void NextField(int keyCode);
  // A box whose "FilterKey" property is "numeric" takes digits, separators, sign and Backspace;
  // "upper" turns letters to capitals. Other boxes take every character.
  void FilterKey(QWidget* control, int& keyAscii) const;
  QString BoundTable(const QLineEdit* control) const;
};

}  // namespace kordo2
