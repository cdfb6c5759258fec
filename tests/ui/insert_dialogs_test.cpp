// Insert Function and Insert Character: the categories and their lines, the recently used
// functions and their order, where the caret goes after an insertion, and what Cancel leaves.
#include "ui/insert_dialogs.h"

#include <QComboBox>
#include <QListWidget>

#include "engine/strings.h"
#include "functions/catalogue.h"
#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

using InsertDialogsTest = AppTest;

// Dereferences the lookup's result without a check, so the name must be one the catalogue knows.
int Number(std::u16string_view name) {
  return *FindFunction(name);
}

// Takes a snapshot of the list as it stands. Switching the category refills the list, so a caller
// has to read the lines again after ShowCategory.
QStringList FunctionLines(QWidget* dialog) {
  QStringList lines;
  auto* list = LabelledAs<QListWidget>(dialog, QStringLiteral("Function:"));
  for (int row = 0; row < list->count(); ++row) lines << list->item(row)->text();
  return lines;
}

// The index is the position in the combo box: 0 is All, 1 Most Recently Used, 2 Math & Trig, and
// so on to 9 for Database. Moving a category in the dialog shifts the numbers used throughout
// these tests.
void ShowCategory(QWidget* dialog, int category) {
  LabelledAs<QComboBox>(dialog, QStringLiteral("Category:"))->setCurrentIndex(category);
}

// Picks the line that starts with the function's name and a parenthesis.
void ChooseFunction(QWidget* dialog, const QString& name) {
  auto* list = LabelledAs<QListWidget>(dialog, QStringLiteral("Function:"));
  for (int row = 0; row < list->count(); ++row) {
    // The parenthesis ends the name, so that asking for Count does not stop at the line
    // "CountA(number, number, ...)".
    if (list->item(row)->text().startsWith(name + u'(')) {
      list->setCurrentRow(row);
      return;
    }
  }
  // A non-fatal failure that leaves the selection as it was: the step goes on to its OK or Cancel
  // instead of leaving the modal dialog waiting.
  ADD_FAILURE() << name.toStdString() << " is not listed";
}

TEST(MoveToFrontTest, KeepsEachNumberOnceMostRecentFirst) {
  RecentFunctions recent = kNoRecentFunctions;
  MoveToFront(recent, 5);
  MoveToFront(recent, 7);
  MoveToFront(recent, 5);
  // The second 5 moves the entry already there instead of adding another, and -1 fills the slots
  // not yet used.
  EXPECT_EQ(recent, (RecentFunctions{5, 7, -1, -1, -1, -1, -1, -1, -1, -1}));
  // Ten new numbers for ten slots: 5 and 7 are pushed out at the end, and the last one added, 19,
  // stands first.
  for (int number = 10; number < 20; ++number) MoveToFront(recent, number);
  EXPECT_EQ(recent, (RecentFunctions{19, 18, 17, 16, 15, 14, 13, 12, 11, 10}));
  // 10 sits in the last slot of a full list. Moving it to the front shifts the other nine back by
  // one and drops none of them.
  MoveToFront(recent, 10);
  EXPECT_EQ(recent, (RecentFunctions{10, 19, 18, 17, 16, 15, 14, 13, 12, 11}));
}

