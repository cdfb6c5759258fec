/*
 * Runs the application's life around one global pointer, which the constructor sets and the
 * destructor clears. EntryPoint drives the order: InitInstance claims the single instance before
 * any window is made, Run then holds the event loop, and ExitInstance gives the exit code. A later
 * start's request arrives through the callback given to Acquire and ends in HandOver, which opens
 * the file or puts it off, then raises the windows.
 */
#include "shell/application.h"

#include <QApplication>
#include <QDialog>

#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/strings.h"
#include "shell/controls.h"

namespace kavel {
namespace {

Application* theApplication = nullptr;

}  // namespace

Application::Application() {
  theApplication = this;
  TheErrorSlot() = ErrorSlot{};
  SetSelectAllOnFocus(true);
  platformVersion = ReadPlatformVersion();
  if (const auto unusable = LoadLocaleInfo())
    qWarning("unknown locale \"%s\", using en_US", unusable->c_str());
  documentsFolder = DocumentsFolder();
}

Application::~Application() {
  // The window goes while TheApplication still answers; MainWindowObject already gives null, since
  // reset empties the pointer before deleting.
  mainWindow.reset();
  theApplication = nullptr;
}

bool Application::InitInstance() {
  const std::u16string_view name = StringResource(kApplicationNameId);
  if (!singleInstance_.Acquire(startFile, [this](const QString& file) { HandOver(file); })) {
    return false;
  }
  CreateMainWindow();
  if (mainWindow == nullptr || mainWindow->Handle() == nullptr) return false;
  mainWindow->SetWindowText(name);
  mainWindow->Handle()->show();
  return true;
}

int Application::Run() {
  // Closing the last window does not end the loop; something must ask it to quit.
  QApplication::setQuitOnLastWindowClosed(false);
  const int code = QApplication::exec();
  // Windows destroyed while the last event was handled go now, not with the process.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return code;
}

void Application::OpenFile(const QString&) {}

// A modal dialog may be working on what is open: the file waits until the dialog has ended.
void Application::HandOver(const QString& file) {
  auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  QWidget* main = mainWindow != nullptr ? mainWindow->Handle() : nullptr;
  if (!file.isEmpty() && modal != nullptr && main != nullptr) {
    // Queued, so the file opens after the dialog's finished signal has been handled; single-shot,
    // so a dialog shown again does not reopen it. HandOver checks afresh and waits again if
    // another modal dialog is up. Destroying the main window drops the request.
    QObject::connect(modal, &QDialog::finished, main,
                     [this, file] { HandOver(file); },
                     static_cast<Qt::ConnectionType>(Qt::QueuedConnection |
                                                     Qt::SingleShotConnection));
  } else if (!file.isEmpty()) {
    OpenFile(file);
  }
  RaiseWindows();
}

void Application::RaiseWindows() {
  for (Dialog* dialog : ModelessDialogs()) {
    if (QWidget* window = dialog->Handle()) {
      // Clears only the minimized bit, so a maximized window comes back maximized.
      window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
      window->show();
      window->raise();
      window->activateWindow();
    }
  }
  // Raised last, to end up above the windows it blocks.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
}

Application* TheApplication() {
  return theApplication;
}

Dialog* MainWindowObject() {
  return theApplication != nullptr ? theApplication->mainWindow.get() : nullptr;
}

int EntryPoint(Application& application) {
  if (!application.InitInstance()) return 1;
  application.Run();
  return application.ExitInstance();
}

}  // namespace kavel
