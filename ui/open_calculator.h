// The calculator the main window shows, through its life: opened at start, replaced by another
// file, a new calculator or the built-in one, continued under another name, saved after every
// commit and on leaving, with the history of its changes to undo and redo. It holds no widgets:
// it tells the window that shows it what to show.
#pragma once

#include <QObject>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/calculator.h"
#include "document/snapshot.h"
#include "ui/undo_steps.h"

class QWidget;

namespace kavel {

// What the open calculator asks of the window that shows it.
class CalculatorWindow {
 public:
  virtual ~CalculatorWindow() = default;

  virtual void ShowTitle(std::u16string_view title) = 0;
  // Controls for the calculator's form, which exists, at the form's top.
  virtual void ShowCalculator(Calculator& calculator) = 0;
  // The form's controls go: the calculator is about to be replaced or laid out again.
  virtual void HideCalculator() = 0;
  virtual void FocusField(const Field& field) = 0;
  // A reload of the file another program changed is over; it ran outside any command.
  virtual void Reloaded() = 0;
  // The widget questions are asked over and whose pending paints are done before a save; none
  // when there is no window.
  virtual QWidget* Widget() const = 0;
};

class OpenedCalculator {
 public:
  OpenedCalculator(CalculatorWindow& window, std::u16string documentsFolder);

  // The open calculator, or none before the start and after leaving unsaved.
  Calculator* Current() const { return calculator_.get(); }
  Form* ShownForm() const;
  // The window's widget, over which the commands ask their questions.
  QWidget* PromptOwner() const { return window_.Widget(); }

  // The calculator of the start path when its file can be read (or when the user named it: then
  // its error is pending), else the built-in one, which is saved at once; laid out.
  void OpenFirst(std::u16string_view startPath, bool startPathGiven);
  // The calculator in the file in place of the open one, which is saved first unless another
  // program changed its file and the user keeps that; an earlier error is shown first so that it
  // does not hide this one's. Laid out and recalculated; the file is the next start's.
  void Open(std::u16string_view path);
  // The built-in calculator in place of the open one, as Open does.
  void OpenStandard();
  // An empty calculator saved at once under the path, in place of the open one; laid out.
  void New(std::u16string_view path);
  // The open calculator, values and all, saved under the path and continued there.
  void CloneTo(std::u16string_view path);

  // Commits every field's pending input, the focused field's first, and saves: the field that
  // failed and where, or nothing. Each good commit that changed a field is a step of the history.
  std::optional<InputFailure> Commit(Field* focused);
  // Clear the input of the field or of every field, recalculate and save.
  void ClearField(Field& field);
  void ClearAllFields();
  // A combobox's new selection: every field's input read, errors included, recalculated and
  // saved; an error waits for the next command.
  void CommitSelection();

  // Refused on the built-in calculator (error 60, false). Otherwise change (a dialog) runs on the
  // form, noting its changes as it makes them; then the form is laid out again and the field of
  // its answer focused; when something changed, the values are recalculated, the calculator
  // saved and each change becomes a step of the history.
  bool ChangeForm(const std::function<const Field*(Form&, DesignChanges&)>& change);

  // Undo and redo: one step per change of the design and per commit, from the calculator's
  // opening on; another calculator starts a new history.
  QUndoStack& History() { return history_; }
  // What the steps do: the design or the fields put back as the snapshot has them, then, as
  // after the change or the commit, laid out (a design), recalculated and saved.
  void PutBackDesign(const CalculatorSnapshot& design);
  void PutBackInputs(std::span<const FieldChange> changes, FieldSnapshot FieldChange::*state);

  // Lays the calculator out again, or only hides the old controls when there is none.
  void Layout();
  // The controls go before another calculator takes the open one's place. When another program
  // changed the open calculator's file and the user keeps that file, the calculator goes too,
  // unsaved, so that the replacement does not save it over the file.
  void Leave();
  // Saved, unless the user keeps a file another program changed; a failed save is pending.
  void SaveOnExit();
  // The window is going: nothing is opened or reloaded any more.
  void Close() { closed_ = true; }
  bool Closed() const { return closed_; }
  // The window's text and the stored AppWndText.
  void ShowTitle();

 private:
  // The name of a commit's step, from the fields it changed.
  using StepName = std::function<QString(std::span<const FieldChange>)>;

  // A good commit (no error pending) is painted first, becomes a step named so when it changed a
  // field, and is saved; a failed one changed nothing worth keeping.
  void FinishCommit(const StepName& name);
  void PaintResults();
  // Committed input is on disk at once, so a crash cannot take it. When another program changed
  // the file and the user takes that file, it replaces the calculator shown, once the current
  // event is over.
  void SaveAfterCommit();
  // The fields' input as last committed, which the next commit's step starts from.
  void NoteCommittedInputs();
  std::vector<FieldChange> InputsChangedSinceNoted();
  // Another calculator: a new history.
  void StartHistory();
  bool KeepsChangedFile(int question);
  void Reload();
  void Show();

  CalculatorWindow& window_;
  std::u16string documentsFolder_;
  std::unique_ptr<Calculator> calculator_;
  bool closed_ = false;
  QObject reloads_;  // the context of a reload waiting for the current event to end
  QUndoStack history_;
  std::vector<std::optional<FieldSnapshot>> committedInputs_;  // by form index; none: no input
};

}  // namespace kavel
