// Help: the program's help page "klernix.htm" in a window of its own, beside the window that asked
// for it (which may be a modal dialog), always at the page's start.
#pragma once

#include <QString>

class QTextBrowser;
class QWidget;

namespace kavel {

// The installed page, or the one the build made; empty when neither exists.
QString HelpPagePath();
// Opens the help window beside the requesting window (Escape or Ctrl+W closes it); nothing is
// reported when there is no page.
void ShowHelp(QWidget* requester);
// The help window while it is open, else none.
QTextBrowser* HelpWindow();

}  // namespace kavel
