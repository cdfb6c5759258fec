// The what-if commands of the Field menu: Goal Seek and Plot (with its sweep table), and what
// they offer to choose from. They evaluate on trials, so nothing changes until a goal seek's
// answer is accepted.
#pragma once

#include "ui/plot_window.h"

class QWidget;

namespace kavel {

class Calculator;
class Form;

// Both commands need a what-if input and a what-if result (document/trial.h).
bool OffersWhatIf(Form* form);

// Runs the Goal Seek dialog over owner. True when an answer was accepted: it is then the input's
// text, for the caller to commit.
bool GoalSeekCommand(Calculator* calculator, QWidget* owner);
// Runs the Plot window over owner, with the calculator's last choices in memory.
void PlotCommand(Calculator* calculator, QWidget* owner, PlotMemory& memory);

}  // namespace kavel
