// What the UI tests use to drive modal dialogs: ModalSteps, which runs a step on each dialog as
// it comes up, and finding controls by the label that names them, buttons and menu items by
// their text.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kavel::ui_testing {

// Runs each step on the next modal dialog that comes up, in order. A step that opens a nested
// dialog (a button that runs an editor) gets the following step run on that one before it
// continues.
class ModalSteps {
 public:
  using Step = std::function<void(QWidget* dialog)>;

  explicit ModalSteps(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) { Schedule(); }
  ~ModalSteps() { EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialog steps never ran"; }

 private:
  void Schedule() {
    QTimer::singleShot(5, [this, alive = std::weak_ptr<int>(alive_)] {
      if (!alive.expired()) Poll();
    });
  }

  // A dialog left open with no step for it fails the test instead of hanging it.
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (steps_.empty()) {
      if (modal == nullptr || ++idlePolls_ < kStuckPolls) return Schedule();
      ADD_FAILURE() << "a dialog was left open: " << modal->windowTitle().toStdString();
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(2);
      return;
    }
    Schedule();
    if (modal == nullptr || modal == last_ || !modal->isVisible()) return;
    last_ = modal;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(modal);
  }

  static constexpr int kStuckPolls = 400;

  std::deque<Step> steps_;
  QPointer<QWidget> last_;
  int idlePolls_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

inline QString WithoutMnemonic(QString text) {
  return text.remove(u'&');
}

// The control a label with this text (mnemonic left out) names.
inline QWidget* Labelled(QWidget* dialog, const QString& label) {
  for (QLabel* candidate : dialog->findChildren<QLabel*>()) {
    if (WithoutMnemonic(candidate->text()) == label) return candidate->buddy();
  }
  ADD_FAILURE() << "no label " << label.toStdString();
  return nullptr;
}

template <class Control>
Control* LabelledAs(QWidget* dialog, const QString& label) {
  auto* control = qobject_cast<Control*>(Labelled(dialog, label));
  EXPECT_NE(control, nullptr) << label.toStdString();
  return control;
}

inline QPushButton* ButtonNamed(QWidget* dialog, const QString& text) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (WithoutMnemonic(button->text()) == text && button->isVisible()) return button;
  }
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}

inline void Click(QWidget* dialog, const QString& text) {
  if (QPushButton* button = ButtonNamed(dialog, text)) button->click();
}

// The header's OK button.
inline void PressOk(QWidget* dialog) {
  Click(dialog, QStringLiteral("OK"));
}

// The ways out of a dialog other than OK: its Cancel button, Escape, the window's close button.
enum class WayOut { CancelButton, Escape, CloseButton };
inline constexpr WayOut kWaysOut[] = {WayOut::CancelButton, WayOut::Escape, WayOut::CloseButton};

inline const char* WayOutName(WayOut way) {
  switch (way) {
    case WayOut::CancelButton:
      return "Cancel";
    case WayOut::Escape:
      return "Escape";
    case WayOut::CloseButton:
      return "close button";
  }
  return "";
}

inline void Leave(QWidget* dialog, WayOut way) {
  switch (way) {
    case WayOut::CancelButton:
      Click(dialog, QStringLiteral("Cancel"));
      break;
    case WayOut::Escape:
      QTest::keyClick(dialog, Qt::Key_Escape);
      break;
    case WayOut::CloseButton:
      dialog->close();
      break;
  }
}

// The menu bar's item with this text, mnemonic aside.
inline void TriggerMenuItem(QWidget* dialog, const QString& text) {
  for (QAction* action : dialog->findChildren<QAction*>()) {
    if (WithoutMnemonic(action->text()) == text) {
      action->trigger();
      return;
    }
  }
  ADD_FAILURE() << "no menu item " << text.toStdString();
}

}  // namespace kavel::ui_testing
