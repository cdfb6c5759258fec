/*
 * Ties window objects to Qt widgets and runs dialogs on top of that tie. Attach hangs an
 * EventRouter on the widget, which passes its events to OnMessage; header buttons, menu items,
 * Enter, Escape and close requests go through DialogFrame::Command to DispatchCommand.
 * CreateDialogWindow builds the frame, attaches it and calls OnCreate; DoModal then blocks until
 * EndDialog, while CreateModeless lists the dialog and returns. Object and widget can each go
 * first, so Detach cuts the links in both directions. Error reports pair the engine's error slot
 * with a detail text kept here.
 */
#include "shell/window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "engine/error_slot.h"
#include "engine/strings.h"
#include "shell/application.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "shell/resources.h"

namespace kavel {
namespace {

std::function<void(QWidget*)>& Help() {
  static std::function<void(QWidget*)> show;
  return show;
}

bool IsHelpKey(const QEvent& event) {
  return event.type() == QEvent::KeyPress &&
         static_cast<const QKeyEvent&>(event).key() == Qt::Key_F1;
}

// Hands the widget's events to the object behind it; F1 over a dialog that offers help shows it.
class EventRouter : public QObject {
 public:
  // The widget owns the router, so it goes with the widget unless Detach deletes it earlier.
  EventRouter(QWidget& widget, Window& window) : QObject(&widget), window_(window) {
    widget.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != parent()) return false;
    if (IsHelpKey(*event) && OffersHelp()) {
      Help()(static_cast<QWidget*>(watched));
      return true;
    }
    return window_.OnMessage(*event);
  }

 private:
  bool OffersHelp() const {
    const auto* dialog = dynamic_cast<const Dialog*>(&window_);
    // While no help function is set this is false, and F1 goes on to OnMessage like other keys.
    return dialog != nullptr && dialog->offersHelp && Help();
  }

  Window& window_;
};

}  // namespace

// The widget of a dialog: header (text and OK button), menu bar when it has one, client area.
class DialogFrame : public QDialog {
 public:
  DialogFrame(Dialog& dialog, QWidget* owner) : QDialog(owner), dialog_(&dialog) {
    if (owner == nullptr) setWindowFlags(Qt::Window);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(MakeHeader());
    client_ = new QWidget(this);
    column->addWidget(client_, 1);
  }

  // No command reaches the object once it has let go of the frame.
  void Release() { dialog_ = nullptr; }

  // DestroyWindow deletes the frame later, so it can outlive the tie to its object; a command
  // arriving then is dropped.
  void Command(int id, int code, QWidget* control) {
    if (dialog_ != nullptr) dialog_->DispatchCommand(id, code, control);
  }

  void SetText(const QString& text) {
    title_->setText(text);
    if (parentWidget() != nullptr) return setWindowTitle(text);
    const QString application = ToQString(StringResource(kApplicationNameId));
    // An empty text, or one equal to the application's name, gives the name alone and not the name
    // twice.
    const bool named = !text.isEmpty() && text != application;
    setWindowTitle(named ? text + QStringLiteral(" \u2014 ") + application : application);
  }

  QString Text() const { return title_->text(); }

  QWidget* Client() const { return client_; }
  QPushButton* OkButton() const { return okButton_; }
  QPushButton* CancelButton() const { return cancelButton_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Escape:
        Command(kIdCancel, 0, nullptr);
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        Command(kIdOk, 0, nullptr);
        break;
      default:
        // This bypasses QDialog, whose own key handling can reject the dialog or click a default
        // button without going through OnCancel or OnOK.
        QWidget::keyPressEvent(event);
    }
  }

  // The window manager's close button: Cancel for a modal dialog, OK for the main window.
  void closeEvent(QCloseEvent* event) override {
    // Qt must not close the frame by itself: the object decides, and may keep the window open. The
    // special code lets OnCommand tell this request from a button.
    event->ignore();
    Command(isModal() ? kIdCancel : kIdOk, kCloseCode, nullptr);
  }

 private:
  QWidget* MakeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    title_ = new QLabel(header);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    cancelButton_ = HeaderButton(*header, ToQString(AppText(kCancelButtonText)), kIdCancel);
    cancelButton_->hide();
    okButton_ = HeaderButton(*header, QStringLiteral("OK"), kIdOk);
    row->addWidget(title_, 1);
    row->addWidget(cancelButton_);
    row->addWidget(okButton_);
    return header;
  }

  // Like a title bar's button, it never takes the focus: the focus stays put.
  QPushButton* HeaderButton(QWidget& header, const QString& text, int id) {
    auto* button = new QPushButton(text, &header);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Qt could then choose
    // one as the default button; keyPressEvent already turns Enter into OK.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QPushButton::clicked, this,
                     [this, button, id] { Command(id, 0, button); });
    return button;
  }

  Dialog* dialog_;
  QLabel* title_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QWidget* client_ = nullptr;
};

