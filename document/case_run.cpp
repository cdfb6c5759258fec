// CaseRun: noting the calculator, starting each case from it, committing unseen, putting back.
#include "document/case_run.h"

#include <algorithm>
#include <iterator>

#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "document/input_field.h"
#include "document/table_field.h"
#include "engine/strings.h"

namespace kavel {
namespace {

// A formula's cell holds a record with the last result inside it. Handing back a reference to that
// result lets RestoreValues overwrite it while the compiled formula stays in place.
ValueCell& Shown(Variable& variable) {
  ValueCell& value = variable.value;
  return value.type == ValueType::Formula ? value.Record()->result : value;
}

// Compares the payloads as stored, not what they refer to. A mismatch between equal texts costs
// only a needless copy.
bool SameCell(const ValueCell& a, const ValueCell& b) {
  return a.type == b.type && std::equal(std::begin(a.payload), std::end(a.payload), b.payload);
}

}  // namespace

CaseRun::CaseRun(Calculator& calculator)
    : calculator_(calculator),
      circularReference_(calculator.variables.circularReference),
      error_(TheErrorSlot()) {
  // error_ took its copy of the pending error in the initializer list, so the slot can be emptied
  // for the cases.
  ClearError();
  VariableEntries& variables = calculator_.variables.entries;
  values_.resize(variables.size());
  // values_[i] belongs to the variable at index i, so the variable list must not shrink or change
  // order during the run.
  for (std::size_t i = 0; i < values_.size(); ++i) CopyValue(Shown(variables[i]), values_[i]);
  for (const auto& field : calculator_.EnsureForm().fields) {
    NotedField& noted = fields_.emplace_back();
    // The form still owns the field, so no field may be removed before the destructor has run.
    noted.field = field.get();
    noted.visible = field->visible;
    VisitField(
        *field,
        [&noted](InputField& input) {
          noted.typedText = input.typedText;
          noted.pending = input.Input();
          noted.start = input.DisplayText();
        },
        [&noted](ComboField& combo) {
          // The two can differ: with item 0 committed and item 2 picked since, picked is 2 and
          // selected is 0. Cases start from 0, and the destructor puts back 2.
          noted.picked = combo.Picked();
          noted.selected = combo.selectedIndex;
        },
        [](ComputedField&) {}, [](TableField&) {});
  }
  ClearError();  // a formula too long to show as a line's text is the line's own problem
}

CaseRun::~CaseRun() {
  // Must come before the release below, since it copies out of values_.
  RestoreValues();
  for (ValueCell& value : values_) ReleaseValue(value);
  for (NotedField& noted : fields_) {
    noted.field->visible = noted.visible;
    VisitField(
        *noted.field,
        [&noted](InputField& input) {
          input.typedText = std::move(noted.typedText);
          input.EditText(noted.pending);
        },
        [&noted](ComboField& combo) {
          combo.PickItem(noted.picked);
          // PickItem sets only the pending item, so the index that a case's commit stored is put
          // back separately.
          combo.selectedIndex = noted.selected;
        },
        [](ComputedField&) {}, [](TableField&) {});
  }
  calculator_.variables.circularReference = circularReference_;
  // Comes last, so nothing the steps above leave in the slot outlasts the run.
  TheErrorSlot() = error_;
}

// A case changes the fields it types into and what the formulas give: comparing first spares
// the others their copies.
void CaseRun::Start() {
  RestoreValues();
  for (const NotedField& noted : fields_) {
    noted.field->visible = noted.visible;
    VisitField(
        *noted.field,
        [&noted](InputField& input) {
          if (input.typedText != noted.typedText) input.typedText = noted.typedText;
          // Compares with the shown text, not the pending one: input typed but not committed
          // before the run is no part of a case.
          if (input.Input() != noted.start) input.EditText(noted.start);
        },
        [&noted](ComboField& combo) { combo.PickItem(noted.selected); },
        [](ComputedField&) {}, [](TableField&) {});
  }
}

std::optional<std::u16string> CaseRun::Edit(Field& field, std::u16string_view text) {
  std::optional<std::u16string> problem;
  VisitField(
      field, [text](InputField& input) { input.EditText(text); },
      [text, &problem](ComboField& combo) {
        const int item = combo.FindItem(text);
        // Only the pending item changes here; the variable gets its value when the field's input
        // is read.
        if (item >= 0) return combo.PickItem(item);
        const Variable* variable = combo.BoundVariable();
        problem = u"no item \"" + std::u16string(text) + u"\" in " +
                  (variable != nullptr ? variable->name : combo.title);
      },
      [](ComputedField&) {},
      [&problem](TableField& table) {
        problem = FieldLabel(table) + u" is a table field, which takes no typed text";
      });
  return problem;
}

std::optional<CommitProblem> CaseRun::Commit() {
  ClearError();
  const std::optional<InputFailure> failure = CommitUnseen(*calculator_.form);
  // The error slot decides, not the returned failure, because an error can be pending without a
  // failing field.
  if (!ErrorPending()) return std::nullopt;
  CommitProblem problem{failure ? failure->field : nullptr, ErrorMessage(TheErrorSlot()),
                        !TheErrorSlot().text.empty()};
  // The message and the flag are read from the slot, so it is cleared only after problem is built.
  ClearError();
  return problem;
}

std::optional<std::u16string> EditNamed(const FieldIndex& fields, std::u16string_view name,
                                        std::u16string_view text) {
  return EditField(fields.Find(name), name, text);
}

std::optional<std::u16string> EditField(Field* field, std::u16string_view name,
                                        std::u16string_view text) {
  if (field == nullptr) return u"no field named " + std::u16string(name);
  // Edit ignores a computed field and reports nothing, so the refusal has to be made here.
  if (As<ComputedField>(*field) != nullptr) return std::u16string(name) + u" is a computed field";
  return CaseRun::Edit(*field, text);
}

void CaseRun::RestoreValues() {
  VariableEntries& variables = calculator_.variables.entries;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    ValueCell& shown = Shown(variables[i]);
    // If a case changed 2 of 50 variables, only those 2 are released and copied. The noted cells
    // keep their own values for the next case.
    if (SameCell(shown, values_[i])) continue;
    ReleaseValue(shown);
    CopyValue(values_[i], shown);
  }
}

}  // namespace kavel
