#include "ui/open_calculator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <utility>

#include "document/calculator_commands.h"
#include "document/calculator_file.h"
#include "document/field.h"
#include "document/file_stream.h"
#include "engine/error_slot.h"
#include "engine/strings.h"
#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "shell/settings.h"
#include "shell/window.h"
#include "ui/dialog_kit.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

bool CanBeRead(std::u16string_view path) {
  return FileStream::OpenForReading(path) != nullptr;
}

QString InputStepName(const Form& form, std::span<const FieldChange> changes) {
  if (changes.size() != 1) return Text(kInputsStepText).arg(changes.size());
  return Text(kInputStepText).arg(SpokenTitle(*form.fields[changes.front().index]));
}

}  // namespace

// A design step holds the whole calculator twice; a hundred steps of a big calculator are
// enough memory.
constexpr int kHistorySteps = 100;

OpenedCalculator::OpenedCalculator(CalculatorWindow& window, std::u16string documentsFolder)
    : window_(window), documentsFolder_(std::move(documentsFolder)) {
  history_.setUndoLimit(kHistorySteps);
}

Form* OpenedCalculator::ShownForm() const {
  return calculator_ != nullptr ? calculator_->form.get() : nullptr;
}

// The document keeps the path the file was opened from.
void OpenedCalculator::OpenFirst(std::u16string_view startPath, bool startPathGiven) {
  if (!startPath.empty() && (startPathGiven || CanBeRead(startPath))) {
    OpenCalculator(calculator_, startPath);
  } else {
    OpenStandardCalculator(calculator_, documentsFolder_);
  }
  Layout();
  StartHistory();
}

void OpenedCalculator::Open(std::u16string_view path) {
  if (closed_) return;
  ReportError(window_.Widget());
  Leave();
  OpenCalculator(calculator_, path);
  Show();
}

void OpenedCalculator::OpenStandard() {
  if (closed_) return;
  ReportError(window_.Widget());
  Leave();
  OpenStandardCalculator(calculator_, documentsFolder_);
  Show();
}

void OpenedCalculator::New(std::u16string_view path) {
  Leave();
  NewCalculator(calculator_, path);
  WriteLastCalc(path);
  Layout();
  StartHistory();
}

void OpenedCalculator::CloneTo(std::u16string_view path) {
  SetCalculatorPath(*calculator_, path);
  SaveCalculator(*calculator_);
  WriteLastCalc(path);
  ShowTitle();
}

std::optional<InputFailure> OpenedCalculator::Commit(Field* focused) {
  Form* form = ShownForm();
  if (form == nullptr) return std::nullopt;
  std::optional<InputFailure> failure = CommitInputs(*form, focused);
  FinishCommit(
      [form](std::span<const FieldChange> changes) { return InputStepName(*form, changes); });
  return failure;
}

void OpenedCalculator::ClearField(Field& field) {
  field.ClearInput();
  field.ReadInput();
  Recalculate(*calculator_);
  const QString name = Text(kClearStepText).arg(SpokenTitle(field));
  FinishCommit([&name](std::span<const FieldChange>) { return name; });
}

void OpenedCalculator::ClearAllFields() {
  Form* form = ShownForm();
  if (form == nullptr) return;
  for (const auto& field : form->fields) {
    field->ClearInput();
    field->ReadInput();
  }
  Recalculate(*calculator_);
  FinishCommit([](std::span<const FieldChange>) { return Text(kClearAllStepText); });
}

void OpenedCalculator::CommitSelection() {
  Form* form = ShownForm();
  if (form == nullptr) return;
  for (const auto& field : form->fields) field->ReadInput();
  Recalculate(*calculator_);
  FinishCommit(
      [form](std::span<const FieldChange> changes) { return InputStepName(*form, changes); });
}

bool OpenedCalculator::ChangeForm(
    const std::function<const Field*(Form&, DesignChanges&)>& change) {
  if (IsStandardCalculator(*calculator_)) {
    SetError(Message::CannotEditStandard);
    return false;
  }
  DesignChanges changes(*calculator_);
  const Field* focus = change(calculator_->EnsureForm(), changes);
  Layout();
  if (focus != nullptr) window_.FocusField(*focus);
  if (!changes.Changed()) return true;
  Recalculate(*calculator_);
  SaveCalculator(*calculator_);
  for (DesignChange& made : changes.Take()) history_.push(new DesignStep(*this, std::move(made)));
  NoteCommittedInputs();
  return true;
}

// The form's controls go before the fields they show.
void OpenedCalculator::PutBackDesign(const CalculatorSnapshot& design) {
  window_.HideCalculator();
  RestoreSnapshot(*calculator_, design);
  Layout();
  Recalculate(*calculator_);
  SaveCalculator(*calculator_);
  NoteCommittedInputs();
}

