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
#include "ui/open_calculator.h"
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
std::optional<QString> ChoosePagePath(QWidget* owner) {
  const std::optional<QString> path = Prompts().SaveFileName(owner, PageFileRequest());
  if (!path) return std::nullopt;
  if (IdentityOfPath(ToU16String(*path))) {
    const QString question =
        ToQString(StringResource(kReplaceQuestionId)).replace(QStringLiteral("%s"), *path);
    if (!Prompts().AskYesNo(owner, question,
                            ToQString(StringResource(kApplicationNameId)))) {
      return std::nullopt;
    }
  }
  return path;
}

}  // namespace

void PublishWebPageCommand(OpenedCalculator& open) {
  if (open.Current() == nullptr) return;
  QWidget* owner = open.PromptOwner();
  const std::optional<QString> page = ChoosePagePath(owner);
  if (!page) return;
  const QString caption = ToQString(StringResource(kApplicationNameId));
  const std::string calculatorFile = PathBytes(open.Current()->path);
  if (const auto problem = PublishCalculator(calculatorFile, PathBytes(ToU16String(*page)))) {
    Prompts().ShowMessage(owner, QString::fromStdString(*problem), {}, caption);
    return;
  }
  const QString offer =
      QStringLiteral("The page %1 is written. Open it in the browser?").arg(*page);
  if (Prompts().AskYesNo(owner, offer, caption)) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(*page));
  }
}

}  // namespace kavel
