// SeekGoal: the goal as a function of the input, evaluated on a trial and given to FindRoot.
#include "document/goal_seek.h"

#include <algorithm>
#include <cmath>

#include "document/field.h"
#include "document/input_field.h"
#include "formula/value_text.h"
#include "statistics/root_finding.h"

namespace kavel {
namespace {

// A goal this close to the target counts as met: what is left when a smooth goal's root is found
// to the last bits, far below a jump.
constexpr double kMetRelative = 1e-10;

// Reads a bound's text as a value for the trial's input 0, the one being sought. When the text is
// rejected, the outcome and the trial's failure are already in the result, so the callers only
// have to return.
std::optional<double> Bound(Trial& trial, const std::u16string& text, GoalSeekResult& result) {
  const std::optional<double> bound = trial.NumberFromText(0, text);
  if (bound) return bound;
  result.outcome = GoalSeekOutcome::InputRejected;
  result.failure = trial.Failure();
  return std::nullopt;
}

bool FindRange(Trial& trial, const GoalSeek& seek, RootSearch& search, GoalSeekResult& result) {
  if (seek.low) {
    const auto low = Bound(trial, *seek.low, result);
    if (!low) return false;
    search.lowest = *low;
  }
  if (seek.high) {
    const auto high = Bound(trial, *seek.high, result);
    if (!high) return false;
    search.highest = *high;
  }
  // Bounds may come in either order: low 10 with high 2 searches from 2 to 10. A bound not given
  // keeps RootSearch's default and takes part in the swap too.
  if (search.lowest > search.highest) std::swap(search.lowest, search.highest);
  return true;
}

}  // namespace

GoalSeekResult SeekGoal(Calculator& calculator, const GoalSeek& seek) {
  GoalSeekResult result;
  const ValueCell* current = FieldValue(*seek.by);
  RootSearch search;
  search.start = current != nullptr && current->IsNumeric() ? current->Double() : 0;
  Trial trial(calculator, {seek.by});
  if (!FindRange(trial, seek, search, result)) return result;

  // Why the goal had no number at the last input tried.
  GoalSeekOutcome trouble = GoalSeekOutcome::NotANumber;
  // The function whose root is wanted: with a target of 100, a goal of 130 gives 30 and a goal of
  // 100 gives 0. Where the goal has no number it gives none and leaves the reason in trouble,
  // along with the goal's text in the result unless the evaluation itself failed.
  const auto goalMinusTarget = [&](double x) -> std::optional<double> {
    trial.SetNumber(0, x);
    if (!trial.Evaluate()) {
      trouble = GoalSeekOutcome::InputRejected;
      return std::nullopt;
    }
    const ValueCell* value = FieldValue(*seek.goal);
    if (value != nullptr && value->IsNumeric()) return value->Double() - seek.target;
    const bool error = value != nullptr && value->type == ValueType::Error;
    trouble = error ? GoalSeekOutcome::ErrorValue : GoalSeekOutcome::NotANumber;
    result.goalText = value != nullptr ? FieldValueText(*seek.goal, *value) : std::u16string();
    return std::nullopt;
  };
  const RootResult root = FindRoot(goalMinusTarget, search);
  result.input = root.x;
  result.low = root.low;
  result.high = root.high;
  result.evaluations = root.evaluations;
  switch (root.outcome) {
    case RootOutcome::Found: {
      // The tolerance grows with the target but never drops below 1e-10: a target of 250,000
      // accepts a miss of 0.000025, a target of 0 a miss of 1e-10. A larger remainder at the point
      // found is reported as a jump.
      const bool met = std::fabs(root.fx) <= kMetRelative * std::max(1.0, std::fabs(seek.target));
      result.outcome = met ? GoalSeekOutcome::Found : GoalSeekOutcome::Jump;
      break;
    }
    case RootOutcome::NoSignChange: result.outcome = GoalSeekOutcome::NoSignChange; break;
    case RootOutcome::Undefined:
      goalMinusTarget(root.x);  // again, for why: an earlier point may have failed otherwise
      result.outcome = trouble;
      if (trouble == GoalSeekOutcome::InputRejected) result.failure = trial.Failure();
      break;
  }
  if (result.outcome == GoalSeekOutcome::Found || result.outcome == GoalSeekOutcome::Jump) {
    // The last point tried need not be root.x, so the goal is evaluated there once more before its
    // text is taken. The evaluation count was copied before this call and does not include it.
    goalMinusTarget(root.x);
    result.goalText = FieldValueText(*seek.goal, *FieldValue(*seek.goal));
  }
  return result;
}

std::u16string GoalSeekProblem(const GoalSeekResult& result, std::u16string_view goal,
                               double target, std::u16string_view by) {
  const std::u16string goalName(goal);
  // For an input called Rate and a value of 5 this reads " at Rate=5". The sign change message
  // leaves it out, because it speaks of the whole range searched.
  const std::u16string at = u" at " + std::u16string(by) + u"=" + FormatNumber(result.input);
  switch (result.outcome) {
    case GoalSeekOutcome::Found:
    case GoalSeekOutcome::InputRejected: return {};
    case GoalSeekOutcome::Jump:
      return goalName + u" never equals " + FormatNumber(target) + u": it jumps past it" + at +
             u" (where it is " + result.goalText + u")";
    case GoalSeekOutcome::NoSignChange:
      return u"no sign change found: " + goalName + u" does not cross " + FormatNumber(target) +
             u" for " + std::u16string(by) + u" between " + FormatNumber(result.low) + u" and " +
             FormatNumber(result.high);
    case GoalSeekOutcome::ErrorValue:
      return goalName + u" is the error value " + result.goalText + at;
    case GoalSeekOutcome::NotANumber:
      return goalName + u" is not a number" + at + u" (it is \"" + result.goalText + u"\")";
  }
  return {};
}

}  // namespace kavel
