/*
 * Each call opens the INI file afresh with QSettings under the control's group, and nothing is
 * cached, so a change to the file is seen on the next read.
 */
#include "PropertyBag.h"
#include <QSettings>

namespace ui {

PropertyBag::PropertyBag(QString file, QString group, QVariantMap design)
    : file_(std::move(file)), group_(std::move(group)), design_(std::move(design)) {}

QVariant PropertyBag::ReadProperty(const QString& key, const QVariant& def) const {
  QSettings s(file_, QSettings::IniFormat);
  s.beginGroup(group_);
  // The order is: the file first, then the design values, then the caller's default.
  if (s.contains(key)) return s.value(key);
  if (design_.contains(key)) return design_.value(key);
  return def;
}

void PropertyBag::WriteProperty(const QString& key, const QVariant& value, const QVariant& def) {
  QSettings s(file_, QSettings::IniFormat);
  s.beginGroup(group_);
  // The value and default are compared as strings, so the value 0 with the default "0" removes the
  // key; with no default the value is always written.
  if (def.isValid() && value.toString() == def.toString()) s.remove(key);
  else s.setValue(key, value);
}

bool PropertyBag::Stored(const QString& key) const {
  QSettings s(file_, QSettings::IniFormat);
  s.beginGroup(group_);
  return s.contains(key);
}

QStringList PropertyBag::StoredKeys() const {
  QSettings s(file_, QSettings::IniFormat);
  s.beginGroup(group_);
  return s.childKeys();
}

}  // namespace ui
