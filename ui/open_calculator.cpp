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

}  // namespace

OpenedCalculator::OpenedCalculator(CalculatorWindow& window, std::u16string documentsFolder)
    : window_(window), documentsFolder_(std::move(documentsFolder)) {}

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
  SaveAfterCommit();
  return failure;
}

void OpenedCalculator::ClearField(Field& field) {
  field.ClearInput();
  field.ReadInput();
  Recalculate(*calculator_);
  SaveAfterCommit();
}

void OpenedCalculator::ClearAllFields() {
  Form* form = ShownForm();
  if (form == nullptr) return;
  for (const auto& field : form->fields) {
    field->ClearInput();
    field->ReadInput();
  }
  Recalculate(*calculator_);
  SaveAfterCommit();
}

void OpenedCalculator::CommitSelection() {
  Form* form = ShownForm();
  if (form == nullptr) return;
  for (const auto& field : form->fields) field->ReadInput();
  Recalculate(*calculator_);
  SaveAfterCommit();
}

bool OpenedCalculator::ChangeForm(const std::function<FormChanged(Form&)>& change) {
  if (IsStandardCalculator(*calculator_)) {
    SetError(Message::CannotEditStandard);
    return false;
  }
  const FormChanged changed = change(calculator_->EnsureForm());
  Layout();
  if (changed.focus != nullptr) window_.FocusField(*changed.focus);
  if (changed.unchanged) return true;
  if (changed.recalculate) Recalculate(*calculator_);
  SaveCalculator(*calculator_);
  return true;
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

// A calculator whose file could not be read is never saved over it. The results are painted
// first: writing and syncing the file takes longer than showing them.
void OpenedCalculator::SaveAfterCommit() {
  if (calculator_ == nullptr || ErrorPending()) return;
  if (QWidget* widget = window_.Widget()) {
    QCoreApplication::sendPostedEvents(widget, QEvent::UpdateRequest);
  }
  if (!KeepsChangedFile(kReloadChangedFileText)) {
    SaveIfReadWhole(*calculator_);
    return;
  }
  // The control that committed may still be handling its key or selection: the form is
  // replaced once that is done.
  QTimer::singleShot(0, &reloads_, [this] { Reload(); });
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
  window_.Reloaded();
}

// The file is the next start's.
void OpenedCalculator::Show() {
  WriteLastCalc(calculator_->path);
  Layout();
  Recalculate(*calculator_);
}

}  // namespace kavel
