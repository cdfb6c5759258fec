/*
 * Turns changes into undo steps that put snapshots back through OpenedCalculator. Begin comes
 * before a change and End after it; the snapshot End takes also serves as the next change's
 * before, so neighbouring changes share one copy.
 */
#include "ui/undo_steps.h"

#include <utility>

#include "ui/open_calculator.h"

namespace kavel {
namespace {

SharedSnapshot Shared(std::optional<CalculatorSnapshot> snapshot) {
  if (!snapshot) return nullptr;
  return std::make_shared<const CalculatorSnapshot>(std::move(*snapshot));
}

}  // namespace

void DesignChanges::Begin() {
  if (current_ != nullptr || unrecorded_) return;
  current_ = Shared(TakeSnapshot(calculator_));
  first_ = current_;
  unrecorded_ = current_ == nullptr;
}

void DesignChanges::End(const QString& name) {
  SharedSnapshot after = Shared(TakeSnapshot(calculator_));
  // With a snapshot missing on either side there is nothing to restore, so no step is kept, but
  // Changed() still reports the change.
  if (after == nullptr || current_ == nullptr) {
    unrecorded_ = true;
  } else if (*after != *current_) {
    changes_.push_back({name, current_, after});
  }
  current_ = std::move(after);
}

void DesignChanges::PutBackAll() {
  if (first_ != nullptr && Changed()) RestoreSnapshot(calculator_, *first_);
  changes_.clear();
  unrecorded_ = false;
}

// The base class is initialised first, so it reads change.name before change_ moves it away.
DesignStep::DesignStep(OpenedCalculator& open, DesignChange change)
    : QUndoCommand(change.name), open_(open), change_(std::move(change)) {}

void DesignStep::undo() {
  open_.PutBackDesign(*change_.before);
}

// QUndoStack::push calls redo at once; made_ absorbs that one call.
void DesignStep::redo() {
  if (std::exchange(made_, false)) return;
  open_.PutBackDesign(*change_.after);
}

InputStep::InputStep(OpenedCalculator& open, const QString& name, std::vector<FieldChange> changes)
    : QUndoCommand(name), open_(open), changes_(std::move(changes)) {}

void InputStep::undo() {
  open_.PutBackInputs(changes_, &FieldChange::before);
}

void InputStep::redo() {
  if (std::exchange(made_, false)) return;
  open_.PutBackInputs(changes_, &FieldChange::after);
}

}  // namespace kavel
