#include "ui/publish_command.h"

#include <QDesktopServices>
#include <QUrl>
#include <optional>
#include <string>

#include "document/calculator.h"
#include "document/file_system.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"
#include "publish/page_writer.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "shell/resources.h"
#include "shell/settings.h"
#include "ui/dialog_kit.h"
#include "ui/open_calculator.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

// The page is named after the calculator.
FileDialogRequest PageFileRequest(const Calculator& calculator) {
  return {Text(kPublishTitleText), Text(kWebPageFilterText), DocumentsFolder(),
          QStringLiteral("html"), ToQString(calculator.title) + QStringLiteral(".html")};
}

}  // namespace

void PublishWebPageCommand(OpenedCalculator& open) {
  if (open.Current() == nullptr) return;
  QWidget* owner = open.PromptOwner();
  const std::optional<QString> page = ChooseSavePath(owner, PageFileRequest(*open.Current()));
  if (!page) return;
  const QString caption = ToQString(StringResource(kApplicationNameId));
  const std::string calculatorFile = PathBytes(open.Current()->path);
  if (const auto problem = PublishCalculator(calculatorFile, PathBytes(ToU16String(*page)))) {
    Prompts().ShowMessage(owner, QString::fromStdString(*problem), {}, caption);
    return;
  }
  const QString offer = Text(kPageWrittenText).arg(*page);
  if (Prompts().AskYesNo(owner, offer, caption)) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(*page));
  }
}

}  // namespace kavel
