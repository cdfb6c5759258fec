/*
 * Builds the widgets that dialogs have in common and carries out two shared actions, asking for a
 * save path and inserting text at a caret. Widgets are made without a parent and get one when the
 * caller adds them to a layout, usually that of ClientColumn. Lengths are scaled by the dialog's
 * resolution, and buttons report through the dialog's DispatchCommand.
 */
#include "ui/dialog_kit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/file_system.h"
#include "engine/strings.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "shell/resources.h"
#include "shell/window.h"

namespace kavel {
namespace {

constexpr int kMargin = 8;
constexpr int kSpacing = 4;

// Enter goes on to the dialog, which takes it as OK.
class EnterEndsEdit : public QPlainTextEdit {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      // An ignored key event travels on to the parent widget; the base class would insert a line
      // break instead.
      event->ignore();
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }
};

}  // namespace

QString Text(int id) {
  return ToQString(AppText(id));
}

int DialogDpi(const Dialog& dialog) {
  return LogicalDpi(dialog.Handle());
}

QBoxLayout& ClientColumn(Dialog& dialog) {
  const int dpi = DialogDpi(dialog);
  auto* column = new QVBoxLayout(dialog.ClientArea());
  const int margin = Scaled(kMargin, dpi);
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(Scaled(kSpacing, dpi));
  return *column;
}

// Lists and multi-line edits take no name from their label: the buddy is named after it.
QLabel* BuddyLabel(int textId, QWidget* buddy) {
  return BuddyLabel(Text(textId), buddy);
}

QLabel* BuddyLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setBuddy(buddy);
  // Works on a copy, so the label keeps its mnemonic: "&Fields:" is shown as it is, while the
  // accessible name becomes "Fields".
  QString name = QString(text).remove(u'&');
  if (name.endsWith(u':')) name.chop(1);
  buddy->setAccessibleName(name);
  return label;
}

QPushButton* CommandButton(Dialog& dialog, int textId, int commandId) {
  auto* button = new QPushButton(Text(textId));
  // Without this, a focused button in a Qt dialog would take Enter for itself.
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, button,
                   [&dialog, button, commandId] { dialog.DispatchCommand(commandId, 0, button); });
  return button;
}

QPlainTextEdit* MultiLineEdit() {
  auto* edit = new EnterEndsEdit;
  edit->setTabChangesFocus(true);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  return edit;
}

std::optional<QString> ChooseSavePath(QWidget* owner, const FileDialogRequest& request) {
  constexpr int kReplaceQuestionId = 40004;
  const std::optional<QString> path = Prompts().SaveFileName(owner, request);
  // A cancelled dialog and a path with no file behind it both return at once; only an existing
  // file leads to the question.
  if (!path || !IdentityOfPath(ToU16String(*path))) return path;
  const QString question =
      ToQString(StringResource(kReplaceQuestionId)).replace(QStringLiteral("%s"), *path);
  if (!Prompts().AskYesNo(owner, question, ToQString(StringResource(kApplicationNameId)))) {
    return std::nullopt;
  }
  return path;
}

// With "SUM()" and caretBack 1 the caret ends between the parentheses. A read-only line returns
// early and does not get the focus either.
void InsertAtCaret(QWidget* edit, const QString& text, int caretBack) {
  if (auto* line = qobject_cast<QLineEdit*>(edit)) {
    if (line->isReadOnly()) return;
    line->insert(text);
    line->setCursorPosition(line->cursorPosition() - caretBack);
  } else if (auto* lines = qobject_cast<QPlainTextEdit*>(edit)) {
    QTextCursor cursor = lines->textCursor();
    cursor.insertText(text);
    cursor.setPosition(cursor.position() - caretBack);
    // textCursor() hands out a copy, so the edit's own caret moves only when the cursor is set
    // back.
    lines->setTextCursor(cursor);
    lines->ensureCursorVisible();
  }
  if (edit != nullptr) edit->setFocus(Qt::OtherFocusReason);
}

}  // namespace kavel
