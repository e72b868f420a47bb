/*
 * Checks RunSteps, which runs a list of steps under an ErrorRule. Handle asks a callback what to
 * do after a failure, Skip moves past the failing step, and Propagate rethrows. Proc builds three
 * steps that share a trace and a failure countdown, so each case can see which steps ran and how
 * often.
 */
#include "Steps.h"
#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace basic;

namespace {
// A procedure of three steps whose second fails the first `failures` times it runs.
struct Proc {
  int failures;
  QStringList trace;
  std::vector<Step> steps() {
    return {[this] { trace << "a"; },
            [this] {
              trace << "b";
              // The post-decrement makes failures=1 fail once and pass on the retry.
              if (failures-- > 0) throw BasicError(13, "Type mismatch");
            },
            [this] { trace << "c"; }};
  }
};
}  // namespace

TEST(Steps, HandleErrorAnswersRetryNextOrLeave) {
  // Per the case comments, answer 4 retries, 5 goes to the next step, and 3 leaves with completed
  // false.
  struct Case { std::vector<int> answers; int failures; QString trace; bool completed; } cases[] = {
      {{4}, 1, "a b b c", true},       // retry succeeds
      {{5}, 1, "a b c", true},         // next step
      {{3}, 1, "a b", false},          // abort leaves
      {{4, 5}, 5, "a b b c", true},    // retry fails again, then next
  };
  for (auto& c : cases) {
    Proc p{c.failures, {}};
    size_t asked = 0;
    QString label;
    auto rule = ErrorRule::Handle("Lbl", [&](const BasicError& e, const QString& l) {
      EXPECT_EQ(e.Number, 13);
      label = l;
      // at() throws if the rule asks more often than there are answers.
      return c.answers.at(asked++);
    });
    EXPECT_EQ(RunSteps(rule, p.steps()), c.completed);
    EXPECT_EQ(p.trace.join(' '), c.trace);
    EXPECT_EQ(asked, c.answers.size());
    EXPECT_EQ(label, "Lbl");
  }
}

TEST(Steps, SkipFailingRunsEveryOtherStep) {
  Proc p{100, {}};
  EXPECT_TRUE(RunSteps(ErrorRule::Skip(), p.steps()));
  EXPECT_EQ(p.trace.join(' '), "a b c");
  // Skip keeps the last swallowed error for inspection.
  ASSERT_NE(LastStepError(), nullptr);
  EXPECT_EQ(LastStepError()->Number, 13);
}

TEST(Steps, PropagateAndLeave) {
  Proc p{1, {}};
  EXPECT_THROW(RunSteps(ErrorRule::Propagate(), p.steps()), BasicError);
  EXPECT_EQ(p.trace.join(' '), "a b");
  QStringList t;
  // LeaveProcedure ends the run with false even under Skip, so "y" never runs.
  EXPECT_FALSE(RunSteps(ErrorRule::Skip(), {[&] { t << "x"; throw LeaveProcedure{}; }, [&] { t << "y"; }}));
  EXPECT_EQ(t.join(' '), "x");
  // Foreign exceptions become Basic errors.
  int number = 0;
  RunSteps(ErrorRule::Handle("", [&](const BasicError& e, const QString&) { number = int(e.Number); return 5; }),
           {[] { throw std::runtime_error("boom"); }});
  // A std::exception reaches the handler as Basic error 440.
  EXPECT_EQ(number, 440);
}
