// Trial: noting, setting, evaluating and putting back; what the what-if questions vary and read.
#include "document/trial.h"

#include <utility>

#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "formula/value_text.h"

namespace kavel {

// A reference is taken to each noted value, so that what the runs release stays alive.
Trial::Trial(Calculator& calculator, std::vector<InputField*> inputs)
    : calculator_(calculator),
      inputs_(std::move(inputs)),
      savedCircularReference_(calculator.variables.circularReference),
      savedError_(TheErrorSlot()) {
  // One cell is noted per input, left empty for an input without a variable, so that
  // savedInputs_[i] goes with inputs_[i] when the values are put back.
  for (const InputField* input : inputs_) {
    ValueCell& saved = savedInputs_.emplace_back();
    if (const Variable* variable = input->BoundVariable()) CopyValue(variable->value, saved);
  }
  for (const Variable& variable : calculator_.variables.entries) {
    // Only a formula's record holds a result and a state that evaluation can change; variables of
    // other types need no note here.
    if (variable.value.type != ValueType::Formula) continue;
    FormulaRecord* record = variable.value.Record();
    SavedResult& saved = savedResults_.emplace_back(SavedResult{record, EmptyCell(), record->state});
    CopyValue(record->result, saved.result);
  }
  // SetText and Evaluate tell failure by a pending error, so one left from before the trial would
  // pass for theirs.
  ClearError();
}

// In reverse, so that an input given twice ends with the value it had first.
Trial::~Trial() {
  // The records are written through the pointers noted at the start. A record whose input got
  // another value is still alive through the reference in savedInputs_, which the next loop hands
  // back.
  for (SavedResult& saved : savedResults_) {
    ReleaseValue(saved.record->result);
    // The bytes carry the noted reference over to the record, so the saved cell is not released as
    // well.
    CopyCellBytes(saved.result, saved.record->result);
    saved.record->state = saved.state;
  }
  for (std::size_t i = inputs_.size(); i-- > 0;) {
    if (Variable* variable = inputs_[i]->BoundVariable()) {
      ReleaseValue(variable->value);
      CopyCellBytes(savedInputs_[i], variable->value);
    } else {
      // With no variable to take it back, the noted reference is dropped here.
      ReleaseValue(savedInputs_[i]);
    }
  }
  calculator_.variables.circularReference = savedCircularReference_;
  TheErrorSlot() = savedError_;
}

bool Trial::SetText(std::size_t input, std::u16string_view text) {
  InputField& field = *inputs_.at(input);
  Variable* variable = field.BoundVariable();
  // An input without a variable has nothing to set and counts as success; NumberFromText then
  // finds no value and reports NumberExpected.
  if (variable == nullptr) return true;
  field.Convert(*variable, text);
  if (!ErrorPending()) return true;
  // The code and position are copied out before the slot is cleared for the next run. A later
  // success leaves failure_ as it is, so it is meaningful only after a call that failed.
  failure_ = {static_cast<Message>(TheErrorSlot().code), &field, TheErrorSlot().position};
  ClearError();
  return false;
}

std::optional<double> Trial::NumberFromText(std::size_t input, std::u16string_view text) {
  if (!SetText(input, text)) return std::nullopt;
  // SetText has already checked the index with at(), which throws when it is out of range.
  const InputField& field = *inputs_[input];
  const ValueCell* value = FieldValue(field);
  if (value != nullptr && value->IsNumeric()) return value->Double();
  failure_ = {Message::NumberExpected, &field, 0};
  return std::nullopt;
}

void Trial::SetNumber(std::size_t input, double value) {
  const InputField& field = *inputs_.at(input);
  Variable* variable = field.BoundVariable();
  if (variable == nullptr) return;
  // Released first, because SetDouble overwrites the cell; the noted copy has its own reference.
  ReleaseValue(variable->value);
  variable->value.SetDouble(field.kind == KindDateTime ? ValueType::DateTime : ValueType::Number,
                            value);
}

bool Trial::Evaluate() {
  EvaluateFormulas(calculator_.variables);
  if (!ErrorPending()) return true;
  // The error belongs to the whole evaluation, so no field is named.
  failure_ = {static_cast<Message>(TheErrorSlot().code), nullptr, TheErrorSlot().position};
  ClearError();
  return false;
}

const ValueCell* FieldValue(const Field& field) {
  const Variable* variable = field.BoundVariable();
  if (variable == nullptr) return nullptr;
  const ValueCell& value = variable->value;
  // The pointer leads into the variable or its formula record and is good only until that value is
  // replaced.
  return value.type == ValueType::Formula ? &value.Record()->result : &value;
}

std::u16string ValueDisplayText(const Field& field, ValueDisplay display) {
  if (As<ComboField>(field) != nullptr) return field.DisplayText();
  const ValueCell* value = FieldValue(field);
  return value != nullptr ? FieldValueText(field, *value, display) : std::u16string();
}

std::vector<InputField*> WhatIfInputs(Form& form) {
  std::vector<InputField*> inputs;
  for (const auto& field : form.fields) {
    InputField* input = As<InputField>(*field);
    if (input != nullptr && input->kind != KindFormula && input->BoundVariable() != nullptr) {
      inputs.push_back(input);
    }
  }
  return inputs;
}

InputField* WhatIfInputNamed(Form& form, std::u16string_view name) {
  const std::int32_t index = FindVariable(form.calculator.variables, name);
  if (index < 0) return nullptr;
  for (InputField* input : WhatIfInputs(form)) {
    // Several inputs may share one variable; the first in form order wins.
    if (input->variableIndex == index) return input;
  }
  return nullptr;
}

std::vector<const Field*> WhatIfResults(Form& form) {
  std::vector<const Field*> results;
  for (const auto& field : form.fields) {
    if (As<ComputedField>(*field) != nullptr && field->BoundVariable() != nullptr) {
      results.push_back(field.get());
    }
  }
  return results;
}

std::u16string FieldName(const Field& field) {
  const Variable* variable = field.BoundVariable();
  return variable != nullptr ? variable->name : field.title;
}

}  // namespace kavel
