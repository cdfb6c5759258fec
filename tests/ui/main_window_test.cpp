// The main window on real widgets: committing input, errors and the caret, comboboxes, clearing,
// and the Field menu's state.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <optional>

#include "engine/strings.h"
#include "formula/compiler.h"
#include "shell/resources.h"
#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

using MainWindowTest = AppTest;

// The caption expected on each message box compared in full below.
const QString kCaption = QStringLiteral("Kavel Calc");

// Searches the whole widget tree under the frame and returns the first push button whose text is
// exactly "OK", or nullptr when there is none.
QPushButton* HeaderOkButton(QWidget* frame) {
  for (auto* button : frame->findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("OK")) return button;
  }
  return nullptr;
}

// Triggers the action itself, so the menu is never opened. The text is given without mnemonics,
// and the first match wins.
void ChooseMenuItem(QWidget* frame, const QString& text) {
  for (QAction* item : frame->findChild<QMenuBar*>()->findChildren<QAction*>()) {
    // Works on a copy of the text: "Clear &all fields" becomes "Clear all fields" for the
    // comparison, and the item keeps its mnemonic.
    if (QString(item->text()).remove(u'&') == text) {
      item->trigger();
      return;
    }
  }
  // FAIL returns from this function only, which therefore has to be void. The calling test records
  // the failure and runs on.
  FAIL() << "no menu item " << text.toStdString();
}

// Each way the user commits what was typed into "Expression:" of the built-in calculator.
struct CommitWay {
  // Becomes the last part of the test's name, so it must be unique among the ways and hold only
  // characters that GoogleTest accepts in names.
  const char* name;
  // Gets the running test, because the lambdas stand outside the fixture and reach its lines,
  // window and commands through it.
  std::function<void(MainWindowTest&)> commit;
};

class CommitTest : public MainWindowTest, public ::testing::WithParamInterface<CommitWay> {};

