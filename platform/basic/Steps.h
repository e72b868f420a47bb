#pragma once
#include "BasicError.h"
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

namespace basic {

// Thrown by a step to leave its procedure at once (Basic's Exit Sub inside a step list).
struct LeaveProcedure {};

// What an error handler answers (Basic's Abort, Retry and Ignore).
enum Respuesta : int { kAbortar = 3, kReintentar = 4, kSeguir = 5 };

// How a procedure treats a failing step.
struct ErrorRule {
  enum class Kind {
    Handle,      // ask a handler: 4 retries the step, 5 goes on with the next, anything else leaves
    SkipFailing, // every failing step is skipped
    Propagate,   // no handling of its own: the error reaches the caller
  };
  Kind kind = Kind::Propagate;
  QString label;
  std::function<int(const BasicError&, const QString& label)> handler;

  static ErrorRule Handle(QString label, std::function<int(const BasicError&, const QString&)> h) {
    return {Kind::Handle, std::move(label), std::move(h)};
  }
  static ErrorRule Skip() { return {Kind::SkipFailing, {}, {}}; }
  // "Continue with the next statement" is the same rule as skipping a failing step.
  static ErrorRule ResumeNext() { return Skip(); }
  static ErrorRule Propagate() { return {}; }
};

using Step = std::function<void()>;

// Any exception as a Basic error (foreign exceptions become error 440-like automation errors).
BasicError AsBasicError(const std::exception_ptr& e);

// Runs the steps in order under the rule. Returns true when every step ran, false when the
// procedure was left early (by the handler's answer or by a step throwing LeaveProcedure).
bool RunSteps(const ErrorRule& rule, const std::vector<Step>& steps);

// One statement under "skip it if it fails": any error it raises is dropped.
template <class F>
void SkipErrors(F&& statement) {
  try {
    statement();
  } catch (...) {
  }
}

// The last error a step raised in the current RunSteps (Err.Number / Err.Description).
const BasicError* LastStepError();

}  // namespace basic
