// Application: the one application object (what it sets up when it is made, the single-instance
// start, the event loop), TheApplication, MainWindowObject, and EntryPoint, which drives them.
#pragma once

#include <QString>
#include <memory>

#include "shell/platform.h"
#include "shell/single_instance.h"
#include "shell/window.h"

namespace kavel {

class Application {
 public:
  // Clears the pending error, switches select-all on, reads the platform version and the
  // regional settings, and finds the documents folder.
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Claims the single instance, makes the main window and shows it; false when another instance
  // runs (it has been asked to come to the front) or no main window could be made.
  virtual bool InitInstance();
  // The event loop, until the main window asks it to end.
  virtual int Run();
  virtual int ExitInstance() { return 0; }
  virtual void CreateMainWindow() = 0;
  // A file that a later start was given; the base ignores it.
  virtual void OpenFile(const QString& path);

  std::unique_ptr<Dialog> mainWindow;
  QString documentsFolder;
  PlatformVersion platformVersion;
  QString startFile;  // the absolute path given on the command line, or empty

 private:
  // A later start's request: open its file, then the modeless windows, and the dialogs they
  // own, to the front.
  void HandOver(const QString& file);
  void RaiseWindows();

  SingleInstance singleInstance_;
};

// The application object while it exists, else none.
Application* TheApplication();
// The application's main window, or none.
Dialog* MainWindowObject();

// InitInstance, Run, ExitInstance: the exit code, 1 when InitInstance fails.
int EntryPoint(Application& application);

}  // namespace kavel
