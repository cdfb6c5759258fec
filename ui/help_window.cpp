#include "ui/help_window.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

#include "shell/platform.h"
#include "ui/help_page_accessible.h"
#include "ui/dialog_kit.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

constexpr int kHelpWidth = 480;
constexpr int kHelpHeight = 560;

QPointer<QTextBrowser> helpWindow;

// Escape closes it as it closes a dialog, Ctrl+W as it closes a document window.
void CloseOnKeys(QWidget& window) {
  const QKeySequence closers[] = {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
  for (const QKeySequence& keys : closers) {
    QObject::connect(new QShortcut(keys, &window), &QShortcut::activated, &window,
                     &QWidget::close);
  }
}

// To the right of the owner when the screen has room there, else to its left; top edges level,
// and always inside the screen.
void PlaceBeside(QWidget& window, const QWidget& owner) {
  const QRect ownerFrame = owner.frameGeometry();
  const QRect screen = owner.screen()->availableGeometry();
  QRect place(QPoint(ownerFrame.right() + 1, ownerFrame.top()), window.frameGeometry().size());
  if (place.right() > screen.right()) place.moveRight(ownerFrame.left() - 1);
  if (place.left() < screen.left()) place.moveLeft(screen.left());
  if (place.bottom() > screen.bottom()) place.moveBottom(screen.bottom());
  if (place.top() < screen.top()) place.moveTop(screen.top());
  window.move(place.topLeft());
}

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
  const bool created = helpWindow == nullptr || helpWindow->parentWidget() != owner;
  if (created) {
    delete helpWindow;
    helpWindow = new QTextBrowser(owner);
    helpWindow->setWindowFlags(Qt::Window);
    helpWindow->setAttribute(Qt::WA_DeleteOnClose);
    ExposeAsDocument(*helpWindow);
    helpWindow->setOpenExternalLinks(true);
    helpWindow->setWindowTitle(Text(kHelpWindowTitleText));
    const int dpi = LogicalDpi(owner);
    helpWindow->setFont(ScreenFont(dpi));
    helpWindow->resize(Scaled(kHelpWidth, dpi), Scaled(kHelpHeight, dpi));
    CloseOnKeys(*helpWindow);
  }
  helpWindow->setSource(QUrl::fromLocalFile(page));
  helpWindow->verticalScrollBar()->setValue(0);
  helpWindow->show();
  // Placed once shown: only then does its frame have its size.
  if (created && owner != nullptr) PlaceBeside(*helpWindow, *owner);
  helpWindow->raise();
  helpWindow->activateWindow();
}

QTextBrowser* HelpWindow() {
  return helpWindow;
}

}  // namespace kavel
