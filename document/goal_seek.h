// GoalSeek: the value of a number input that makes a field equal a target, found on a trial.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/trial.h"

namespace kavel {

enum class GoalSeekOutcome {
  Found,          // the goal equals the target at input (within a relative 1e-10)
  Jump,           // the goal jumps across the target at input and never equals it
  NoSignChange,   // no input between low and high brings the goal across the target
  ErrorValue,     // the goal is an error value at input (goalText shows it)
  NotANumber,     // the goal is not a number at input (goalText shows it)
  InputRejected,  // a bound is no number for the input, or the calculator has a circular reference
};

struct GoalSeek {
  const Field* goal = nullptr;
  double target = 0;
  InputField* by = nullptr;
  // Typed text, checked as a commit checks it; the search never leaves the range.
  std::optional<std::u16string> low;
  std::optional<std::u16string> high;
};

struct GoalSeekResult {
  GoalSeekOutcome outcome = GoalSeekOutcome::NoSignChange;
  double input = 0;
  std::u16string goalText;  // the goal's display text at input
  double low = 0;           // the range searched
  double high = 0;
  int evaluations = 0;
  TrialFailure failure;
};

// Starts from the input's current value (0 when it holds no number) and changes nothing.
GoalSeekResult SeekGoal(Calculator& calculator, const GoalSeek& seek);

// Why the search found no value, in the words of solve and the Goal Seek dialog, with the goal
// and the input called by the names given; empty when it found one and when the input rejected
// a bound (that is reported as a commit's failure is).
std::u16string GoalSeekProblem(const GoalSeekResult& result, std::u16string_view goal,
                               double target, std::u16string_view by);

}  // namespace kavel