// Runs once for each CommitWay with the same expectations: 2*3 gives 6 in the result line, the
// input keeps its expression rather than its value, and no message appears.
TEST_P(CommitTest, StandardCalculatorShowsTheResult) {
  Start();
  EXPECT_EQ(Main().WindowText(), QStringLiteral("_Standard"));
  // No calculator was written before Start, so the built-in one opens, and its file is there
  // before anything is committed.
  EXPECT_TRUE(QFile::exists(DocumentsPath(QStringLiteral("_Standard.ca"))));
  Type(0, QStringLiteral("2*3"));
  GetParam().commit(*this);
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("6"));
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("2*3"));
  EXPECT_TRUE(prompts.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, CommitTest,
                         ::testing::Values(CommitWay{"EnterInTheLine",
                                                     [](MainWindowTest& t) {
                                                       QTest::keyClick(t.Edit(0), Qt::Key_Return);
                                                     }},
                                           CommitWay{"HeaderOkButton",
                                                     [](MainWindowTest& t) {
                                                       QTest::mouseClick(
                                                           HeaderOkButton(t.Main().Handle()),
                                                           Qt::LeftButton);
                                                     }},
                                           CommitWay{"EnterInTheResultLine",
                                                     [](MainWindowTest& t) {
                                                       // Enter has to commit the input line even when the
                                                       // focus has moved on to a line that was not typed
                                                       // into.
                                                       t.Edit(1)->setFocus();
                                                       QTest::keyClick(t.Edit(1), Qt::Key_Return);
                                                     }},
                                           CommitWay{"OkCommand",
                                                     [](MainWindowTest& t) { t.Command(kIdOk); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the paints a widget gets.
class PaintCounter : public QObject {
 public:
  // Qt removes the filter when the counter is destroyed, so a counter may go before its widget
  // does.
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  // Sees each event before the widget handles it. Returning false passes the event on, so the
  // widget still paints normally.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    ++paints;
    // Runs before the widget draws this paint. The check is needed because calling an empty
    // std::function throws.
    if (painted) painted();
    return false;
  }
  int paints = 0;
  std::function<void()> painted;  // called at each paint
};

// A commit shows every field's value again: only the lines whose text changed are repainted,
// and an input line left as it was keeps its caret and its undo.
TEST_F(MainWindowTest, CommitRepaintsOnlyTheLinesWhoseTextChanged) {
  // Two independent pairs: field 1 depends only on field 0, and field 3 only on field 2.
  // Committing field 0 may therefore change field 1 alone.
  WriteCalculator(QStringLiteral("Two.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"First:", u"a", KindNumber);
    AddComputed(form, u"Double:", u"twice", u"=a*2");
    AddInput(form, u"Second:", u"b", KindNumber);
    AddComputed(form, u"Triple:", u"thrice", u"=b*3");
  });
  Start();
  TypeAndEnter(2, QStringLiteral("12"));
  Type(0, QStringLiteral("5"));
  // A caret between the two digits is neither at the start nor at the end, so setting the text
  // again would visibly move it.
  Edit(2)->setCursorPosition(1);
  // Delivers the paints still due from the typing before the counters are installed. Otherwise
  // they would be counted as the commit's.
  QCoreApplication::processEvents();
  const std::vector<std::size_t> fields = {1, 2, 3};
  // Held by pointer because a QObject can be neither copied nor moved.
  std::vector<std::unique_ptr<PaintCounter>> counters;
  for (std::size_t field : fields) counters.push_back(std::make_unique<PaintCounter>(*Edit(field)));

  QTest::keyClick(Edit(0), Qt::Key_Return);
  // Updates that the commit only scheduled are painted here. Without this, the zero counts below
  // could pass merely because no paint had arrived yet.
  QCoreApplication::processEvents();
  ASSERT_EQ(Edit(1)->text(), QStringLiteral("10"));
  EXPECT_GT(counters[0]->paints, 0) << "the changed result";
  EXPECT_EQ(counters[1]->paints, 0) << "the other input";
  EXPECT_EQ(counters[2]->paints, 0) << "the other result";
  EXPECT_EQ(Edit(2)->cursorPosition(), 1);
  // QLineEdit::setText clears the undo history, even when the text is the same, so a remaining
  // undo shows that the line was not written again.
  EXPECT_TRUE(Edit(2)->isUndoAvailable());
}

// The results show before the committed input is written: writing and syncing the file takes
// longer than painting them.
TEST_F(MainWindowTest, CommitPaintsTheResultBeforeWritingTheFile) {
  const QString path =
      WriteCalculator(QStringLiteral("Double.ca"), FieldsStyle::OneLine, [](Form& form) {
        AddInput(form, u"Amount:", u"amount", KindNumber);
        AddComputed(form, u"Double:", u"twice", u"=amount*2");
      });
  Start();
  Type(0, QStringLiteral("21"));
  // Drains earlier paints, so that the first one the counter sees comes from the commit.
  QCoreApplication::processEvents();
  // Opens the file anew at each call, so it returns what is on disk at that moment, or an empty
  // array if the file cannot be opened.
  const auto FileBytes = [&path] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray before = FileBytes();
  // Stays without a value until the result line is painted, which keeps "never painted" apart from
  // "painted while the file read as empty".
  std::optional<QByteArray> whenPainted;
  PaintCounter result(*Edit(1));
  result.painted = [&] {
    // Keeps the first paint only. A later one, after the save, would replace the old bytes with
    // the new ones.
    if (!whenPainted) whenPainted = FileBytes();
  };

  // No processEvents follows, so the paint has to happen while the key itself is handled.
  QTest::keyClick(Edit(0), Qt::Key_Return);
  ASSERT_EQ(Edit(1)->text(), QStringLiteral("42"));
  ASSERT_TRUE(whenPainted.has_value());
  EXPECT_EQ(*whenPainted, before);
  // Shows that the commit did write the file. Without this, the check above would also pass if
  // nothing were ever saved.
  EXPECT_NE(FileBytes(), before);
}

// The Enter that closes a message box is released over the line: that release is no new Enter.
TEST_F(MainWindowTest, EnterReleasedWithoutItsPressCommitsNothing) {
  Start();
  Type(0, QStringLiteral("2*3"));
  QTest::keyRelease(Edit(0), Qt::Key_Return);
  EXPECT_EQ(Edit(1)->text(), QString());
}

TEST_F(MainWindowTest, NumberFieldHoldingTextReportsAndKeepsTheResults) {
  WriteCalculator(QStringLiteral("Double.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"Amount:", u"amount", KindNumber);
    AddComputed(form, u"Double:", u"twice", u"=amount*2");
  });
  Start();
  // A successful commit first, so that there is a result, 42, for the failing one to keep.
  TypeAndEnter(0, QStringLiteral("21"));
  ASSERT_EQ(Edit(1)->text(), QStringLiteral("42"));

  TypeAndEnter(0, QStringLiteral("abc"));
  // Comparing the whole list also proves that the message came once. The field's title "Amount:"
  // is quoted without its colon.
  EXPECT_EQ(prompts.messages,
            (std::vector<ShownMessage>{
                {QStringLiteral("Number expected"), kCaption, QStringLiteral("In \"Amount\"")}}));
  EXPECT_TRUE(Edit(0)->hasFocus());
  // The caret stands at the start with nothing selected, unlike after a successful commit, which
  // selects the whole line.
  EXPECT_EQ(Edit(0)->cursorPosition(), 0);
  EXPECT_FALSE(Edit(0)->hasSelectedText());
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("42"));
  // Showing the message has used up the error, so the next command does not report it again.
  EXPECT_FALSE(ErrorPending());
}

// A line that gets the focus has its text selected, and so has the focused line after a commit
// that succeeded.
TEST_F(MainWindowTest, TheFocusedLineIsSelectedOnFocusAndAfterACommit) {
  Start();
  Type(0, QStringLiteral("12"));
  ASSERT_FALSE(Edit(0)->hasSelectedText());
  QTest::keyClick(Edit(0), Qt::Key_Return);
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("12"));
  EXPECT_EQ(Edit(0)->selectedText(), QStringLiteral("12"));

  // Setting the caret drops the selection left by the commit, so the one found at the end must
  // come from regaining the focus.
  Edit(0)->setCursorPosition(1);
  Edit(1)->setFocus();
  QTRY_VERIFY(Edit(1)->hasFocus());
  EXPECT_FALSE(Edit(1)->hasSelectedText());  // a result line is left alone
  Edit(0)->setFocus();
  QTRY_VERIFY(Edit(0)->hasFocus());
  EXPECT_EQ(Edit(0)->selectedText(), QStringLiteral("12"));
}

// The expected position is taken from the compiler by compiling the same text directly, so no
// number is fixed here.
TEST_F(MainWindowTest, FormulaErrorPutsTheCaretWhereTheCompilerStopped) {
  Start();
  TypeAndEnter(0, QStringLiteral("2*nope"));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Unknown name"));

  ValueCell probe;
  ASSERT_FALSE(CompileFormula(probe, PositionBytes{}, u"2*nope"));
  const int position = TheErrorSlot().position;
  // The direct compile left its error in the shared slot. It is cleared once the position has been
  // read.
  ClearError();
  // At position 0 the comparison below could pass without the caret ever having been placed.
  EXPECT_GT(position, 0);
  EXPECT_EQ(Edit(0)->cursorPosition(), position);
}

// A new selection recalculates at once; an error it meets waits for the next command.
TEST_F(MainWindowTest, ComboboxSelectionRecalculatesAndDefersItsError) {
  // In the combobox text "||" separates the entries and "::" an entry's title from its value, so
  // High makes level 2 and the result 20.
  WriteCalculator(QStringLiteral("Combo.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"Count:", u"how_many", KindNumber);
    AddCombo(form, u"Level:", u"level", u"Low::1||High::2");
    AddComputed(form, u"Ten times:", u"ten", u"=level*10");
  });
  Start();
  // Typed but not committed, so the recalculation set off by the combobox is what meets this bad
  // number.
  Type(0, QStringLiteral("many"));
  List(1)->setFocus();
  QTest::keyClick(List(1), Qt::Key_Down);
  EXPECT_EQ(List(1)->currentIndex(), 1);
  EXPECT_EQ(Edit(2)->text(), QStringLiteral("20"));
  EXPECT_TRUE(prompts.messages.empty());

  // Any error still waiting is reported by this command, which itself enters nothing.
  Command(kIdCancel);
  EXPECT_EQ(prompts.messages,
            (std::vector<ShownMessage>{{QStringLiteral("Number expected"), kCaption}}));
}

// The sum traces each step: 5+2=7, then 2 with A empty and counted as 0, then 1 once the combobox
// is back on its first entry.
TEST_F(MainWindowTest, ClearFieldAndClearAllFields) {
  WriteCalculator(QStringLiteral("Clear.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"A:", u"a", KindNumber);
    AddCombo(form, u"B:", u"b", u"one::1||two::2");
    AddComputed(form, u"Sum:", u"total", u"=a+b");
  });
  Start();
  TypeAndEnter(0, QStringLiteral("5"));
  List(1)->setFocus();
  QTest::keyClick(List(1), Qt::Key_Down);
  ASSERT_EQ(Edit(2)->text(), QStringLiteral("7"));

  // Clear field acts on the focused field, and the focus was still on the combobox.
  Edit(0)->setFocus();
  Command(Command::ClearField);
  EXPECT_EQ(Edit(0)->text(), QString());
  EXPECT_EQ(List(1)->currentIndex(), 1);
  EXPECT_EQ(Edit(2)->text(), QStringLiteral("2"));

  TypeAndEnter(0, QStringLiteral("5"));
  ChooseMenuItem(Main().Handle(), QStringLiteral("Clear all fields"));
  EXPECT_EQ(Edit(0)->text(), QString());
  EXPECT_EQ(List(1)->currentIndex(), 0);
  EXPECT_EQ(Edit(2)->text(), QStringLiteral("1"));
  EXPECT_TRUE(prompts.messages.empty());
}

// After each command the Field menu follows the focused field: input lines take both items,
// comboboxes only Clear field, computed fields and the rest neither.
TEST_F(MainWindowTest, FieldMenuFollowsTheFocusAfterEachCommand) {
  WriteCalculator(QStringLiteral("Menu.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"In:", u"x", KindAnyValue);
    AddCombo(form, u"Pick:", u"p", u"a||b");
    AddComputed(form, u"Out:", u"y", u"=x");
  });
  Start();
  struct Case {
    std::function<QWidget*()> focus;
    bool clearField;
    bool insertFunction;
  };
  // The case without focus comes last: it needs a widget that an earlier case focused, since
  // focusWidget() would otherwise be null.
  const Case cases[] = {
      {[&] { return ControlWidget(0); }, true, true},
      {[&] { return ControlWidget(1); }, true, false},
      {[&] { return ControlWidget(2); }, false, false},
      {[] { return nullptr; }, false, false},
  };
  for (const Case& c : cases) {
    if (QWidget* widget = c.focus()) {
      widget->setFocus();
    } else {
      QApplication::focusWidget()->clearFocus();
    }
    // The menu's state is brought up to date after a command, not when the focus moves, so one is
    // sent before the checks.
    Command(kIdCancel);
    EXPECT_EQ(Main().IsMenuItemEnabled(Command::ClearField), c.clearField);
    EXPECT_EQ(Main().IsMenuItemEnabled(Command::InsertFunction), c.insertFunction);
  }
}

TEST_F(MainWindowTest, ClearFieldWithNoFieldFocusedChangesNothing) {
  Start();
  TypeAndEnter(0, QStringLiteral("4"));
  Edit(0)->clearFocus();
  Command(Command::ClearField);
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("4"));
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("4"));
}

