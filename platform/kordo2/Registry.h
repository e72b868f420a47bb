#pragma once
#include "IniFile.h"
#include "Utilities.h"
#include "Workstation.h"

// One instance per process of each class of the utility library, created on first use.
namespace kordo2 {

IniFile& iniFile();
Utilities& utilities();
Workstation& workstation();

// Releases one object; false when it was never created (nothing to release).
bool ReleaseIniFile();
bool ReleaseUtilities();
bool ReleaseWorkstation();

}  // namespace kordo2
