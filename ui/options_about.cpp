/*
 * Runs the Options and About dialogs for their commands. The Options command passes its dialog to
 * the open calculator's ChangeForm, which supplies the form and afterwards lays it out, saves it
 * and adds the undo step; the dialog itself just edits the style.
 */
#include "ui/options_about.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QSysInfo>

#include "engine/strings.h"
#include "shell/application.h"
#include "shell/qt_text.h"
#include "ui/dialog_kit.h"
#include "ui/open_calculator.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

constexpr int kFieldsStyleCount = 3;

}  // namespace

void OptionsCommand(OpenedCalculator& open) {
  open.ChangeForm([](Form& form, DesignChanges& changes) -> const Field* {
    // The dialog runs between Begin and End, so a style that OnOK writes into the form falls
    // within the step that End names.
    changes.Begin();
    OptionsDialog dialog(form);
    DoModal(dialog, kOptionsTemplate);
    changes.End(Text(kOptionsStepText));
    return nullptr;
  });
}

void AboutCommand() {
  AboutDialog dialog;
  DoModal(dialog, kAboutTemplate);
}

void OptionsDialog::OnCreate() {
  QBoxLayout& column = ClientColumn(*this);
  styles_ = new QComboBox;
  for (int style = 0; style < kFieldsStyleCount; ++style) {
    // The item's index doubles as the FieldsStyle value, so the texts need consecutive ids in that
    // order: style 2 shows kFirstFieldsStyleText + 2.
    styles_->addItem(Text(kFirstFieldsStyleText + style));
  }
  styles_->setCurrentIndex(static_cast<int>(form_.fieldsStyle));
  column.addWidget(BuddyLabel(kFieldsStyleLabelText, styles_));
  column.addWidget(styles_);
  column.addStretch(1);
  styles_->setFocus(Qt::OtherFocusReason);
}

void OptionsDialog::OnOK() {
  // Without a selection the index is -1, and the form keeps the style it had.
  if (styles_->currentIndex() >= 0)
    form_.fieldsStyle = static_cast<FieldsStyle>(styles_->currentIndex());
  EndDialog(kIdOk);
}

void AboutDialog::OnCreate() {
  QBoxLayout& column = ClientColumn(*this);
  auto* name = new QLabel(ToQString(StringResource(kApplicationNameId)));
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  column.addWidget(name);
  column.addWidget(new QLabel(Text(kVersionText).arg(QStringLiteral(KAVEL_VERSION))));
  column.addWidget(new QLabel(PlatformVersionLine()));
  auto* system = new QLabel(QSysInfo::prettyProductName());
  system->setWordWrap(true);
  column.addWidget(system);
  column.addStretch(1);
}

QString PlatformVersionLine() {
  // Before an application object exists the version is read directly.
  const PlatformVersion version =
      TheApplication() != nullptr ? TheApplication()->platformVersion : ReadPlatformVersion();
  return Text(kPlatformVersionText)
      .arg(version.platformId)
      .arg(version.major)
      .arg(version.minor)
      .arg(version.build);
}

}  // namespace kavel
