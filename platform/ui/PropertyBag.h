#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace ui {

// The stored properties of a control on a form, kept in a settings file beside the tool.
// Reading falls back to the values the form was designed with, then to the caller's default;
// writing a value equal to its write default removes the key, as a form file does.
class PropertyBag {
public:
  PropertyBag(QString file, QString group, QVariantMap design = {});
  QVariant ReadProperty(const QString& key, const QVariant& defaultValue = {}) const;
  void WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue = {});
  bool Stored(const QString& key) const;  // in the file itself
  QStringList StoredKeys() const;         // in the order written

private:
  QString file_, group_;
  QVariantMap design_;
};

}  // namespace ui
