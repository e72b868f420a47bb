/*
 * Accessors for the process-wide IniFile, Utilities, Workstation and ReportPrinter objects, each
 * forwarding to basic::Singleton's Get or Release for its type. ResetAll calls all four releases.
 */
#include "Registry.h"
#include "Singleton.h"

namespace kordo2 {

namespace {
template <class T> T& get() { return basic::Singleton<T>::Get(); }
template <class T> bool release() { return basic::Singleton<T>::Release(); }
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
