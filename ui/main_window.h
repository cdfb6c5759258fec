// The main window: the open calculator's form under the Calculator and Field menus, wired to the
// commands; the main window's template, menu and command ids.
#pragma once

#include <QPointer>
#include <QString>
#include <span>
#include <string>
#include <string_view>

#include "shell/window.h"
#include "ui/form_view.h"
#include "ui/insert_dialogs.h"
#include "ui/open_calculator.h"
#include "ui/plot_window.h"

namespace kavel {

inline constexpr int kMainWindowTemplate = 108;
inline constexpr int kMainMenu = 106;

class MainWindow : public Dialog, public CalculatorWindow {
 public:
  // Insert Function, from the Field menu and the formula editor, keeps the choices up to date.
  MainWindow(QString documentsFolder, FunctionChoices functionChoices);

  // Opens the calculator of the start path, or builds the built-in one, lays it out and
  // recalculates. The window takes its size and place of the last run.
  void OnCreate() override;
  // The OK command reaches OnCommand.
  void OnOK() override {}
  bool OnCommand(int id, int code, QWidget* control) override;
  // Enter in an input line commits, that field first.
  bool OnFieldEnter(Field& field) override;
  // Page keys and the wheel scroll the form; the window sees its controls' keys first.
  bool OnMessage(QEvent& event) override;

  // A command of the window's menu and what it does.
  struct Handler {
    Command command;
    void (*run)(MainWindow& window);
  };
  static std::span<const Handler> Handlers();
  // Runs the command as its menu item does, and finishes it as every command is.
  void Run(Command command);

  // Shows the calculator in the file instead of the open one (a later start handed it over).
  void OpenCalculatorFile(std::u16string_view path);

  void ShowTitle(std::u16string_view title) override;
  void ShowCalculator(Calculator& calculator) override;
  void HideCalculator() override;
  void FocusField(const Field& field) override;
  void Reloaded() override;
  QWidget* Widget() const override { return Handle(); }

  OpenedCalculator& Document() { return open_; }
  FormView& View() { return form_; }
  // Over a calculator whose file could not be read: the ways on.
  QWidget* ReadErrorNotice() const { return notice_; }

  std::u16string startPath;  // from LastCalc or the command line, before the window is made
  // The start path was named by the user: a file there that cannot be read is reported rather
  // than replaced by the built-in calculator.
  bool startPathGiven = false;

 private:
  void BuildClientArea();
  void FollowDesktopColours();
  void ConnectMenu();
  bool RunCommand(int id, int code);
  void Commit(Field* focused);
  void FinishCommand();
  void UpdateFieldMenu();
  void UpdateEditMenu();
  void Exit();
  void ClearField();
  void OnDestroyed();

  int dpi_ = 96;
  FunctionChoices functionChoices_;
  PlotMemory plotChoices_;
  QPointer<QWidget> notice_;
  OpenedCalculator open_;
  // After the open calculator: it goes first, and stops following the focus before the fields'
  // controls go.
  FormView form_{*this};
};

}  // namespace kavel
