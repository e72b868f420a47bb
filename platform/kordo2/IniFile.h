#pragma once
#include <QString>
#include <QStringList>

namespace kordo2 {

// The suite's settings file. Sections and keys are matched without regard to letter case.
class IniFile {
public:
  // Key's value in Section of the settings file named by bare name; Default when absent.
  QString ReadValue(const QString& fileName, const QString& section, const QString& key,
                    const QString& defaultValue) const;
  // Where a bare file name is looked for: the tool's folder, then the user's configuration folder.
  static QStringList SearchFolders();
  static void SetSearchFolders(const QStringList& folders);  // tests
  static QString Locate(const QString& fileName);
};

}  // namespace kordo2
