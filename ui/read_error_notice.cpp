/*
 * Builds a strip of wrapped text above a row of buttons, one for each way on; the parent owns it
 * and the caller decides when to show it.
 */
#include "ui/read_error_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "shell/platform.h"
#include "ui/dialog_kit.h"
#include "ui/layout.h"
#include "ui/ui_texts.h"

namespace kavel {

QWidget* CreateReadErrorNotice(QWidget& parent, int dpi, const NoticeWays& ways) {
  auto* notice = new QWidget(&parent);
  auto* column = new QVBoxLayout(notice);
  const int margin = Scaled(kFieldMargin, dpi);
  column->setContentsMargins(margin, margin, margin, 0);
  auto* text = new QLabel(Text(kReadErrorNoticeText), notice);
  text->setWordWrap(true);
  column->addWidget(text);
  auto* buttons = new QHBoxLayout;
  const std::pair<int, const std::function<void()>&> choices[] = {
      {kNoticeOpenText, ways.open},
      {kNoticeNewText, ways.create},
      {kNoticeStandardText, ways.standard},
  };
  for (const auto& [textId, way] : choices) {
    auto* button = new QPushButton(Text(textId), notice);
    button->setAutoDefault(false);
    // connect copies the function, so ways may go once this returns, but an empty one would throw
    // when clicked. With notice as context, the connection ends with it.
    QObject::connect(button, &QPushButton::clicked, notice, way);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  column->addLayout(buttons);
  // An explicit hide keeps the notice hidden when its parent is shown.
  notice->hide();
  return notice;
}

}  // namespace kavel
