// The what-if commands of the Field menu: Goal Seek and Plot (with its sweep table), and what
// they offer to choose from. They evaluate on trials, so nothing changes until a goal seek's
// answer is accepted.
#pragma once

#include <functional>

class QWidget;

namespace kavel {

class Calculator;
class Form;

// Both commands need a what-if input and a what-if result (document/trial.h).
bool OffersWhatIf(Form* form);

// Runs the Goal Seek dialog over owner; an accepted answer becomes the input's text and then
// commit (the window's commit and save) runs.
void GoalSeekCommand(Calculator* calculator, QWidget* owner, const std::function<void()>& commit);
// Runs the Plot window over owner.
void PlotCommand(Calculator* calculator, QWidget* owner);

}  // namespace kavel