namespace {

QMenuBar* BuildMenuBar(DialogFrame& frame, int menuId,
                       std::map<Command, QPointer<QAction>>& items) {
  auto* bar = new QMenuBar(&frame);
  QMenu* menu = nullptr;
  for (const MenuItemResource& item : MenuResource(menuId)) {
    // The resource is a flat list, and a change of popup title starts a new menu. Rows titled
    // File, File, Edit give two menus; a further File row would start a third, so a menu's rows
    // must be adjacent.
    if (menu == nullptr || menu->title() != ToQString(item.popup)) {
      menu = bar->addMenu(ToQString(item.popup));
    }
    if (item.command == Command::Separator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(ToQString(item.text));
    action->setShortcuts(QKeySequence::listFromString(ToQString(item.shortcut)));
    const int id = CommandId(item.command);
    QObject::connect(action, &QAction::triggered, &frame,
                     [&frame, id] { frame.Command(id, 0, nullptr); });
    // If a command occurs twice, the later action replaces the earlier one here, and enabling or
    // renaming then affects just the later one.
    items[item.command] = action;
  }
  return bar;
}

void CoverOwner(DialogFrame& frame) {
  if (const QWidget* owner = frame.parentWidget()) frame.setGeometry(owner->window()->geometry());
}

}  // namespace

Window::~Window() {
  // Detach clears handle_, so the pointer is saved first. It runs before the delete so that the
  // dying widget's events do not reach a half-destroyed object.
  QWidget* widget = handle_;
  Detach();
  delete widget;
}

bool Window::OnCommand(int, int, QWidget*) {
  return false;
}

bool Window::OnMessage(QEvent&) {
  return false;
}

void Window::DispatchCommand(int id, int code, QWidget* control) {
  OnCommand(id, code, control);
}

void Window::Attach(QWidget& widget) {
  Detach();
  handle_ = &widget;
  router_ = new EventRouter(widget, *this);
}

void Window::DestroyWindow() {
  QWidget* widget = handle_;
  if (widget == nullptr) return;
  QEvent destroying(kDestroyMessage);
  OnMessage(destroying);
  Detach();
  // Deletion waits for the event loop, so without this the window would stay visible until then.
  widget->hide();
  widget->deleteLater();
}

void Window::Detach() {
  // The router is already null if the widget died first, and deleting null does nothing. Deleting
  // a live one also removes its event filter.
  delete router_;
  if (auto* frame = dynamic_cast<DialogFrame*>(handle_.data())) frame->Release();
  handle_ = nullptr;
}

Dialog::~Dialog() {
  // Does nothing for a dialog that is not listed. DestroyWindow leaves the entry in place, so a
  // listed dialog may have no widget.
  std::erase(ModelessDialogs(), this);
}

void Dialog::OnCancel() {
  EndDialog(kIdCancel);
}

void Dialog::OnOK() {
  EndDialog(kIdOk);
}

void Dialog::DispatchCommand(int id, int code, QWidget* control) {
  // Other codes skip this step: id 1 with kSelectionChanged goes straight to OnCommand. After OnOK
  // or OnCancel ends a modal dialog, OnCommand still runs, because the frame is destroyed only
  // after exec returns.
  if (code == 0 || code == kCloseCode) {
    if (id == kIdCancel) OnCancel();
    if (id == kIdOk) OnOK();
  }
  OnCommand(id, code, control);
}

void Dialog::EndDialog(int code) {
  // done makes exec return this code in DoModal. The codes are the command ids, so Cancel is 2 and
  // not QDialog::Rejected, which is 0.
  if (modal && Frame() != nullptr) Frame()->done(code);
}

void Dialog::SetWindowText(std::u16string_view text) {
  if (Frame() != nullptr) Frame()->SetText(ToQString(text));
}

QString Dialog::WindowText() const {
  return Frame() != nullptr ? Frame()->Text() : QString();
}

void Dialog::EnableMenuItem(Command command, bool enabled) {
  const auto found = menuItems_.find(command);
  if (found != menuItems_.end() && found->second != nullptr) found->second->setEnabled(enabled);
}

bool Dialog::IsMenuItemEnabled(Command command) const {
  const auto found = menuItems_.find(command);
  return found != menuItems_.end() && found->second != nullptr && found->second->isEnabled();
}

void Dialog::SetMenuItemText(Command command, std::u16string_view text) {
  const auto found = menuItems_.find(command);
  if (found != menuItems_.end() && found->second != nullptr) {
    found->second->setText(ToQString(text));
  }
}

void Dialog::ConnectMenuItem(Command command, std::function<void()> handler) {
  const auto found = menuItems_.find(command);
  // The item exists once SetUpDialogFrame has built the menu; an earlier call has no effect.
  if (found == menuItems_.end() || found->second == nullptr) return;
  QAction* action = found->second;
  // Removes the connection to DialogFrame::Command, and any handler from an earlier call, so that
  // one click does not run both.
  QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
  QObject::connect(action, &QAction::triggered, action, std::move(handler));
}

std::optional<Command> Dialog::MenuShortcut(const QKeyEvent& key) const {
  // Keypad keys carry an extra modifier that would keep them from matching: Ctrl with the keypad's
  // plus is compared as Ctrl and plus.
  const QKeySequence pressed(
      QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
  for (const auto& [command, action] : menuItems_) {
    if (action != nullptr && action->isEnabled() && action->shortcuts().contains(pressed)) {
      return command;
    }
  }
  return std::nullopt;
}

QWidget* Dialog::ClientArea() const {
  return Frame() != nullptr ? Frame()->Client() : nullptr;
}

DialogFrame* Dialog::Frame() const {
  return dynamic_cast<DialogFrame*>(Handle());
}

std::vector<Dialog*>& ModelessDialogs() {
  static std::vector<Dialog*> dialogs;
  return dialogs;
}

// Makes the frame from the template and runs the dialog's initialisation.
bool CreateDialogWindow(Dialog& dialog, int templateId, Window* owner) {
  const auto caption = DialogTemplate(templateId);
  if (!caption) return false;
  auto* frame = new DialogFrame(dialog, owner != nullptr ? owner->Handle() : nullptr);
  frame->setFont(ScreenFont(LogicalDpi(frame)));
  frame->SetText(ToQString(*caption));
  dialog.Attach(*frame);
  // OnCreate may call SetUpDialogFrame itself, for instance to add a menu, and the flag records
  // that. Without the reset, a dialog created a second time would keep the old true and miss the
  // default set-up.
  dialog.setUp_ = false;
  dialog.OnCreate();
  if (!dialog.setUp_) SetUpDialogFrame(dialog, true, 0);
  return true;
}

int DoModal(Dialog& dialog, int templateId, Window* owner) {
  dialog.modal = true;
  if (!CreateDialogWindow(dialog, templateId, owner != nullptr ? owner : MainWindowObject())) {
    return -1;
  }
  const int code = dialog.Frame()->exec();
  // Only the widget goes; the caller's object remains, so its results can be read and it can be
  // run again.
  dialog.DestroyWindow();
  return code;
}

bool CreateModeless(Dialog& dialog, int templateId, Window* owner) {
  dialog.modal = false;
  if (!CreateDialogWindow(dialog, templateId, owner)) return false;
  ModelessDialogs().push_back(&dialog);
  // OnCreate may already have destroyed the window, in which case the result is false although the
  // template exists.
  return dialog.Handle() != nullptr;
}

void SetUpDialogFrame(Dialog& dialog, bool showOkButton, int menuId) {
  DialogFrame* frame = dialog.Frame();
  if (frame == nullptr) return;
  CoverOwner(*frame);
  frame->OkButton()->setVisible(showOkButton);
  // offersCancel is read at this moment, so it must be set before this call; changing it later
  // leaves the button as it is.
  frame->CancelButton()->setVisible(dialog.offersCancel);
  if (menuId != 0) {
    frame->layout()->setMenuBar(BuildMenuBar(*frame, menuId, dialog.menuItems_));
  }
  dialog.setUp_ = true;
}

namespace {

// A detail shows only with the error it was set for (its message at its position): one left
// behind by an error cleared unreported does not reach the next.
struct ErrorDetail {
  std::int32_t code = 0;
  std::int32_t position = 0;
  QString text;
};

ErrorDetail& PendingErrorDetail() {
  static ErrorDetail detail;
  return detail;
}

}  // namespace

void SetErrorDetail(QString detail) {
  // The detail is stamped with the error pending now, so the error must be set first; otherwise
  // the stamps differ and ReportError drops the text.
  const ErrorSlot& slot = TheErrorSlot();
  PendingErrorDetail() = {slot.code, slot.position, std::move(detail)};
}

void SetHelp(std::function<void(QWidget* requester)> show) {
  Help() = std::move(show);
}

void ReportError(QWidget* owner) {
  const ErrorSlot& slot = TheErrorSlot();
  // Taken out even when no error is pending, so a leftover detail is used up by this call.
  ErrorDetail detail = std::exchange(PendingErrorDetail(), {});
  if (slot.code == 0) return;
  const QString message = ToQString(ErrorMessage(slot));
  if (detail.code != slot.code || detail.position != slot.position) detail.text.clear();
  // The message and the comparison need the slot, so both come before this. Clearing before the
  // box opens keeps an error raised while it is shown from being wiped afterwards.
  ClearError();
  if (owner == nullptr && MainWindowObject() != nullptr) owner = MainWindowObject()->Handle();
  const QString caption = ToQString(StringResource(kApplicationNameId));
  Prompts().ShowMessage(owner, message, detail.text, caption);
}

}  // namespace kavel
