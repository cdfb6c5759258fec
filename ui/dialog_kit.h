// What the dialogs share when they build their widgets: texts by id, a column on the client
// area with lengths at the dialog's resolution, labels with mnemonics, buttons that send commands,
// multi-line edits where Enter ends the dialog, and insertion at an edit's caret.
#pragma once

#include <QString>
#include <optional>

class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kavel {

class Dialog;
struct FileDialogRequest;

// The application's own text id.
QString Text(int id);
// The dialog's pixels per inch.
int DialogDpi(const Dialog& dialog);

// A vertical layout over the dialog's client area.
QBoxLayout& ClientColumn(Dialog& dialog);
// A label whose mnemonic moves the focus to the buddy.
QLabel* BuddyLabel(int textId, QWidget* buddy);
QLabel* BuddyLabel(const QString& text, QWidget* buddy);
// A button that sends the command id to the dialog.
QPushButton* CommandButton(Dialog& dialog, int textId, int commandId);
// A word-wrapping edit where Tab moves on and Enter, as in the dialog's lines, is the OK command.
QPlainTextEdit* MultiLineEdit();

// The path chosen in a save-file dialog, when the user did not cancel and, for a file that
// exists, agreed to replace it.
std::optional<QString> ChooseSavePath(QWidget* owner, const FileDialogRequest& request);

// Replaces the selection of an edit line or a multi-line edit with the text and moves the caret
// back by caretBack characters; the edit gets the focus.
void InsertAtCaret(QWidget* edit, const QString& text, int caretBack = 0);

}  // namespace kavel
