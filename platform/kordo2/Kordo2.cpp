/*
 * Holds the accessors for the widget-side singletons, a reset that releases every library object,
 * and the path of the per-user state file. A path set by SetStateFilePath wins over the default
 * for as long as it is not empty.
 */
#include <QDir>
#include <QStandardPaths>
#include "Kordo2.h"
#include <QCoreApplication>
#include "Singleton.h"

namespace kordo2 {

namespace {
template <class T> T& get() { return basic::Singleton<T>::Get(); }
template <class T> bool release() { return basic::Singleton<T>::Release(); }
}  // namespace

ProgressWindow& progressWindow() { return get<ProgressWindow>(); }
FieldBinder& fieldBinder() { return get<FieldBinder>(); }
bool ReleaseProgressWindow() { return release<ProgressWindow>(); }
bool ReleaseFieldBinder() { return release<FieldBinder>(); }

void ResetAll() {
  ReleaseIniFile();
  ReleaseUtilities();
  ReleaseProgressWindow();
  ReleaseFieldBinder();
  ReleaseWorkstation();
  ReleaseReportPrinter();
}

namespace {
QString& stateOverride() {
  static QString s;
  return s;
}
}  // namespace

void SetStateFilePath(const QString& path) { stateOverride() = path; }

QString StateFilePath() {
  if (!stateOverride().isEmpty()) return stateOverride();
  // Each person's layout is their own: the user's configuration folder, not the tool's.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/compulsa";
  // The folder is created on each call so that QSettings can write the file on its first use.
  QDir().mkpath(folder);
  return folder + "/compulsa.state.ini";
}

}  // namespace kordo2
