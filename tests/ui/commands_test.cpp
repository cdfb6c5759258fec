// The menus' rows, their shortcuts and the main window's handlers agree.
#include <QAction>
#include <QMenuBar>
#include <set>

#include "shell/resources.h"
#include "tests/ui/ui_test_support.h"
#include "ui/edit_calculator_dialog.h"
#include "ui/field_editors.h"

namespace kavel::ui_testing {
namespace {

using CommandsTest = AppTest;

// Every item of the main window's menu runs a handler of the window, and every handler has its
// item: a command missing from either side would be a dead item or an unreachable handler.
TEST_F(CommandsTest, MainMenuItemsAndHandlersAreTheSameCommands) {
  std::multiset<kavel::Command> items;
  for (const MenuItemResource& row : MenuResource(kMainMenu)) {
    if (row.command != Command::Separator) items.insert(row.command);
  }
  std::multiset<kavel::Command> handled;
  for (const MainWindow::Handler& handler : MainWindow::Handlers()) handled.insert(handler.command);
  EXPECT_EQ(items, handled);
}

// In each menu, a command and a shortcut name one item, and each item's shortcuts are ones Qt
// reads back as written.
TEST_F(CommandsTest, EachMenuNamesItsCommandsAndShortcutsOnce) {
  for (const int menu : {kMainMenu, kEditCalculatorMenu, kFormulaMenu, kComboboxMenu}) {
    std::set<kavel::Command> commands;
    std::set<QString> shortcuts;
    ASSERT_FALSE(MenuResource(menu).empty()) << menu;
    for (const MenuItemResource& row : MenuResource(menu)) {
      if (row.command == Command::Separator) continue;
      EXPECT_TRUE(commands.insert(row.command).second) << menu << ": " << row.command;
      if (row.shortcut.empty()) continue;
      const QString written = ToQString(row.shortcut);
      const QList<QKeySequence> read = QKeySequence::listFromString(written);
      EXPECT_EQ(QKeySequence::listToString(read), written) << menu << ": " << row.command;
      for (const QKeySequence& shortcut : read) {
        EXPECT_TRUE(shortcuts.insert(shortcut.toString()).second)
            << menu << ": " << shortcut.toString().toStdString();
      }
    }
  }
}

// The window's menu items carry their rows' shortcuts, and choosing one runs its handler.
TEST_F(CommandsTest, MainWindowItemsCarryTheRowsShortcutsAndRunTheirHandlers) {
  Start();
  QMenuBar* bar = Main().Handle()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  for (const MenuItemResource& row : MenuResource(kMainMenu)) {
    if (row.command == Command::Separator) continue;
    const QAction* item = nullptr;
    for (const QAction* action : bar->findChildren<QAction*>()) {
      if (action->text() == ToQString(row.text)) item = action;
    }
    ASSERT_NE(item, nullptr) << row.command;
    EXPECT_EQ(item->shortcuts(), QKeySequence::listFromString(ToQString(row.shortcut)))
        << row.command;
  }
  // Options on the built-in calculator: the handler's refusal shows.
  for (QAction* action : bar->findChildren<QAction*>()) {
    if (action->text() == QStringLiteral("O&ptions...")) action->trigger();
  }
  EXPECT_EQ(prompts.messages.size(), 1u);
}

}  // namespace
}  // namespace kavel::ui_testing