void OpenedCalculator::PutBackInputs(std::span<const FieldChange> changes,
                                     FieldSnapshot FieldChange::*state) {
  Form& form = *ShownForm();
  for (const FieldChange& change : changes) {
    RestoreFieldSnapshot(*form.fields[change.index], change.*state);
    committedInputs_[change.index] = change.*state;
  }
  Recalculate(*calculator_);
  if (ErrorPending()) return;
  PaintResults();
  SaveAfterCommit();
}

void OpenedCalculator::Layout() {
  window_.HideCalculator();
  if (calculator_ == nullptr) return;
  calculator_->EnsureForm();
  ShowTitle();
  window_.ShowCalculator(*calculator_);
}

void OpenedCalculator::Leave() {
  const bool keep = KeepsChangedFile(kKeepChangedFileText);
  window_.HideCalculator();
  if (keep) DestroyCalculator(calculator_);
}

void OpenedCalculator::SaveOnExit() {
  if (calculator_ != nullptr && !KeepsChangedFile(kKeepChangedFileText)) {
    SaveIfReadWhole(*calculator_);
  }
}

void OpenedCalculator::ShowTitle() {
  window_.ShowTitle(calculator_->title);
  WriteAppWndText(calculator_->title);
}

// The results are painted first: noting the inputs and writing and syncing the file take longer
// than showing them.
void OpenedCalculator::FinishCommit(const StepName& name) {
  if (calculator_ == nullptr || ErrorPending()) return;
  PaintResults();
  if (std::vector<FieldChange> changes = InputsChangedSinceNoted(); !changes.empty()) {
    const QString text = name(changes);
    history_.push(new InputStep(*this, text, std::move(changes)));
  }
  SaveAfterCommit();
}

void OpenedCalculator::PaintResults() {
  if (QWidget* widget = window_.Widget()) {
    QCoreApplication::sendPostedEvents(widget, QEvent::UpdateRequest);
  }
}

// A calculator whose file could not be read is never saved over it.
void OpenedCalculator::SaveAfterCommit() {
  if (!KeepsChangedFile(kReloadChangedFileText)) {
    SaveIfReadWhole(*calculator_);
    return;
  }
  // The control that committed may still be handling its key or selection: the form is
  // replaced once that is done.
  QTimer::singleShot(0, &reloads_, [this] { Reload(); });
}

// Only fields that take input change in a commit.
void OpenedCalculator::NoteCommittedInputs() {
  committedInputs_.clear();
  const Form* form = ShownForm();
  if (form == nullptr) return;
  committedInputs_.reserve(form->fields.size());
  for (const auto& field : form->fields) {
    committedInputs_.push_back(field->IsClearable() ? TakeFieldSnapshot(*field) : std::nullopt);
  }
}

std::vector<FieldChange> OpenedCalculator::InputsChangedSinceNoted() {
  std::vector<FieldChange> changes;
  const auto& fields = calculator_->EnsureForm().fields;
  for (std::size_t i = 0; i < fields.size() && i < committedInputs_.size(); ++i) {
    std::optional<FieldSnapshot>& noted = committedInputs_[i];
    if (!noted) continue;
    std::optional<FieldSnapshot> now = TakeFieldSnapshot(*fields[i]);
    if (!now || *now == *noted) continue;
    FieldChange change{i, std::move(*noted), *now};
    noted = std::move(now);
    changes.push_back(std::move(change));
  }
  return changes;
}

void OpenedCalculator::StartHistory() {
  history_.clear();
  NoteCommittedInputs();
}

// Asks, as editors do, when another program changed the file since it was loaded or saved here:
// true when the user keeps that file rather than saving the calculator over it. A calculator that
// is never saved over its file has nothing to ask.
bool OpenedCalculator::KeepsChangedFile(int question) {
  if (calculator_ == nullptr || calculator_->readIncompletely || !FileChangedOnDisk(*calculator_)) {
    return false;
  }
  const QString text = Text(question).arg(ToQString(calculator_->path));
  return Prompts().AskYesNo(window_.Widget(), text, ToQString(StringResource(kApplicationNameId)));
}

// The file as the other program left it, in place of the calculator shown, which is not saved.
void OpenedCalculator::Reload() {
  if (closed_ || calculator_ == nullptr) return;
  const std::u16string path = calculator_->path;
  window_.HideCalculator();
  DestroyCalculator(calculator_);
  OpenCalculator(calculator_, path);
  Layout();
  Recalculate(*calculator_);
  StartHistory();
  window_.Reloaded();
}

// The file is the next start's.
void OpenedCalculator::Show() {
  WriteLastCalc(calculator_->path);
  Layout();
  Recalculate(*calculator_);
  StartHistory();
}

}  // namespace kavel
