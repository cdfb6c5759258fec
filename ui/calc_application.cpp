/*
 * Ties the program's start and end to the main window. CreateMainWindow makes the window and tells
 * it what to open, InitInstance then sets the title and the signal handling, and the destructor
 * undoes this in a fixed order.
 */
#include "ui/calc_application.h"

#include <QTimer>

#include "shell/qt_text.h"
#include "ui/help_window.h"
#include "ui/main_window.h"

namespace kavel {

CalcApplication::CalcApplication() {
  recentFunctions = ReadRecentFunctions();
  SetHelp(ShowHelp);
}

CalcApplication::~CalcApplication() {
  // The signal callback holds a bare window pointer, so it goes before the window. The window is
  // reset here because mainWindow is inherited and would otherwise outlive this class's members.
  terminationSignals_.reset();
  if (ran_) WriteRecentFunctions(recentFunctions);
  mainWindow.reset();
}

bool CalcApplication::InitInstance() {
  if (!Application::InitInstance()) return false;
  ran_ = true;
  MainWindow* window = Main();
  if (window->Document().Current() != nullptr) window->Document().ShowTitle();
  QTimer::singleShot(0, window->Handle(), [window] { ReportError(window->Handle()); });
  terminationSignals_ = std::make_unique<TerminationSignals>(
      [window] { window->Run(Command::Exit); });
  return true;
}

// The window opens the calculator named on the command line, else the one of the last run,
// while it is made.
void CalcApplication::CreateMainWindow() {
  auto window = std::make_unique<MainWindow>(
      documentsFolder, FunctionChoices{recentFunctions, lastFunctionCategory});
  MainWindow& created = *window;
  // Ownership passes on before CreateModeless, so Main() already answers while the window is being
  // created.
  mainWindow = std::move(window);
  created.startPathGiven = !startFile.isEmpty();
  created.startPath = created.startPathGiven ? ToU16String(startFile) : ReadLastCalc();
  CreateModeless(created, kMainWindowTemplate, nullptr);
}

void CalcApplication::OpenFile(const QString& path) {
  Main()->OpenCalculatorFile(ToU16String(path));
}

MainWindow* CalcApplication::Main() const {
  return static_cast<MainWindow*>(mainWindow.get());
}

}  // namespace kavel
