/*
 * Keeps one process-wide dialog factory; creating a dialog gives null until a factory is set.
 */
#include "AccessDialog.h"

namespace {
AccessDialogFactory& factory() {
  static AccessDialogFactory f;
  return f;
}
}  // namespace

void SetAccessDialogFactory(AccessDialogFactory f) { factory() = std::move(f); }
std::unique_ptr<AccessDialog> CreateAccessDialog() { return factory() ? factory()() : nullptr; }
