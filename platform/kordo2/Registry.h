#pragma once
#include "IniFile.h"
#include "ReportPrinter.h"
#include "Utilities.h"
#include "Workstation.h"

// One instance per process of each class of the utility library, created on first use.
namespace kordo2 {

IniFile& iniFile();
Utilities& utilities();
Workstation& workstation();
ReportPrinter& reportPrinter();

// Releases one object; false when it was never created (nothing to release).
bool ReleaseIniFile();
bool ReleaseUtilities();
bool ReleaseWorkstation();
bool ReleaseReportPrinter();

}  // namespace kordo2