// Mnemonics for every menu and item, and the desktop's usual shortcuts.
TEST_F(MainWindowTest, MenuBarCarriesTheCommands) {
  // Flattens the menu bar into one string: a menu's text ends in a colon, "-" is a separator, and
  // an item's shortcuts follow its text, several being joined by "; ". A change in order, mnemonic
  // or shortcut shows up in one comparison.
  Start();
  QStringList texts;
  for (QAction* menu : Main().Handle()->findChild<QMenuBar*>()->actions()) {
    texts << menu->text() + u':';
    for (QAction* item : menu->menu()->actions()) {
      if (item->isSeparator()) {
        texts << QStringLiteral("-");
      } else {
        const QString keys = QKeySequence::listToString(item->shortcuts());
        texts << item->text() + (keys.isEmpty() ? QString() : u' ' + keys);
      }
    }
  }
  EXPECT_EQ(texts.join(u'|'),
            QStringLiteral("&Calculator:|&Open... Ctrl+O|-|&New... Ctrl+N|&Create Clone...|"
                           "Pu&blish as Web Page...|-|"
                           "&Edit... Ctrl+E|O&ptions...|-|E&xit Ctrl+Q|"
                           "&Edit:|&Undo Ctrl+Z|&Redo Ctrl+Shift+Z; Ctrl+Y|"
                           "&Field:|&Insert Function...|Clear &field|Clear &all fields|-|"
                           "&Goal Seek...|&Plot...|"
                           "&Help:|&Help F1|&About Kavel Calc"));
}

// The menu's shortcuts are the window's even while the caret is in a line: the line does not
// claim them for itself. Two commits and an undo enable Undo and Redo.
TEST_F(MainWindowTest, InputLinesLeaveTheMenuShortcutsToTheWindow) {
  Start();
  TypeAndEnter(0, QStringLiteral("1"));
  TypeAndEnter(0, QStringLiteral("2"));
  Command(Command::Undo);
  for (QAction* menu : Main().Handle()->findChild<QMenuBar*>()->actions()) {
    for (QAction* item : menu->menu()->actions()) {
      for (const QKeySequence& shortcut : item->shortcuts()) {
        const QKeyCombination keys = shortcut[0];
        // Qt sends ShortcutOverride to the focused widget before it looks for a matching shortcut.
        // A widget that accepts it gets the key as ordinary input, and the shortcut does not fire.
        QKeyEvent claim(QEvent::ShortcutOverride, keys.key(), keys.keyboardModifiers());
        // Events start out accepted, so this is cleared first. Acceptance afterwards then means
        // that the key was claimed.
        claim.ignore();
        QApplication::sendEvent(Edit(0), &claim);
        EXPECT_FALSE(claim.isAccepted()) << shortcut.toString().toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace kavel::ui_testing
