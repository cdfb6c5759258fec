// The notice over a calculator whose file could not be read completely: what that means for the
// user's changes, and the ways on.
#pragma once

#include <functional>

class QWidget;

namespace kavel {

struct NoticeWays {
  std::function<void()> open;
  std::function<void()> create;
  std::function<void()> standard;  // the built-in calculator
};

// Hidden until shown; the buttons call the ways.
QWidget* CreateReadErrorNotice(QWidget& parent, int dpi, const NoticeWays& ways);

}  // namespace kavel
