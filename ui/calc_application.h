// CalcApplication: the program's application object. It keeps RecentFunctions between runs,
// makes the MainWindow, and puts the open calculator's title on it once the start is done.
#pragma once

#include <memory>

#include "shell/application.h"
#include "shell/settings.h"
#include "shell/termination_signals.h"

namespace kavel {

class MainWindow;

class CalcApplication : public Application {
 public:
  CalcApplication();  // reads RecentFunctions
  // Stores RecentFunctions when this instance ran; a start that handed over to a running
  // instance leaves the settings to it.
  ~CalcApplication() override;

  // Shows an error of the first load as soon as the window is up. From then on SIGTERM and
  // SIGHUP end the program through Exit.
  bool InitInstance() override;
  void CreateMainWindow() override;
  void OpenFile(const QString& path) override;

  MainWindow* Main() const;

  RecentFunctions recentFunctions = kNoRecentFunctions;
  int lastFunctionCategory = 0;  // the Insert Function dialog's, for this run only

 private:
  bool ran_ = false;
  std::unique_ptr<TerminationSignals> terminationSignals_;
};

}  // namespace kavel
