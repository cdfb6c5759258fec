// Trial: the calculator evaluated with some inputs replaced, and everything it touched put back
// afterwards: no field, control, variable, file or pending error changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/calculator.h"
#include "document/field.h"
#include "engine/error_slot.h"

namespace kavel {

class InputField;

// Why a trial has no results: a message, the input whose check failed (none for a circular
// reference) and the position in its text.
struct TrialFailure {
  Message message{};  // none until a failure
  const Field* field = nullptr;
  std::int32_t position = 0;
};

class Trial {
 public:
  // Takes note of the inputs' values, every formula's last result and state, the circular
  // reference flag and the pending error, which the trial clears for its runs.
  Trial(Calculator& calculator, std::vector<InputField*> inputs);
  // Puts back everything noted.
  ~Trial();
  Trial(const Trial&) = delete;
  Trial& operator=(const Trial&) = delete;

  // The input's value as a commit makes it of typed text, checked by its kind. False when the
  // check fails; Failure() says why.
  bool SetText(std::size_t input, std::u16string_view text);
  // The text through the input's check, as a number; none when the check fails or the value is
  // no number ("Number expected"), and Failure() says why. The input keeps the value.
  std::optional<double> NumberFromText(std::size_t input, std::u16string_view text);
  // A number, as a date and time for a date-and-time input.
  void SetNumber(std::size_t input, double value);
  // Every formula evaluated with the inputs as set. False on a circular reference.
  bool Evaluate();

  const TrialFailure& Failure() const { return failure_; }

 private:
  struct SavedResult {
    FormulaRecord* record;
    ValueCell result;
    EvalState state;
  };

  Calculator& calculator_;
  std::vector<InputField*> inputs_;
  std::vector<ValueCell> savedInputs_;
  std::vector<SavedResult> savedResults_;
  bool savedCircularReference_;
  ErrorSlot savedError_;
  TrialFailure failure_;
};

// What the field holds after a trial (or a recalculation): a formula's last result, else its
// variable's value; none for a field without a variable.
const ValueCell* FieldValue(const Field& field);
// The text the field shows for what it holds: a combobox its selected item, any other field its
// value's display text in its format (never the text last typed into it).
std::u16string ValueDisplayText(const Field& field, ValueDisplay display = ValueDisplay::Formatted);
// What the what-if questions (Goal Seek, Plot, solve, sweep) vary: the input lines bound to a
// variable that take numbers (every kind but Formula, whose line a number would replace with a
// formula), in form order.
std::vector<InputField*> WhatIfInputs(Form& form);
// The first of them bound to a variable of this name (letter case ignored), or none.
InputField* WhatIfInputNamed(Form& form, std::u16string_view name);
// What they read unless told otherwise: the computed fields bound to a variable, in form order.
std::vector<const Field*> WhatIfResults(Form& form);
// A field as the what-if lists and tables name it: its variable's name, else its title.
std::u16string FieldName(const Field& field);

}  // namespace kavel
