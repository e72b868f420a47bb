#include "Registry.h"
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

IniFile& iniFile() { return get<IniFile>(); }
Utilities& utilities() { return get<Utilities>(); }
Workstation& workstation() { return get<Workstation>(); }
ReportPrinter& reportPrinter() { return get<ReportPrinter>(); }
bool ReleaseIniFile() { return release<IniFile>(); }
bool ReleaseUtilities() { return release<Utilities>(); }
bool ReleaseWorkstation() { return release<Workstation>(); }
bool ReleaseReportPrinter() { return release<ReportPrinter>(); }

}  // namespace kordo2
