#pragma once
#include <QDialog>
#include <functional>

// Runs `step` once the next modal dialog is open (a modal exec() blocks the test, so the step is
// queued on the event loop and waits for the dialog to appear).
void OnNextModal(std::function<void(QDialog*)> step, int timeoutMs = 5000);
