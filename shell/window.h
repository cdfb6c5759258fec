// The window and dialog framework over Qt: the object behind a widget, dialogs modal and
// modeless, error reports, and the command ids and codes the windows share.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/commands.h"

class QAction;
class QKeyEvent;

namespace kavel {

class Field;

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
// The window manager's close request arrives as a command with this code.
inline constexpr int kCloseCode = 4096;
// A drop-down list reports a new selection with this code.
inline constexpr int kSelectionChanged = 1;
// The last event a window's object gets from its widget, just before the widget goes.
inline constexpr QEvent::Type kDestroyMessage = static_cast<QEvent::Type>(QEvent::User + 1);

// The object behind one widget. The widget's events reach OnMessage before the widget handles
// them; menu items, buttons and controls reach OnCommand.
class Window {
 public:
  Window() = default;
  // Destroys the widget when it still exists.
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // True when handled.
  virtual bool OnCommand(int id, int code, QWidget* control);
  // True when handled: the widget then never sees the event.
  virtual bool OnMessage(QEvent& event);
  // The Enter key in the line of a field the window shows, handed over with the field. True
  // when handled.
  virtual bool OnFieldEnter(Field&) { return false; }
  virtual void OnCreate() {}
  // The way every command reaches the window.
  virtual void DispatchCommand(int id, int code, QWidget* control);

  QWidget* Handle() const { return handle_; }
  // From now on the widget's events reach this object.
  void Attach(QWidget& widget);
  // Gives the object the destroy message, then destroys the widget once the current event is
  // over: the command that asks for it may come from the widget's own menu or button.
  void DestroyWindow();

 protected:
  // Ends the tie without destroying the widget; no further events reach the object.
  void Detach();

 private:
  QPointer<QWidget> handle_;
  QPointer<QObject> router_;
};

class DialogFrame;

// A full-screen dialog: a header with its text, a Cancel button when the dialog offers it and an
// OK button, an optional menu bar, and the client area for its own controls. Enter and Escape
// become the OK and Cancel commands.
class Dialog : public Window {
 public:
  Dialog() = default;
  // A modeless dialog leaves ModelessDialogs first.
  ~Dialog() override;

  // End a modal dialog with 2 and 1; a modeless dialog stays.
  virtual void OnCancel();
  virtual void OnOK();
  // Ids 1 and 2 with code 0 or 4096 reach OnOK and OnCancel first; then every command reaches
  // OnCommand.
  void DispatchCommand(int id, int code, QWidget* control) override;

  void EndDialog(int code);
  // The header shows the text; a window of its own on the desktop is titled
  // "<text> — Kavel Calc".
  void SetWindowText(std::u16string_view text);
  QString WindowText() const;
  void EnableMenuItem(Command command, bool enabled);
  bool IsMenuItemEnabled(Command command) const;
  void SetMenuItemText(Command command, std::u16string_view text);
  // From now on the item runs the handler instead of reaching OnCommand.
  void ConnectMenuItem(Command command, std::function<void()> handler);
  // The command of the enabled item of the dialog's menu whose shortcut the keys are, if any.
  std::optional<Command> MenuShortcut(const QKeyEvent& key) const;
  // Where the dialog's own controls go.
  QWidget* ClientArea() const;

  bool modal = false;
  // F1, the desktop's help key, opens the help over the dialog.
  bool offersHelp = true;
  // The header shows Cancel beside OK: the dialog changes something that Cancel leaves as it was.
  bool offersCancel = false;

 private:
  friend void SetUpDialogFrame(Dialog& dialog, bool showOkButton, int menuId);
  friend bool CreateDialogWindow(Dialog& dialog, int templateId, Window* owner);
  friend int DoModal(Dialog& dialog, int templateId, Window* owner);
  DialogFrame* Frame() const;

  bool setUp_ = false;
  std::map<Command, QPointer<QAction>> menuItems_;
};

// The modeless dialogs that exist, in the order they were made.
std::vector<Dialog*>& ModelessDialogs();

// Runs the dialog over its owner (the main window when none is given) until it is ended; the
// end code, or -1 when the template does not exist.
int DoModal(Dialog& dialog, int templateId, Window* owner = nullptr);
// Makes the dialog and leaves it running; false when the template does not exist.
bool CreateModeless(Dialog& dialog, int templateId, Window* owner = nullptr);
// Covers the owner's area, shows or hides the header's OK button (and its Cancel button as the
// dialog offers it), and builds the menu bar from menu id (none for 0). A dialog that does not call
// it during OnCreate gets it with the OK button and no menu.
void SetUpDialogFrame(Dialog& dialog, bool showOkButton, int menuId);

// What F1 shows over the dialog that asked; nothing until the application sets it.
void SetHelp(std::function<void(QWidget* requester)> show);

// Shows the pending error's message in a box captioned with the application's name, owned by
// the owner or else the main window, and clears it, with the detail set for that error below.
// Nothing when no error is pending.
void ReportError(QWidget* owner = nullptr);
// What the box of the error pending now says below its message: where it happened and what.
void SetErrorDetail(QString detail);

}  // namespace kavel
