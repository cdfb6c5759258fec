// The main window without a mouse: the Field menu opened with its mnemonic, and the menu's
// shortcuts pressed in each kind of control.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

using KeyboardTest = AppTest;

void WriteOneOfEachCalculator() {
  WriteCalculator(QStringLiteral("Keys.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"In:", u"x", KindAnyValue);
    AddCombo(form, u"Pick:", u"p", u"a||b");
    AddComputed(form, u"Out:", u"y", u"=x");
  });
}

std::vector<QAction*> MenuItems(QWidget* frame) {
  std::vector<QAction*> items;
  for (QAction* menu : frame->findChild<QMenuBar*>()->actions()) {
    for (QAction* item : menu->menu()->actions()) {
      if (!item->isSeparator()) items.push_back(item);
    }
  }
  return items;
}

QAction* MenuItem(QWidget* frame, const QString& text) {
  for (QAction* item : MenuItems(frame)) {
    if (QString(item->text()).remove(u'&') == text) return item;
  }
  return nullptr;
}

// The Field menu opened with Alt+F shows the items as the focused field allows them, and Clear
// field chosen from it clears that field.
TEST_F(KeyboardTest, FieldMenuFromTheKeyboardFollowsTheFieldThatHadTheFocus) {
  WriteOneOfEachCalculator();
  Start();
  struct Case {
    std::size_t field;
    bool clearField;
    bool insertFunction;
  };
  for (const Case& c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, false}}) {
    QWidget* control = ControlWidget(c.field);
    control->setFocus();
    QTRY_VERIFY(control->hasFocus());
    QTest::keyClick(control, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    EXPECT_EQ(MenuItem(Main().Handle(), QStringLiteral("Clear field"))->isEnabled(), c.clearField)
        << c.field;
    EXPECT_EQ(MenuItem(Main().Handle(), QStringLiteral("Insert Function..."))->isEnabled(),
              c.insertFunction)
        << c.field;
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
  }

  Type(0, QStringLiteral("7"));
  QTest::keyClick(Edit(0), Qt::Key_Return);
  QTest::keyClick(Edit(0), Qt::Key_F, Qt::AltModifier);
  QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
  QMenu* fieldMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(fieldMenu, nullptr);
  fieldMenu->setActiveAction(MenuItem(Main().Handle(), QStringLiteral("Clear field")));
  QTest::keyClick(fieldMenu, Qt::Key_Return);
  QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
  EXPECT_EQ(Edit(0)->text(), QString());
  EXPECT_EQ(Edit(2)->text(), QString());
  EXPECT_TRUE(prompts.messages.empty());
}

// Plays a control whose own key bindings take every key, as the desktop's bindings make an input
// line take Ctrl+E for "end of line".
class ClaimEveryKey : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) event->accept();
    return false;
  }
};

// Takes the shortcut an item receives, so that its command does not run.
class ShortcutCatcher : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Shortcut) return false;
    reached.push_back(static_cast<QAction*>(watched));
    return true;
  }
  std::vector<QAction*> reached;
};

// Two commits and an undo: both Undo and Redo are enabled.
TEST_F(KeyboardTest, EveryMenuShortcutWorksFromEveryKindOfControl) {
  WriteOneOfEachCalculator();
  Start();
  TypeAndEnter(0, QStringLiteral("1"));
  TypeAndEnter(0, QStringLiteral("2"));
  Command(Command::Undo);
  ShortcutCatcher catcher;
  std::vector<QAction*> withShortcut;
  for (QAction* item : MenuItems(Main().Handle())) {
    if (item->shortcut().isEmpty()) continue;
    EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    item->installEventFilter(&catcher);
    withShortcut.push_back(item);
  }
  ASSERT_FALSE(withShortcut.empty());
  for (std::size_t field : {0, 1, 2}) {
    QWidget* control = ControlWidget(field);
    ClaimEveryKey claim;
    control->installEventFilter(&claim);
    control->setFocus();
    QTRY_VERIFY(control->hasFocus());
    for (QAction* item : withShortcut) {
      for (const QKeySequence& shortcut : item->shortcuts()) {
        catcher.reached.clear();
        const QKeyCombination keys = shortcut[0];
        QTest::keyClick(control, keys.key(), keys.keyboardModifiers());
        EXPECT_EQ(catcher.reached, std::vector<QAction*>{item})
            << shortcut.toString().toStdString() << " from field " << field;
      }
    }
    // The control's other keys stay its own.
    if (field == 0) {
      Edit(0)->setText(QStringLiteral("abc"));
      Edit(0)->setCursorPosition(3);
      QTest::keyClick(control, Qt::Key_Home);
      EXPECT_EQ(Edit(0)->cursorPosition(), 0);
    }
    control->removeEventFilter(&claim);
  }
}

// The case end to end: Ctrl+E in an input line opens Edit...
TEST_F(KeyboardTest, CtrlEInAnInputLineOpensEdit) {
  WriteOneOfEachCalculator();
  Start();
  ClaimEveryKey claim;
  Edit(0)->installEventFilter(&claim);
  Type(0, QStringLiteral("abc"));
  Edit(0)->setCursorPosition(1);
  bool opened = false;
  ModalSteps steps({[&](QWidget* dialog) {
    opened = true;
    PressOk(dialog);
  }});
  QTest::keyClick(Edit(0), Qt::Key_E, Qt::ControlModifier);
  QTRY_VERIFY(opened);
  Edit(0)->removeEventFilter(&claim);
}

}  // namespace
}  // namespace kavel::ui_testing
