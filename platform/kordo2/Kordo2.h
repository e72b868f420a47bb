#pragma once
#include "FieldBinder.h"
#include "ProgressWindow.h"
#include "Registry.h"

// The widget-side classes of the utility library, one instance per process.
namespace kordo2 {

ProgressWindow& progressWindow();
FieldBinder& fieldBinder();
bool ReleaseProgressWindow();
bool ReleaseFieldBinder();

// Tests: every object of the library released, as in a fresh process.
void ResetAll();

// File that keeps window geometry and other per-tool state, beside the tool.
QString StateFilePath();
void SetStateFilePath(const QString& path);  // tests

}  // namespace kordo2
