#include "Kordo2.h"
#include <QCoreApplication>
#include <memory>

namespace kordo2 {

namespace {
template <class T> std::unique_ptr<T>& slot() {
  static std::unique_ptr<T> p;
  return p;
}
template <class T> T& get() {
  auto& p = slot<T>();
  if (!p) p = std::make_unique<T>();
  return *p;
}
template <class T> bool release() {
  auto& p = slot<T>();
  if (!p) return false;
  p.reset();
  return true;
}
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
  const QString folder = utilities().FolderPath(QCoreApplication::applicationDirPath());
  return folder + "compulsa.state.ini";
}

}  // namespace kordo2
