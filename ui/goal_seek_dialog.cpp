/*
 * Lets the user pick a result field, a target value and an input to change, with optional bounds,
 * and searches for the input that gives the target. Seek drops the previous answer, gathers the
 * choices, runs SeekGoal and passes the outcome to Show. The accept button is enabled only while a
 * found answer stands, and changing a choice or text withdraws it through Forget.
 */
#include "ui/goal_seek_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "document/goal_seek.h"
#include "document/input_field.h"
#include "document/trial.h"
#include "engine/error_slot.h"
#include "engine/strings.h"
#include "formula/value_text.h"
#include "shell/qt_text.h"
#include "shell/resources.h"
#include "ui/dialog_kit.h"
#include "ui/error_details.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

constexpr int kOutcomeColumns = 60;  // characters in a line of the outcome

// Items keep the order of the fields, since Seek uses the combo box's index to look up the field
// in the same vector; sorting or filtering here would pick the wrong one.
QComboBox* FieldList(const auto& fields) {
  auto* list = new QComboBox;
  for (const Field* field : fields) list->addItem(ToQString(FieldName(*field)));
  return list;
}

// Empty text is no bound.
std::optional<std::u16string> Bound(const QLineEdit& edit) {
  // Blanks alone count as empty; other text goes on untrimmed and unparsed.
  if (edit.text().trimmed().isEmpty()) return std::nullopt;
  return ToU16String(edit.text());
}

}  // namespace

GoalSeekDialog::GoalSeekDialog(Calculator& calculator, QWidget* owner)
    : QDialog(owner),
      calculator_(calculator),
      results_(WhatIfResults(*calculator.form)),
      inputs_(WhatIfInputs(*calculator.form)) {
  setWindowTitle(Text(kGoalSeekTitleText));
  goal_ = FieldList(results_);
  target_ = new QLineEdit;
  by_ = FieldList(inputs_);
  low_ = new QLineEdit;
  high_ = new QLineEdit;
  outcome_ = new QLabel;
  outcome_->setWordWrap(true);
  outcome_->setMinimumWidth(outcome_->fontMetrics().averageCharWidth() * kOutcomeColumns);
  outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* form = new QFormLayout;
  form->addRow(BuddyLabel(kSetFieldLabelText, goal_), goal_);
  form->addRow(BuddyLabel(kToValueLabelText, target_), target_);
  form->addRow(BuddyLabel(kByChangingLabelText, by_), by_);
  form->addRow(BuddyLabel(kLowestLabelText, low_), low_);
  form->addRow(BuddyLabel(kHighestLabelText, high_), high_);

  auto* buttons = new QDialogButtonBox;
  // With ActionRole a click emits neither accepted nor rejected, so the dialog stays open and
  // needs its own connection.
  seek_ = buttons->addButton(Text(kSeekButtonText), QDialogButtonBox::ActionRole);
  accept_ = buttons->addButton(Text(kAcceptButtonText), QDialogButtonBox::AcceptRole);
  buttons->addButton(Text(kCancelButtonText), QDialogButtonBox::RejectRole);
  seek_->setDefault(true);
  accept_->setEnabled(false);
  connect(seek_, &QPushButton::clicked, this, [this] { Seek(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // An answer belongs to what was chosen when it was found.
  connect(goal_, &QComboBox::currentIndexChanged, this, [this] { Forget(); });
  connect(by_, &QComboBox::currentIndexChanged, this, [this] { Forget(); });
  for (QLineEdit* edit : {target_, low_, high_}) {
    connect(edit, &QLineEdit::textEdited, this, [this] { Forget(); });
  }

  // The widgets made above have no parent until this layout, installed on the dialog, makes them
  // its children.
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(outcome_);
  column->addWidget(buttons);
}

void GoalSeekDialog::Seek() {
  Forget();
  GoalSeek seek;
  seek.goal = results_.at(static_cast<std::size_t>(goal_->currentIndex()));
  // The target is read in terms of the goal field, so the goal must be set first.
  const std::optional<double> target = NumberAsShown(*seek.goal, ToU16String(target_->text()));
  if (!target) {
    // The outcome label has no buddy and would show the mnemonic's "&" as a character.
    return Show(Text(kToValueLabelText).remove(u'&') + u' ' +
                    ToQString(MessageText(Message::NumberExpected)),
                false);
  }
  seek.target = *target;
  seek.by = inputs_.at(static_cast<std::size_t>(by_->currentIndex()));
  seek.low = Bound(*low_);
  seek.high = Bound(*high_);
  const GoalSeekResult result = SeekGoal(calculator_, seek);
  const std::u16string goalName = FieldName(*seek.goal);
  const std::u16string byName = FieldName(*seek.by);
  switch (result.outcome) {
    case GoalSeekOutcome::Found: {
      // The search yields a bare number; the cell's kind decides whether it is written as a date
      // or a number.
      const ValueCell value =
          seek.by->kind == KindDateTime ? DateTimeCell(result.input) : NumberCell(result.input);
      answer_ = Found{seek.by, seek.by->EditableText(value).text};
      // One arg call with four texts substitutes in a single pass, so a "%2" inside a field's name
      // stays as it is.
      return Show(Text(kGoalSeekFoundText)
                      .arg(ToQString(byName), ToQString(FieldValueText(*seek.by, value)),
                           ToQString(goalName), ToQString(result.goalText)),
                  true);
    }
    case GoalSeekOutcome::InputRejected:
      return Show(TrialFailureText(result.failure), false);
    default:
      return Show(ToQString(GoalSeekProblem(result, goalName, seek.target, byName)), false);
  }
}

// Enter searches again after this; the old outcome text stays until the next Show.
void GoalSeekDialog::Forget() {
  answer_.reset();
  accept_->setEnabled(false);
  seek_->setDefault(true);
}

// The dialog grows to the lines the outcome needs.
void GoalSeekDialog::Show(const QString& text, bool found) {
  outcome_->setText(text);
  // The layout must take in the new text before heightForWidth is asked. The dialog never shrinks:
  // at height 300, a need of 340 gives 340, a need of 260 leaves 300.
  layout()->activate();
  resize(width(), std::max(height(), heightForWidth(width())));
  accept_->setEnabled(found);
  if (found) accept_->setDefault(true);
}

}  // namespace kavel
