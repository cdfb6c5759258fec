#include "document/calculator.h"

#include <utility>

#include "document/field.h"
#include "document/field_rules.h"
#include "engine/engine_reset.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/strings.h"

namespace kavel {
namespace {

// Not an owner: the caller holds the unique_ptr, and Retire clears this pointer.
Calculator* liveCalculator = nullptr;

// Runs to its end before any evaluation starts, so a state set while evaluating one formula is not
// reset later in the same round.
void MarkFormulasNotEvaluated(VariableList& variables) {
  for (Variable& variable : variables.entries) {
    if (variable.value.type == ValueType::Formula) {
      variable.value.Record()->state = EvalState::NotEvaluated;
    }
  }
}

InputFailure FailureOf(Field& field) {
  return {&field, TheErrorSlot().position};
}

// Which fields are shown follows from the values, and then every field shows its value.
void ShowFields(Calculator& calculator) {
  if (calculator.form == nullptr) return;
  for (const auto& field : calculator.form->fields) {
    field->FollowVisibleWhen();
    field->ShowValue();
  }
}

// A trial's results show the !!Ref of a deleted field like any error value; the calculator itself
// says which field is gone, as it reports a cycle.
void ReportOrphanRead(const VariableList& variables) {
  if (variables.orphanRead < 0) return;
  const std::u16string& name = variables.entries[static_cast<std::size_t>(variables.orphanRead)].name;
  SetErrorText(Message::NoLongerExists,
               MessageText(static_cast<int>(Message::NoLongerExists), name));
}

// The field's input into its variable, checked by its kind and then its own rules.
bool ReadChecked(Field& field) {
  field.ReadInput();
  if (!ErrorPending()) CheckInputRules(field);
  return !ErrorPending();
}

// The rules that read other fields are checked once every formula has the new inputs' results;
// a cycle found then is reported as always, with the values shown.
std::optional<InputFailure> CheckConditions(Form& form, Field* focused) {
  if (ErrorPending()) return std::nullopt;
  if (focused != nullptr) {
    CheckValidWhen(*focused);
    if (ErrorPending()) return FailureOf(*focused);
  }
  for (const auto& field : form.fields) {
    CheckValidWhen(*field);
    if (ErrorPending()) return FailureOf(*field);
  }
  return std::nullopt;
}

}  // namespace

Form::Form(Calculator& owner) : calculator(owner) {}

Form::~Form() = default;

Calculator::Calculator(Key, std::u16string_view path)
    : title(TitleFromPath(path)), path(path), variables(CurrentVariables()) {}

Calculator::~Calculator() {
  Retire();
}

Form& Calculator::EnsureForm() {
  if (form == nullptr) form = std::make_unique<Form>(*this);
  return *form;
}

// Fields first (combobox items own values), then the variables and the pools.
void Calculator::Retire() {
  // A calculator retired by CreateCalculator is still destroyed later by its holder; this test
  // keeps that destructor from resetting the engine under its successor.
  if (!live_) return;
  live_ = false;
  form.reset();
  ResetEngine(ResetKeeps::PendingError);
  liveCalculator = nullptr;
}

// An error still pending (the previous calculator's failed save) stays for its command to report.
std::unique_ptr<Calculator> CreateCalculator(std::u16string_view path) {
  if (liveCalculator != nullptr) liveCalculator->Retire();
  ResetEngine(ResetKeeps::PendingError);
  auto calculator = std::make_unique<Calculator>(Calculator::Key{}, path);
  liveCalculator = calculator.get();
  return calculator;
}

void DestroyCalculator(std::unique_ptr<Calculator>& calculator) {
  calculator.reset();
}

std::u16string TitleFromPath(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'/');
  std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  // The dot is sought only after the last slash: "/v1.2/calc" gives "calc", "/docs/a.b.ca" gives
  // "a.b", and ".ca" gives an empty title.
  const std::size_t dot = name.rfind(u'.');
  if (dot != std::u16string_view::npos) name = name.substr(0, dot);
  return std::u16string(name);
}

