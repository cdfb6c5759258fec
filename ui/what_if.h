// The what-if commands of the Field menu: Goal Seek and Plot (with its sweep table), and what
// they offer to choose from. They evaluate on trials, so nothing changes until a goal seek's
// answer is accepted.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace kavel {

class Calculator;
class Field;
class Form;
class InputField;
struct TrialFailure;

// Input lines that take a number (every kind but Formula), in form order.
std::vector<InputField*> WhatIfInputs(Form& form);
// Computed fields, in form order.
std::vector<const Field*> WhatIfResults(Form& form);
// Both commands need an input that takes a number and a computed field.
bool OffersWhatIf(Form* form);

// A field as lists name it: its variable's name, else its title.
QString FieldName(const Field& field);
// A failed input check or a circular reference, as the window's error box words it, led by the
// field's title (its name in brackets when it has none).
QString TrialFailureText(const TrialFailure& failure);

// Runs the Goal Seek dialog over owner; an accepted answer becomes the input's text and then
// commit (the window's commit and save) runs.
void GoalSeekCommand(Calculator* calculator, QWidget* owner, const std::function<void()>& commit);
// Runs the Plot window over owner.
void PlotCommand(Calculator* calculator, QWidget* owner);

}  // namespace kavel
