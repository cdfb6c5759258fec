#include "ui/help_window.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>

#include "shell/platform.h"
#include "ui/dialog_kit.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

constexpr int kHelpWidth = 480;
constexpr int kHelpHeight = 560;

QPointer<QTextBrowser> helpWindow;

}  // namespace

QString HelpPagePath() {
  const QString installed =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kavelcalc/klernix.htm");
  for (const QString& path : {installed, QStringLiteral(KAVEL_HELP_PAGE)}) {
    if (QFileInfo(path).isFile()) return QFileInfo(path).canonicalFilePath();
  }
  return {};
}

// A window owned by a modal dialog stays usable while the dialog runs, so the help window
// belongs to the window that asked for it and goes with it.
void ShowHelp(QWidget* requester) {
  const QString page = HelpPagePath();
  if (page.isEmpty()) return;
  QWidget* owner = requester != nullptr ? requester->window() : nullptr;
  if (helpWindow == nullptr || helpWindow->parentWidget() != owner) {
    delete helpWindow;
    helpWindow = new QTextBrowser(owner);
    helpWindow->setWindowFlags(Qt::Window);
    helpWindow->setAttribute(Qt::WA_DeleteOnClose);
    helpWindow->setOpenExternalLinks(true);
    helpWindow->setWindowTitle(Text(kHelpWindowTitleText));
    const int dpi = LogicalDpi(owner);
    helpWindow->setFont(ScreenFont(dpi));
    helpWindow->resize(Scaled(kHelpWidth, dpi), Scaled(kHelpHeight, dpi));
  }
  helpWindow->setSource(QUrl::fromLocalFile(page));
  helpWindow->verticalScrollBar()->setValue(0);
  helpWindow->show();
  helpWindow->raise();
  helpWindow->activateWindow();
}

QTextBrowser* HelpWindow() {
  return helpWindow;
}

bool HelpRequested(const QEvent& event, QWidget* requester) {
  if (event.type() != QEvent::KeyPress ||
      static_cast<const QKeyEvent&>(event).key() != Qt::Key_F1) {
    return false;
  }
  ShowHelp(requester);
  return true;
}

}  // namespace kavel
