#include "ui/main_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "document/field.h"
#include "engine/engine_reset.h"
#include "engine/error_slot.h"
#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "shell/settings.h"
#include "ui/dialog_kit.h"
#include "ui/edit_calculator_dialog.h"
#include "ui/error_details.h"
#include "ui/field_editors.h"
#include "ui/file_commands.h"
#include "ui/form_colours.h"
#include "ui/help_window.h"
#include "ui/insert_dialogs.h"
#include "ui/options_about.h"
#include "ui/publish_command.h"
#include "ui/read_error_notice.h"
#include "ui/ui_texts.h"
#include "ui/what_if.h"

namespace kavel {
namespace {

// A handheld-shaped first size: the form's lengths were made for a narrow screen. The least
// size still shows a label column beside the narrowest control and a few fields.
constexpr int kWindowWidth = 320;
constexpr int kWindowHeight = 460;
constexpr int kMinimumWidth = 240;
constexpr int kMinimumHeight = 200;

}  // namespace

MainWindow::MainWindow(QString documentsFolder, FunctionChoices functionChoices)
    : functionChoices_(functionChoices), open_(*this, ToU16String(documentsFolder)) {}

void MainWindow::OnCreate() {
  dpi_ = LogicalDpi(Handle());
  Handle()->setMinimumSize(Scaled(kMinimumWidth, dpi_), Scaled(kMinimumHeight, dpi_));
  if (!Handle()->restoreGeometry(ReadWindowGeometry())) {
    Handle()->resize(Scaled(kWindowWidth, dpi_), Scaled(kWindowHeight, dpi_));
  }
  BuildClientArea();
  SetUpDialogFrame(*this, true, kMainMenu);
  ConnectMenu();
  Handle()->layout()->activate();
  form_.FitArea();
  ResetEngine(ResetKeeps::PendingError);
  open_.OpenFirst(startPath, startPathGiven);
  Recalculate(*open_.Current());
  form_.FollowVisibility();
}

bool MainWindow::OnCommand(int id, int code, QWidget* control) {
  if (control != nullptr && code == kSelectionChanged) {
    open_.CommitSelection();
    return true;
  }
  const bool handled = RunCommand(id, code);
  FinishCommand();
  return handled;
}

bool MainWindow::OnFieldEnter(Field& field) {
  Commit(&field);
  FinishCommand();
  return true;
}

bool MainWindow::OnMessage(QEvent& event) {
  if (event.type() == kDestroyMessage) {
    OnDestroyed();
    return true;
  }
  switch (event.type()) {
    case QEvent::ApplicationPaletteChange:
      FollowDesktopColours();
      return false;
    case QEvent::KeyPress:
      return form_.OnKey(static_cast<QKeyEvent&>(event));
    case QEvent::Wheel:
      form_.ScrollByWheel(static_cast<QWheelEvent&>(event));
      return true;
    default:
      return false;
  }
}

void MainWindow::OpenCalculatorFile(std::u16string_view path) {
  open_.Open(path);
  FinishCommand();
}

void MainWindow::ShowTitle(std::u16string_view title) {
  SetWindowText(title);
}

void MainWindow::ShowCalculator(Calculator& calculator) {
  notice_->setVisible(calculator.readIncompletely);
  form_.Show(*calculator.form);
}

void MainWindow::HideCalculator() {
  form_.TearDown();
}

void MainWindow::FocusField(const Field& field) {
  form_.FocusField(field);
}

void MainWindow::Reloaded() {
  FinishCommand();
}

// The client area: a notice that shows only over a calculator that could not be read, then the
// form.
void MainWindow::BuildClientArea() {
  QWidget* client = ClientArea();
  client->setPalette(FormPalette(QApplication::palette()));
  client->setAutoFillBackground(true);

  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // A calculator read only in part is never saved over its file: the notice says so and offers
  // another calculator instead.
  notice_ = CreateReadErrorNotice(
      *client, dpi_,
      {.open = [this] { Run(Command::Open); },
       .create = [this] { Run(Command::New); },
       .standard =
           [this] {
             open_.OpenStandard();
             FinishCommand();
           }});
  column->addWidget(notice_);
  column->addLayout(form_.Build(*client, dpi_), 1);
  form_.focusMoved = [this] { UpdateFieldMenu(); };
}

// The desktop changed its palette (a dark theme switched on): the form's colours follow, and its
// controls, whose result lines took the background when they were made, are made again.
void MainWindow::FollowDesktopColours() {
  ClientArea()->setPalette(FormPalette(QApplication::palette()));
  if (open_.ShownForm() != nullptr) open_.Layout();
}

// One row per command of the window's menu: to add a command, add its Command, its menu row
// and its row here.
std::span<const MainWindow::Handler> MainWindow::Handlers() {
  static constexpr Handler kHandlers[] = {
      {Command::Open, [](MainWindow& w) { OpenCommand(w.open_); }},
      {Command::New, [](MainWindow& w) { NewCommand(w.open_, w.form_); }},
      {Command::CreateClone, [](MainWindow& w) { CreateCloneCommand(w.open_); }},
      {Command::PublishWebPage, [](MainWindow& w) { PublishWebPageCommand(w.open_); }},
      {Command::Edit,
       [](MainWindow& w) {
         EditCalculatorCommand(w.open_, w.form_.FocusedField(), w.functionChoices_);
       }},
      {Command::Options, [](MainWindow& w) { OptionsCommand(w.open_); }},
      {Command::Help, [](MainWindow& w) { ShowHelp(w.Handle()); }},
      {Command::About, [](MainWindow&) { AboutCommand(); }},
      {Command::Exit, [](MainWindow& w) { w.Exit(); }},
      {Command::Undo, [](MainWindow& w) { w.open_.History().undo(); }},
      {Command::Redo, [](MainWindow& w) { w.open_.History().redo(); }},
      {Command::InsertFunction,
       [](MainWindow& w) { InsertFunctionInto(w.form_.FocusedEdit(), &w, w.functionChoices_); }},
      {Command::ClearField, [](MainWindow& w) { w.ClearField(); }},
      {Command::ClearAllFields, [](MainWindow& w) { w.open_.ClearAllFields(); }},
      {Command::GoalSeek,
       [](MainWindow& w) {
         if (GoalSeekCommand(w.open_.Current(), w.Handle())) w.Commit(nullptr);
       }},
      {Command::Plot,
       [](MainWindow& w) { PlotCommand(w.open_.Current(), w.Handle(), w.plotChoices_); }},
  };
  return kHandlers;
}

void MainWindow::Run(Command command) {
  const auto found = std::ranges::find(Handlers(), command, &Handler::command);
  if (found == Handlers().end()) return;
  found->run(*this);
  FinishCommand();
}

void MainWindow::ConnectMenu() {
  for (const Handler& handler : Handlers()) {
    ConnectMenuItem(handler.command, [this, run = handler.run] {
      run(*this);
      FinishCommand();
    });
  }
  QUndoStack* history = &open_.History();
  for (const auto changed : {&QUndoStack::canUndoChanged, &QUndoStack::canRedoChanged}) {
    QObject::connect(history, changed, Handle(), [this] { UpdateEditMenu(); });
  }
  for (const auto changed : {&QUndoStack::undoTextChanged, &QUndoStack::redoTextChanged}) {
    QObject::connect(history, changed, Handle(), [this] { UpdateEditMenu(); });
  }
  UpdateEditMenu();
}

// Undo and Redo name the step they would take back or make again.
void MainWindow::UpdateEditMenu() {
  const QUndoStack& history = open_.History();
  EnableMenuItem(Command::Undo, history.canUndo());
  EnableMenuItem(Command::Redo, history.canRedo());
  SetMenuItemText(Command::Undo,
                  ToU16String(Text(kUndoItemText).arg(history.undoText()).trimmed()));
  SetMenuItemText(Command::Redo,
                  ToU16String(Text(kRedoItemText).arg(history.redoText()).trimmed()));
}

// OK commits; the window manager's close button leaves. The character commands, which the
// formula editor's menu gives, act on the focused line here as well.
bool MainWindow::RunCommand(int id, int code) {
  if (id == kIdOk) {
    if (code == kCloseCode) {
      Exit();
    } else if (code == 0 && open_.ShownForm() != nullptr) {
      Commit(form_.FocusedField());
    }
    return code == 0 || code == kCloseCode;
  }
  if (id == CommandId(Command::InsertCharacter)) {
    InsertCharacterInto(form_.FocusedEdit(), this);
    return true;
  }
  if (const QString character = CommandCharacter(id); !character.isEmpty()) {
    if (QWidget* edit = form_.FocusedEdit()) InsertAtCaret(edit, character);
    return true;
  }
  return false;
}

// The focused field is read first; the commit saves. After a commit that succeeded, its line is
// selected as when it gets the focus.
void MainWindow::Commit(Field* focused) {
  if (const std::optional<InputFailure> failure = open_.Commit(focused)) {
    NoteCommitFailure(*open_.ShownForm(), *failure);
    return form_.PlaceCaretAtError(*failure);
  }
  if (auto* edit = focused != nullptr ? dynamic_cast<EditControl*>(focused->View()) : nullptr) {
    edit->OnFocusGained();
  }
}

// After every command: a field that failed is brought into view, the Field menu follows the
// focused field, and the command's error is shown.
void MainWindow::FinishCommand() {
  if (open_.Closed() || open_.ShownForm() == nullptr) return;
  form_.FollowVisibility();
  if (ErrorPending()) form_.RevealFocusedField();
  UpdateFieldMenu();
  ReportError(Handle());
}

void MainWindow::UpdateFieldMenu() {
  const Field* focused = form_.FocusedField();
  EnableMenuItem(Command::ClearField, focused != nullptr && focused->IsClearable());
  EnableMenuItem(Command::InsertFunction, focused != nullptr && focused->AcceptsFunctionInsert());
  EnableMenuItem(Command::GoalSeek, OffersWhatIf(open_.ShownForm()));
  EnableMenuItem(Command::Plot, OffersWhatIf(open_.ShownForm()));
}

// A save that fails is shown before the window goes (the file on disk stays as it was); so is
// an error still pending, which would otherwise hide the save's own.
void MainWindow::Exit() {
  if (open_.Closed()) return;
  ReportError(Handle());
  open_.SaveOnExit();
  ReportError(Handle());
  open_.Close();
  form_.StopFollowingFocus();
  DestroyWindow();
}

void MainWindow::ClearField() {
  if (Field* focused = form_.FocusedField()) open_.ClearField(*focused);
}

void MainWindow::OnDestroyed() {
  WriteWindowGeometry(Handle()->saveGeometry());
  if (open_.Current() != nullptr) WriteLastCalc(open_.Current()->path);
  form_.TearDown();
  QCoreApplication::exit(0);
}

}  // namespace kavel
