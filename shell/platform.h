// The platform services the windows rely on: message boxes and file dialogs behind one seam
// (UserPrompts, Prompts, SetPrompts), the screen's pixels per inch and the lengths and fonts
// that follow from it, text extents, the documents folder and the platform version.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/unicode_text.h"

class QMessageBox;
class QWidget;

namespace kavel {

struct FileDialogRequest {
  QString title;
  QString filter;  // as the file dialogs take it: "Calculators (*.ca)"
  QString folder;
  QString defaultExtension;  // without the dot
  QString fileName = {};     // the name the dialog suggests, in the folder; none when empty
};

// Everything that waits for the user's answer in a box of its own.
class UserPrompts {
 public:
  virtual ~UserPrompts() = default;
  // An error's box: its message, the detail (where and what) on a line below when there is
  // one, the caption and an OK button.
  virtual void ShowMessage(QWidget* owner, const QString& text, const QString& detail,
                           const QString& caption) = 0;
  // A box with Yes and No and a question icon; true for Yes.
  virtual bool AskYesNo(QWidget* owner, const QString& text, const QString& caption) = 0;
  // The standard file dialogs: a full path, or nothing when the user cancels.
  virtual std::optional<QString> OpenFileName(QWidget* owner, const FileDialogRequest& request) = 0;
  virtual std::optional<QString> SaveFileName(QWidget* owner, const FileDialogRequest& request) = 0;
};

// The path Qt shows for a file, with each part whose name is not UTF-8 (Qt shows U+FFFD for its
// stray bytes) found again in its folder, so that the system calls get the file's own bytes
// (carried as PathFromBytes carries them). A part that matches no entry, or several, stays as it
// is.
QString NativePath(const QString& shown);

// The box ShowMessage shows: a warning icon, and wide enough for its caption as well as its
// texts.
std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* owner, const QString& text,
                                          const QString& detail, const QString& caption);

UserPrompts& Prompts();
// Tests answer the prompts themselves; none brings the real boxes back.
void SetPrompts(UserPrompts* prompts);

// The screen's vertical logical pixels per inch where the widget is shown, or the override.
int LogicalDpi(const QWidget* widget);
void SetDpiOverride(int dpi);  // 0 removes it

// A length given at 96 pixels per inch, at this resolution.
constexpr int Scaled(int length, int dpi) {
  return length * dpi / 96;
}
// The application's font at this resolution: its point size turned into pixels.
QFont ScreenFont(int dpi);
// The width of the vertical scroll bar at this resolution.
int ScrollBarExtent(int dpi);

int TextExtent(const QFont& font, std::u16string_view text);
// The longest start of the text whose extent fits the width.
std::u16string_view CutToWidth(const QFont& font, std::u16string_view text, int width);

// The user's documents folder, made when it does not exist yet.
QString DocumentsFolder();

struct PlatformVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t platformId = 0;  // this platform has no ids: always 0
};
// The running kernel's release, as in "6.1.0-18-amd64".
PlatformVersion ReadPlatformVersion();

}  // namespace kavel
