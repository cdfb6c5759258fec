#include "ui/publish_command.h"

#include <QDesktopServices>
#include <QUrl>
#include <optional>
#include <string>

#include "document/calculator.h"
#include "document/file_system.h"
#include "engine/strings.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "shell/resources.h"
#include "shell/settings.h"
#include "ui/main_window.h"
#include "web/page_writer.h"

namespace kavel {
namespace {

constexpr int kReplaceQuestionId = 40004;

FileDialogRequest PageFileRequest() {
  return {QStringLiteral("Publish as Web Page"), QStringLiteral("Web pages (*.html)"),
          DocumentsFolder(), QStringLiteral("html")};
}

// The page chosen in the save-file dialog, when the user did not cancel and, for a file that
// exists, agreed to replace it.
std::optional<QString> ChoosePagePath(MainWindow& window) {
  const std::optional<QString> path = Prompts().SaveFileName(window.Handle(), PageFileRequest());
  if (!path) return std::nullopt;
  if (IdentityOfPath(ToU16String(*path))) {
    const QString question =
        ToQString(StringResource(kReplaceQuestionId)).replace(QStringLiteral("%s"), *path);
    if (!Prompts().AskYesNo(window.Handle(), question,
                            ToQString(StringResource(kApplicationNameId)))) {
      return std::nullopt;
    }
  }
  return path;
}

}  // namespace

void PublishWebPageCommand(MainWindow& window) {
  if (window.calculator == nullptr) return;
  const std::optional<QString> page = ChoosePagePath(window);
  if (!page) return;
  const QString caption = ToQString(StringResource(kApplicationNameId));
  const std::string calculatorFile = PathBytes(window.calculator->path);
  if (const auto problem = PublishCalculator(calculatorFile, PathBytes(ToU16String(*page)))) {
    Prompts().ShowMessage(window.Handle(), QString::fromStdString(*problem), {}, caption);
    return;
  }
  const QString offer =
      QStringLiteral("The page %1 is written. Open it in the browser?").arg(*page);
  if (Prompts().AskYesNo(window.Handle(), offer, caption)) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(*page));
  }
}

}  // namespace kavel
