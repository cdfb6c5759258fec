/*
 * Gives the windows their message boxes, file dialogs, screen metrics and system facts through Qt
 * and a few POSIX calls. Prompts go through one process-wide pointer that starts at the Qt
 * implementation and that SetPrompts can redirect; a path picked in a file dialog passes through
 * NativePath before the caller gets it. The measuring functions take the resolution or the font as
 * an argument, and LogicalDpi supplies the resolution, with a process-wide override ahead of the
 * screen's own value.
 */
#include "shell/platform.h"

#include <dirent.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QSysInfo>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "document/file_system.h"
#include "engine/unicode_text.h"
#include "shell/qt_text.h"

namespace kavel {
namespace {

class QtPrompts : public UserPrompts {
 public:
  void ShowMessage(QWidget* owner, const QString& text, const QString& detail,
                   const QString& caption) override {
    // The temporary box lives until exec returns, so the call blocks until the user closes it.
    MakeErrorBox(owner, text, detail, caption)->exec();
  }

  bool AskYesNo(QWidget* owner, const QString& text, const QString& caption) override {
    // Any outcome but the Yes button counts as no.
    return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  }

  std::optional<QString> OpenFileName(QWidget* owner, const FileDialogRequest& request) override {
    return RunFileDialog(owner, request, QFileDialog::AcceptOpen);
  }

  std::optional<QString> SaveFileName(QWidget* owner, const FileDialogRequest& request) override {
    return RunFileDialog(owner, request, QFileDialog::AcceptSave);
  }

 private:
  static std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogRequest& request,
                                              QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner, request.title, request.folder, request.filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // Completes a name typed without an extension: with "ca", "budget" comes back as "budget.ca".
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    // The commands ask their own question about a file that exists.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // constFirst needs a non-empty list, so an accepted dialog without a file counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return NativePath(dialog.selectedFiles().constFirst());
  }
};

struct CloseFolder {
  void operator()(DIR* folder) const { closedir(folder); }
};

// The entry of the folder that Qt shows under this name, when exactly one does.
std::optional<std::string> EntryShownAs(const std::string& folder, const QString& shown) {
  const std::unique_ptr<DIR, CloseFolder> entries(opendir(folder.c_str()));
  // A folder that cannot be opened counts as no match, and the caller keeps the shown name.
  if (entries == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(entries.get())) {
    if (QFile::decodeName(entry->d_name) != shown) continue;
    // Different stray bytes all decode to U+FFFD, so two names can look alike; a guess might open
    // the wrong file.
    if (found) return std::nullopt;
    // Copied, since the next readdir may overwrite the entry.
    found = entry->d_name;
  }
  return found;
}

// The title bar's icon and its minimise, maximise and close buttons, each about as wide as the
// bar is high.
constexpr int kTitleBarButtons = 4;

QtPrompts qtPrompts;
// Never null, and not owned: a replacement must outlive its use here.
UserPrompts* currentPrompts = &qtPrompts;
int dpiOverride = 0;

}  // namespace

QString NativePath(const QString& shown) {
  // Without U+FFFD nothing was lost in decoding; a relative path has no known folder to search.
  if (!shown.contains(QChar::ReplacementCharacter) || !shown.startsWith(u'/')) return shown;
  std::string path;
  for (const QString& part : shown.split(u'/', Qt::SkipEmptyParts)) {
    std::optional<std::string> name;
    if (part.contains(QChar::ReplacementCharacter)) {
      // The search runs in the path rebuilt so far, with the real bytes of earlier parts, so a
      // badly named folder inside another is still found. The first part is looked up in the root.
      name = EntryShownAs(path.empty() ? std::string("/") : path, part);
    }
    path += '/' + (name ? *name : QFile::encodeName(part).toStdString());
  }
  return ToQString(PathFromBytes(path));
}

// A message box is as wide as its texts need, and a short message ("Unknown name") left its
// caption cut to "K... lc" between the title bar's icon and buttons. The caption is measured in
// the title bar's bold font; the allowance keeps room for an icon and three buttons.
std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* owner, const QString& text,
                                          const QString& detail, const QString& caption) {
  // The owner is also the box's Qt parent and would delete it, so the returned pointer must let go
  // of the box before the owner is destroyed.
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, caption, text, QMessageBox::Ok,
                                           owner);
  box->setInformativeText(detail);
  QFont titleFont = box->font();
  titleFont.setBold(true);
  const int titleBar = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box.get());
  // A 90 pixel caption under a 24 pixel title bar asks for 90 + 4 * 24 = 186 pixels.
  const int width =
      QFontMetrics(titleFont).horizontalAdvance(caption) + kTitleBarButtons * titleBar;
  // QMessageBox fixes its own size from its layout's least size: a spacer row widens that.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    // The row goes below the existing ones, spans all columns and has no height, so only the width
    // changes.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}

UserPrompts& Prompts() {
  return *currentPrompts;
}

void SetPrompts(UserPrompts* prompts) {
  currentPrompts = prompts != nullptr ? prompts : &qtPrompts;
}

int LogicalDpi(const QWidget* widget) {
  if (dpiOverride > 0) return dpiOverride;
  // Without a widget the primary screen decides; without any screen, 96 stands in, at which Scaled
  // leaves lengths unchanged.
  const QScreen* screen = widget != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
  return screen != nullptr ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

void SetDpiOverride(int dpi) {
  dpiOverride = dpi;
}

QFont ScreenFont(int dpi) {
  QFont font = QApplication::font();
  // pointSizeF is -1 for a font set in pixels; 9 points then take its place.
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
  // A point is 1/72 inch: 9 points give 12 pixels at 96 and 18 at 144. Qt requires a pixel size
  // above zero, hence the lower bound.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * dpi / 72.0))));
  return font;
}

int ScrollBarExtent(int dpi) {
  // Takes the style's width as one for 96 pixels per inch: 16 becomes 24 at 144.
  return Scaled(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent), dpi);
}

int TextExtent(const QFont& font, std::u16string_view text) {
  return QFontMetrics(font).horizontalAdvance(ToQString(text));
}

std::u16string_view CutToWidth(const QFont& font, std::u16string_view text, int width) {
  const QFontMetrics metrics(font);
  std::size_t length = text.size();
  // Measures the whole remaining start each time, because kerning keeps character widths from
  // simply adding up. The result views the caller's text and is empty when not even one unit fits.
  while (length > 0 && metrics.horizontalAdvance(ToQString(text.substr(0, length))) > width) {
    --length;
  }
  return text.substr(0, length);
}

QString DocumentsFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Does nothing to an existing folder; the path is returned even when making it fails.
  QDir().mkpath(folder);
  return folder;
}

PlatformVersion ReadPlatformVersion() {
  // The third number is optional: "6.1.0-18-amd64" gives 6, 1, 0, and for "6.1" the empty capture
  // converts to 0.
  static const QRegularExpression numbers(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
  const QRegularExpressionMatch match = numbers.match(QSysInfo::kernelVersion());
  if (!match.hasMatch()) return {};
  return {match.captured(1).toUInt(), match.captured(2).toUInt(), match.captured(3).toUInt(), 0};
}

}  // namespace kavel
