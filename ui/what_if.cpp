/*
 * Runs the two what-if dialogs modally, and opens neither unless the form offers both an input and
 * a result. Only goal seek writes back to the calculator here.
 */
#include "ui/what_if.h"

#include "document/calculator.h"
#include "document/input_field.h"
#include "document/trial.h"
#include "ui/goal_seek_dialog.h"
#include "ui/plot_window.h"

namespace kavel {

bool OffersWhatIf(Form* form) {
  return form != nullptr && !WhatIfInputs(*form).empty() && !WhatIfResults(*form).empty();
}

bool GoalSeekCommand(Calculator* calculator, QWidget* owner) {
  if (calculator == nullptr || !OffersWhatIf(calculator->form.get())) return false;
  GoalSeekDialog dialog(*calculator, owner);
  // Accepting without an answer counts as cancelling: false tells the caller there is nothing to
  // commit.
  if (dialog.exec() != QDialog::Accepted || !dialog.Answer()) return false;
  dialog.Answer()->input->EditText(dialog.Answer()->text);
  return true;
}

void PlotCommand(Calculator* calculator, QWidget* owner, PlotMemory& memory) {
  if (calculator == nullptr || !OffersWhatIf(calculator->form.get())) return;
  PlotWindow window(*calculator, owner, memory);
  window.exec();
}

}  // namespace kavel
