/*
 * Picks the fields that goal seek and plotting can work on and runs their modal dialogs. Both
 * commands repeat the OffersWhatIf test, so a call without a usable form does nothing. Here only
 * an accepted goal seek writes to a field.
 */
#include "ui/what_if.h"

#include "document/calculator.h"
#include "document/field.h"
#include "document/input_field.h"
#include "document/trial.h"
#include "engine/strings.h"
#include "shell/qt_text.h"
#include "ui/goal_seek_dialog.h"
#include "ui/plot_window.h"

namespace kavel {

// The pointers are borrowed from the form, so they hold only while it keeps those fields.
std::vector<InputField*> WhatIfInputs(Form& form) {
  std::vector<InputField*> inputs;
  for (const auto& field : form.fields) {
    auto* input = dynamic_cast<InputField*>(field.get());
    if (input != nullptr && input->kind != KindFormula && input->BoundVariable() != nullptr) {
      inputs.push_back(input);
    }
  }
  return inputs;
}

std::vector<const Field*> WhatIfResults(Form& form) {
  std::vector<const Field*> results;
  for (const auto& field : form.fields) {
    if (field->Kind() == FieldKind::Computed && field->BoundVariable() != nullptr) {
      results.push_back(field.get());
    }
  }
  return results;
}

bool OffersWhatIf(Form* form) {
  return form != nullptr && !WhatIfInputs(*form).empty() && !WhatIfResults(*form).empty();
}

QString FieldName(const Field& field) {
  const Variable* variable = field.BoundVariable();
  return variable != nullptr ? ToQString(variable->name) : ToQString(field.title);
}

QString TrialFailureText(const TrialFailure& failure) {
  const QString message = ToQString(MessageText(failure.message));
  if (failure.field == nullptr) return message;
  // An untitled field bound to rate gives "(rate):" before the message; a title is used as it
  // stands, with no colon added.
  const QString label = failure.field->title.empty()
                            ? QStringLiteral("(%1):").arg(FieldName(*failure.field))
                            : ToQString(failure.field->title);
  return label + u' ' + message;
}

void GoalSeekCommand(Calculator* calculator, QWidget* owner, const std::function<void()>& commit) {
  if (calculator == nullptr || !OffersWhatIf(calculator->form.get())) return;
  GoalSeekDialog dialog(*calculator, owner);
  // Accepting is not enough: without an answer there is nothing to write, and commit does not run.
  if (dialog.exec() != QDialog::Accepted || !dialog.Answer()) return;
  // commit is handed nothing, so the new text must already be in the field when it runs.
  dialog.Answer()->input->EditText(dialog.Answer()->text);
  commit();
}

void PlotCommand(Calculator* calculator, QWidget* owner) {
  if (calculator == nullptr || !OffersWhatIf(calculator->form.get())) return;
  PlotWindow window(*calculator, owner);
  window.exec();
}

}  // namespace kavel
