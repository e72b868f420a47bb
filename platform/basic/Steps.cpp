/*
 * Runs a procedure's statements as a list of steps under an ErrorRule, and keeps the last error in
 * thread-local state for LastStepError. AsBasicError turns any exception into a BasicError before
 * the rule and the handler see it.
 */
#include "Steps.h"
#include <optional>

namespace basic {

namespace {
// Cleared at the start of each RunSteps, so a pointer from LastStepError is only good until the
// next RunSteps on the same thread.
thread_local std::optional<BasicError> lastError;
}

const BasicError* LastStepError() { return lastError ? &*lastError : nullptr; }

BasicError AsBasicError(const std::exception_ptr& e) {
  try {
    // Rethrowing the pointer is the only way to tell its type; error 440 covers everything that is
    // not a BasicError.
    std::rethrow_exception(e);
  } catch (const BasicError& b) {
    return b;
  } catch (const std::exception& x) {
    return BasicError(440, QString::fromUtf8(x.what()));
  } catch (...) {
    return BasicError(440, "Error desconocido");
  }
}

bool RunSteps(const ErrorRule& rule, const std::vector<Step>& steps) {
  lastError.reset();
  for (size_t i = 0; i < steps.size();) {
    try {
      steps[i]();
      ++i;
    } catch (const LeaveProcedure&) {
      // Caught before the catch-all, so leaving is never recorded as an error or passed to the
      // handler.
      return false;
    } catch (...) {
      BasicError err = AsBasicError(std::current_exception());
      lastError = err;
      switch (rule.kind) {
        // The bare throw rethrows the original exception rather than the converted one, so callers
        // see a foreign exception type unchanged.
        case ErrorRule::Kind::Propagate: throw;
        case ErrorRule::Kind::SkipFailing: ++i; break;
        case ErrorRule::Kind::Handle: {
          // A missing handler counts as 0, which leaves the procedure.
          int code = rule.handler ? rule.handler(err, rule.label) : 0;
          // Retry leaves i where it is, so the same step runs again.
          if (code == kReintentar) continue;
          if (code == kSeguir) { ++i; break; }
          return false;                   // leave
        }
      }
    }
  }
  return true;
}

}  // namespace basic
