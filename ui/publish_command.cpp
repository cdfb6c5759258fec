/*
 * Runs publishing as a chain of steps, each of which may end it: the options dialog, the choice of
 * a path, the writing of the page and the offer to open it. The dialog starts from the stored live
 * setting, and its Live() then feeds both that setting and the PublishOptions. The page is written
 * from the calculator's file on disk, not from the object in memory.
 */
#include "ui/publish_command.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QStyle>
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
  PublishOptionsDialog choice(ReadPublishLive());
  if (DoModal(choice, kPublishTemplate) != kIdOk) return;
  // Kept even when the file dialog is cancelled next: the user did choose.
  WritePublishLive(choice.Live());
  QWidget* owner = open.PromptOwner();
  const std::optional<QString> page = ChooseSavePath(owner, PageFileRequest(*open.Current()));
  if (!page) return;
  const QString caption = ToQString(StringResource(kApplicationNameId));
  const std::string calculatorFile = PathBytes(open.Current()->path);
  PublishOptions options;
  options.live = choice.Live();
  // A returned text is the problem to show; an empty optional lets the offer follow.
  if (const auto problem =
          PublishCalculator(calculatorFile, PathBytes(ToU16String(*page)), options)) {
    Prompts().ShowMessage(owner, QString::fromStdString(*problem), {}, caption);
    return;
  }
  const QString offer = Text(kPageWrittenText).arg(*page);
  if (Prompts().AskYesNo(owner, offer, caption)) {
    // fromLocalFile keeps a # in the path as part of the name; parsed as a URL, it would start a
    // fragment.
    QDesktopServices::openUrl(QUrl::fromLocalFile(*page));
  }
}

void PublishOptionsDialog::OnCreate() {
  QBoxLayout& column = ClientColumn(*this);
  liveBox_ = new QCheckBox(Text(kPublishLiveText));
  liveBox_->setChecked(live_);
  auto* note = new QLabel(Text(kPublishLiveNoteText));
  note->setWordWrap(true);
  // Under the box's text, not under the box.
  const QStyle& style = *liveBox_->style();
  // With an indicator 13 pixels wide and a spacing of 6, the note's text starts 19 pixels in.
  note->setIndent(style.pixelMetric(QStyle::PM_IndicatorWidth, nullptr, liveBox_) +
                  style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, liveBox_));
  liveBox_->setAccessibleDescription(note->text());
  column.addWidget(liveBox_);
  column.addWidget(note);
  column.addStretch(1);
  liveBox_->setFocus(Qt::OtherFocusReason);
}

// Stored before the dialog ends, as the caller reads Live() afterwards; on Cancel live_ keeps the
// value it was constructed with.
void PublishOptionsDialog::OnOK() {
  live_ = liveBox_->isChecked();
  EndDialog(kIdOk);
}

}  // namespace kavel