TEST_F(InsertDialogsTest, CategoriesOfferTheirEvaluatedFunctionsSorted) {
  Start();
  Edit(0)->setFocus();
  // The steps have to be in place before the command, because they run while the dialog it opens
  // is waiting. One step serves one opening and must end by closing the dialog.
  ModalSteps steps({[](QWidget* dialog) {
    auto* categories = LabelledAs<QComboBox>(dialog, QStringLiteral("Category:"));
    QStringList names;
    for (int i = 0; i < categories->count(); ++i) names << categories->itemText(i);
    EXPECT_EQ(names,
              (QStringList{"All", "Most Recently Used", "Math & Trig", "Statistical", "Financial",
                           "Date & Time", "Logical", "Text", "Information & Lookup",
                           "Database"}));
    EXPECT_EQ(categories->currentIndex(), 0);
    const QStringList all = FunctionLines(dialog);
    EXPECT_TRUE(all.contains(QStringLiteral("Sum(number, number, ...)")));
    EXPECT_TRUE(all.contains(QStringLiteral("Pi()")));
    for (const QString& line : all) {
      // All is narrower than the categories together: Len is absent here, yet the Text category
      // below must list it.
      EXPECT_FALSE(line.startsWith(QStringLiteral("Len(")) ||
                   line.startsWith(QStringLiteral("IsBlank(")))
          << line.toStdString();
    }
    QStringList sorted = all;
    // Compares without regard to case, so that a name's capitals, as in "IsRef", do not affect its
    // place.
    std::ranges::sort(sorted, [](const QString& a, const QString& b) {
      return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(all, sorted);
    EXPECT_EQ(LabelledAs<QListWidget>(dialog, QStringLiteral("Function:"))->currentRow(), 0);

    // Every evaluated function is offered in its own category, and no other row anywhere.
    int offered = 0;
    // Starts at 2 because All and Most Recently Used repeat functions that belong to the other
    // categories and would count them twice.
    for (int category = 2; category <= 9; ++category) {
      ShowCategory(dialog, category);
      offered += FunctionLines(dialog).size();
    }
    int evaluated = 0;
    for (FunctionNumber number = 0; number < kFunctionCount; ++number)
      evaluated += IsEvaluated(number);
    EXPECT_EQ(offered, evaluated);

    // The counting and information functions evaluated on plain arguments, each in its own.
    ShowCategory(dialog, 3);
    EXPECT_TRUE(FunctionLines(dialog).contains(QStringLiteral("Count(number, number, ...)")));
    EXPECT_TRUE(FunctionLines(dialog).contains(QStringLiteral("CountA(number, number, ...)")));
    ShowCategory(dialog, 8);
    EXPECT_TRUE(FunctionLines(dialog).contains(QStringLiteral("IsRef(value)")));
    // The lookups and the database functions take tables' ranges; the functions that stand for a
    // sheet's cell addresses stay out.
    EXPECT_TRUE(FunctionLines(dialog).contains(QStringLiteral("VLookup(lookupValue, data, column)")));
    for (const QString& line : FunctionLines(dialog)) {
      EXPECT_FALSE(line.startsWith(QStringLiteral("Offset(")) || line.startsWith(QStringLiteral("Row(")))
          << line.toStdString();
    }
    ShowCategory(dialog, 9);
    EXPECT_TRUE(FunctionLines(dialog).contains(QStringLiteral("Dsum(database, field, criteria)")));

    ShowCategory(dialog, 7);
    EXPECT_TRUE(FunctionLines(dialog).contains(QStringLiteral("T(value)")));
    EXPECT_TRUE(FunctionLines(dialog).contains(QStringLiteral("Len(text)")));
    ChooseFunction(dialog, QStringLiteral("Len"));
    const FunctionEntry& len = FunctionCatalogue()[Number(u"Len")];
    QStringList labels;
    // Read after Len is chosen, since the description on show belongs to the current line.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(ToQString(StringResource(len.descriptionId))));
    Click(dialog, QStringLiteral("Cancel"));
  }});
  Command(Command::InsertFunction);
  // The dialog was cancelled, yet the category shown last, Text, is still remembered for the next
  // opening.
  EXPECT_EQ(app->lastFunctionCategory, 7);
}

// Inserting Sqrt puts it first; the next opening puts Average back in front.
TEST_F(InsertDialogsTest, MostRecentlyUsedFollowsTheInsertions) {
  Start();
  Edit(0)->setFocus();
  ModalSteps steps({[](QWidget* dialog) {
                      ShowCategory(dialog, 1);
                      // Nothing has been inserted yet: Average is here because opening the dialog
                      // moves it to the front.
                      EXPECT_EQ(FunctionLines(dialog),
                                QStringList{QStringLiteral("Average(number, number, ...)")});
                      // Sqrt is not among the recent functions yet, so it has to be chosen from
                      // All. This also makes 0 the category that the second opening must restore.
                      ShowCategory(dialog, 0);
                      ChooseFunction(dialog, QStringLiteral("Sqrt"));
                      PressOk(dialog);
                    },
                    [](QWidget* dialog) {
                      // The category shown last comes back.
                      EXPECT_EQ(LabelledAs<QComboBox>(dialog, "Category:")->currentIndex(), 0);
                      ShowCategory(dialog, 1);
                      EXPECT_EQ(FunctionLines(dialog),
                                (QStringList{"Average(number, number, ...)", "Sqrt(number)"}));
                      Click(dialog, QStringLiteral("Cancel"));
                    }});
  Command(Command::InsertFunction);
  // The opening puts Average first, then OK puts Sqrt before it. The second opening moves Average
  // to the front again and Cancel adds nothing, which swaps the two.
  EXPECT_EQ(app->recentFunctions[0], Number(u"Sqrt"));
  EXPECT_EQ(app->recentFunctions[1], Number(u"Average"));
  Command(Command::InsertFunction);
  EXPECT_EQ(app->recentFunctions[0], Number(u"Average"));
  EXPECT_EQ(app->recentFunctions[1], Number(u"Sqrt"));
  Stop();
  const QByteArray stored = TheSettings().value(QStringLiteral("UsedFn")).toByteArray();
  // Ten entries of four bytes, so the second entry starts at byte 4. Comparing one byte with a
  // function's number relies on the low byte coming first and on the number fitting in a char.
  ASSERT_EQ(stored.size(), 40);
  EXPECT_EQ(stored[0], Number(u"Average"));
  EXPECT_EQ(stored[4], Number(u"Sqrt"));
}

// A function with arguments leaves the caret between its parentheses, one without after them.
TEST_F(InsertDialogsTest, InsertedFunctionPutsTheCaretWhereTheUserTypesNext) {
  Start();
  struct Case {
    QString function;
    QString before;
    int selectFrom, selectLength;
    QString after;
    int caret;
  };
  // "2*Pi()" has six characters, so caret 6 is its end; in "1+Sum()" the same 6 lies between the
  // parentheses. The last case selects "old", which the insertion must replace.
  const Case cases[] = {
      {"Pi", "2*", 2, 0, "2*Pi()", 6},
      {"Sum", "1+", 2, 0, "1+Sum()", 6},
      {"Sum", "1+old", 2, 3, "1+Sum()", 6},
  };
  for (const Case& c : cases) {
    Activate();  // back from the last dialog
    Type(0, c.before);
    Edit(0)->setSelection(c.selectFrom, c.selectLength);
    // Captures by reference, which holds because the command below runs the step within the same
    // pass of the loop, while c still exists.
    ModalSteps steps({[&](QWidget* dialog) {
      ChooseFunction(dialog, c.function);
      PressOk(dialog);
    }});
    Command(Command::InsertFunction);
    EXPECT_EQ(Edit(0)->text(), c.after);
    EXPECT_EQ(Edit(0)->cursorPosition(), c.caret) << c.function.toStdString();
  }
}

TEST_F(InsertDialogsTest, CancelAndOkWithoutALineInsertNothing) {
  Start();
  Type(0, QStringLiteral("7"));
  const RecentFunctions before = app->recentFunctions;
  ModalSteps steps({[](QWidget* dialog) {
                      ChooseFunction(dialog, QStringLiteral("Sqrt"));
                      Click(dialog, QStringLiteral("Cancel"));
                    },
                    [](QWidget* dialog) {
                      // Row -1 leaves the list without a current line, so OK has no function to
                      // insert.
                      LabelledAs<QListWidget>(dialog, "Function:")->setCurrentRow(-1);
                      PressOk(dialog);
                    }});
  Command(Command::InsertFunction);
  Command(Command::InsertFunction);
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("7"));
  // Only the opening's own move of Average.
  RecentFunctions expected = before;
  // One move stands for two openings: moving a number that is already in front changes nothing.
  MoveToFront(expected, kAverageFunction);
  EXPECT_EQ(app->recentFunctions, expected);
}

// Double-clicking a line is OK.
TEST_F(InsertDialogsTest, DoubleClickInsertsTheFunction) {
  Start();
  Type(0, QString());
  ModalSteps steps({[](QWidget* dialog) {
    ChooseFunction(dialog, QStringLiteral("Abs"));
    auto* list = LabelledAs<QListWidget>(dialog, "Function:");
    // Raises the list's signal directly instead of playing mouse events. The step presses no
    // button, so the signal alone has to close the dialog.
    emit list->itemDoubleClicked(list->currentItem());
  }});
  Command(Command::InsertFunction);
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("Abs()"));
}