void SetCalculatorPath(Calculator& calculator, std::u16string_view path) {
  calculator.path = path;
  calculator.title = TitleFromPath(path);
  // With no identity stored, FileChangedOnDisk answers false until the next save or load.
  calculator.fileOnDisk.reset();
}

std::int32_t FindVariable(const VariableList& variables, std::u16string_view name) {
  return variables.entries.Find(name);
}

Field* FieldNamed(Form& form, std::u16string_view name) {
  return const_cast<Field*>(FieldNamed(std::as_const(form), name));
}

const Field* FieldNamed(const Form& form, std::u16string_view name) {
  for (const auto& field : form.fields) {
    const Variable* variable = field->BoundVariable();
    if (variable != nullptr && CompareIgnoringCase(variable->name, name) == 0) return field.get();
  }
  return nullptr;
}

FieldIndex::FieldIndex(const Form& form) {
  for (const auto& field : form.fields) {
    if (const Variable* variable = field->BoundVariable()) {
      fields_.try_emplace(FoldCase(variable->name), field.get());
    }
  }
}

Field* FieldIndex::Find(std::u16string_view name) const {
  const auto found = fields_.find(FoldCase(name));
  return found != fields_.end() ? found->second : nullptr;
}

void BindName(Field& field, std::u16string_view name) {
  VariableList& variables = field.form.calculator.variables;
  const std::int32_t found = FindVariable(variables, name);
  if (field.BoundVariable() != nullptr && (found < 0 || found == field.variableIndex)) {
    variables.entries.Rename(static_cast<std::size_t>(field.variableIndex), name);
    return;
  }
  Variable fresh{std::u16string(name), EmptyCell(), false};
  if (found >= 0 && variables.entries[found].orphaned) {
    ReleaseValue(variables.entries[found].value);
    variables.entries[found] = std::move(fresh);
    field.variableIndex = found;
  } else {
    variables.entries.push_back(std::move(fresh));
    field.variableIndex = static_cast<std::int32_t>(variables.entries.size() - 1);
  }
  field.OnBound();
}

void DeleteField(Form& form, std::size_t index) {
  if (index >= form.fields.size()) return;
  if (Variable* variable = form.fields[index]->BoundVariable()) {
    ReleaseValue(variable->value);
    variable->orphaned = true;
  }
  // Its view goes with it and may tell the window, which looks at the form: the field goes only
  // once the form is whole without it.
  const std::unique_ptr<Field> going = std::move(form.fields[index]);
  form.fields.erase(form.fields.begin() + static_cast<std::ptrdiff_t>(index));
}

void EvaluateFormulas(VariableList& variables) {
  variables.circularReference = false;
  variables.orphanRead = -1;
  MarkFormulasNotEvaluated(variables);
  for (Variable& variable : variables.entries) EnsureEvaluated(variable);
  if (variables.circularReference) SetError(Message::CircularReference);
}

void Recalculate(Calculator& calculator) {
  EvaluateFormulas(calculator.variables);
  ReportOrphanRead(calculator.variables);
  ShowFields(calculator);
}

std::optional<InputFailure> CommitInputs(Form& form, Field* focused) {
  if (ErrorPending()) return std::nullopt;
  std::optional<InputFailure> failure = CommitUnseen(form, focused);
  if (!failure) ShowFields(form.calculator);
  return failure;
}

std::optional<InputFailure> CommitUnseen(Form& form, Field* focused) {
  if (ErrorPending()) return std::nullopt;
  if (focused != nullptr && !ReadChecked(*focused)) return FailureOf(*focused);
  for (const auto& field : form.fields) {
    if (!ReadChecked(*field)) return FailureOf(*field);
  }
  EvaluateFormulas(form.calculator.variables);
  ReportOrphanRead(form.calculator.variables);
  return CheckConditions(form, focused);
}

}  // namespace kavel
