/*
 * Finds a settings file by bare name in an ordered list of folders, matching the name without
 * regard to case, and reads one key from it with the inih parser. ReadValue calls Locate, which
 * walks SearchFolders; ini_parse then hands every entry to onEntry, which keeps the first one
 * whose section and key match. A folder list set for tests replaces the default list until an
 * empty list clears it.
 */
#include "IniFile.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <ini.h>
#include <optional>

namespace kordo2 {

namespace {
std::optional<QStringList>& overrideFolders() {
  static std::optional<QStringList> f;
  return f;
}

struct Lookup {
  QString section, key;
  std::optional<QString> value;
};

int onEntry(void* user, const char* section, const char* name, const char* value) {
  auto* l = static_cast<Lookup*>(user);
  // Only the first match is kept, so a key that appears twice answers with its first value.
  if (!l->value && QString::fromUtf8(section).trimmed().compare(l->section, Qt::CaseInsensitive) == 0 &&
      QString::fromUtf8(name).trimmed().compare(l->key, Qt::CaseInsensitive) == 0)
    l->value = QString::fromUtf8(value);
  // A nonzero return tells ini_parse to go on with the next entry.
  return 1;
}
}  // namespace

QStringList IniFile::SearchFolders() {
  if (overrideFolders()) return *overrideFolders();
  QStringList f;
  // applicationDirPath needs an application object; without one, only the configuration folder is
  // searched.
  if (QCoreApplication::instance()) f << QCoreApplication::applicationDirPath();
  f << QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/compulsa";
  return f;
}

void IniFile::SetSearchFolders(const QStringList& folders) {
  if (folders.isEmpty()) overrideFolders().reset();
  else overrideFolders() = folders;
}

QString IniFile::Locate(const QString& fileName) {
  if (QFileInfo(fileName).isAbsolute()) return QFileInfo::exists(fileName) ? fileName : QString();
  for (const QString& folder : SearchFolders()) {
    QDir dir(folder);
    // Folders are tried in order and the first file found wins, so the tool's folder shadows the
    // user's.
    if (!dir.exists()) continue;
    // The suite's file names come from a case-insensitive file system.
    for (const QString& entry : dir.entryList(QDir::Files))
      if (entry.compare(fileName, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  }
  return {};
}

QString IniFile::ReadValue(const QString& fileName, const QString& section, const QString& key,
                           const QString& defaultValue) const {
  const QString path = Locate(fileName);
  if (path.isEmpty()) return defaultValue;
  Lookup l{section.trimmed(), key.trimmed(), std::nullopt};
  ini_parse(QFile::encodeName(path).constData(), &onEntry, &l);
  return l.value ? *l.value : defaultValue;
}

}  // namespace kordo2