TEST_F(InsertDialogsTest, InsertCharacterOffersItsCharactersInOrder) {
  Start();
  Type(0, QStringLiteral("ab"));
  Edit(0)->setCursorPosition(1);
  ModalSteps steps({[](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Insert Character"));
    auto* list = dialog->findChild<QListWidget*>();
    QString characters;
    // Joins the rows into one string, so that a missing, extra or misplaced character shows in a
    // single comparison.
    for (int row = 0; row < list->count(); ++row) characters += list->item(row)->text();
    EXPECT_EQ(characters, QStringLiteral(":.,;=+-*/()!?@#$%^&[]{}\\~'\""));
    EXPECT_EQ(list->currentRow(), 0);
    // Rows count from 0, so row 3 is the semicolon, which lands at caret 1 between "a" and "b".
    list->setCurrentRow(3);
    PressOk(dialog);
  }});
  Command(40055);
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("a;b"));
}

// The main window's character commands put the locale's separators and the operators at the
// caret of the focused line.
TEST_F(InsertDialogsTest, CharacterCommandsInsertIntoTheFocusedLine) {
  Start();
  Type(0, QString());
  // Eight commands, one character each. The text comes out in command order only if the caret
  // moves past each character inserted.
  for (int id = 40056; id <= 40063; ++id) Command(id);
  EXPECT_EQ(Edit(0)->text(), QStringLiteral(".+-*/(),"));
}

}  // namespace
}  // namespace kavel::ui_testing
