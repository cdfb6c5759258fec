// Undo and redo: every change of the design and every commit is a step named in the Edit menu;
// undoing and redoing it gives back the file and the form as they were; another calculator starts
// a new history; an input line undoes its own typing first.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

class UndoTest : public AppTest {
 public:
  // An input line and a combobox that a computed field reads.
  void StartWithALoan() {
    WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::Auto, [](Form& form) {
      AddInput(form, u"Amount:", u"amount", KindNumber);
      AddCombo(form, u"Size:", u"size", u"S::1||L::2");
      AddComputed(form, u"Total:", u"total", u"=amount*size");
    });
    Start();
    TypeAndEnter(0, QStringLiteral("3"));
    Main().Document().History().clear();
  }

  QByteArray FileBytes() {
    QFile file(ToQString(Main().Document().Current()->path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  // What the form shows, label by label and control by control, in form order.
  QStringList Display() {
    QStringList shown;
    for (QWidget* widget :
         Main().View().FieldArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (auto* label = qobject_cast<QLabel*>(widget)) shown << label->text();
      if (auto* line = qobject_cast<QLineEdit*>(widget)) shown << line->text();
      if (auto* list = qobject_cast<QComboBox*>(widget)) shown << list->currentText();
    }
    return shown;
  }

  QAction* EditMenuItem(kavel::Command command) {
    const QString plain =
        command == Command::Undo ? QStringLiteral("&Undo") : QStringLiteral("&Redo");
    for (QAction* item : Main().Handle()->findChild<QMenuBar*>()->findChildren<QAction*>()) {
      if (item->text().startsWith(plain)) return item;
    }
    ADD_FAILURE() << "no item " << plain.toStdString();
    return nullptr;
  }

  // Runs the Edit Calculator dialog with the step and OK.
  void EditCalculator(const std::function<void(QWidget*)>& step,
                      std::vector<ModalSteps::Step> editors = {}) {
    editors.insert(editors.begin(), [step](QWidget* dialog) {
      step(dialog);
      PressOk(dialog);
    });
    ModalSteps steps(std::move(editors));
    Command(Command::Edit);
  }
};

void SelectLine(QWidget* dialog, int row) {
  LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->setCurrentRow(row);
}

struct State {
  QByteArray file;
  QStringList display;
  bool operator==(const State&) const = default;
};

TEST_F(UndoTest, EveryStepIsUndoneAndRedoneInTheFileAndOnTheForm) {
  StartWithALoan();
  const struct {
    const char* name;  // as the Edit menu names the step
    std::function<void(UndoTest&)> make;
    int messages = 0;  // "size no longer exists", as the step is made and made again
  } steps[] = {
      {"Input in \"Amount\"", [](UndoTest& t) { t.TypeAndEnter(0, QStringLiteral("7")); }},
      {"Input in \"Size\"",
       [](UndoTest& t) {
         t.List(1)->setCurrentIndex(1);
         emit t.List(1)->activated(1);
       }},
      {"Clear \"Amount\"",
       [](UndoTest& t) {
         t.Edit(0)->setFocus();
         t.Command(Command::ClearField);
       }},
      {"Clear All Fields", [](UndoTest& t) { t.Command(Command::ClearAllFields); }},
      {"Add \"Extra\"",
       [](UndoTest& t) {
         t.EditCalculator([](QWidget* dialog) { Click(dialog, QStringLiteral("Add...")); },
                          {[](QWidget* editor) {
                            LabelledAs<QLineEdit>(editor, "Title:")->setText("Extra:");
                            PressOk(editor);
                          }});
       }},
      {"Edit \"Cost\"",
       [](UndoTest& t) {
         t.EditCalculator(
             [](QWidget* dialog) {
               SelectLine(dialog, 0);
               Click(dialog, QStringLiteral("Edit..."));
             },
             {[](QWidget* editor) {
               LabelledAs<QLineEdit>(editor, "Title:")->setText("Cost:");
               PressOk(editor);
             }});
       }},
      {"Delete \"Size\"",
       [](UndoTest& t) {
         t.prompts.answerYes = true;  // the total reads it
         t.EditCalculator([](QWidget* dialog) {
           SelectLine(dialog, 1);
           Click(dialog, QStringLiteral("Delete"));
         });
         t.prompts.answerYes = false;
       },
       2},
      {"Move \"Total\" Up",
       [](UndoTest& t) {
         t.EditCalculator([](QWidget* dialog) {
           SelectLine(dialog, 2);
           Click(dialog, QStringLiteral("Up"));
         });
       }},
      {"Options",
       [](UndoTest& t) {
         ModalSteps options({[](QWidget* dialog) {
           LabelledAs<QComboBox>(dialog, QStringLiteral("Fields style:"))->setCurrentIndex(2);
           PressOk(dialog);
         }});
         t.Command(Command::Options);
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    prompts.messages.clear();
    const State before{FileBytes(), Display()};
    step.make(*this);
    const State after{FileBytes(), Display()};
    ASSERT_NE(after, before);
    EXPECT_EQ(EditMenuItem(Command::Undo)->text(), QStringLiteral("&Undo ") + step.name);
    Command(Command::Undo);
    EXPECT_EQ((State{FileBytes(), Display()}), before);
    EXPECT_EQ(EditMenuItem(Command::Redo)->text(), QStringLiteral("&Redo ") + step.name);
    Command(Command::Redo);
    EXPECT_EQ((State{FileBytes(), Display()}), after);
    Command(Command::Undo);  // the next step starts from the loan as it was
    EXPECT_EQ(prompts.messages,
              std::vector<ShownMessage>(step.messages, {QStringLiteral("size no longer exists"),
                                                        QStringLiteral("Kavel Calc")}));
  }
  // The steps undone last are replaced by the next one made.
  EXPECT_TRUE(EditMenuItem(Command::Redo)->isEnabled());
  TypeAndEnter(0, QStringLiteral("8"));
  EXPECT_FALSE(EditMenuItem(Command::Redo)->isEnabled());
  EXPECT_EQ(EditMenuItem(Command::Redo)->text(), QStringLiteral("&Redo"));
}

// Each change in one Edit Calculator dialog is a step of its own; Cancel leaves none, and a commit
// that changes nothing is no step.
TEST_F(UndoTest, EachChangeInTheDialogIsAStepAndCancelOrNothingNewIsNone) {
  StartWithALoan();
  const State start{FileBytes(), Display()};
  EditCalculator([](QWidget* dialog) {
    SelectLine(dialog, 2);
    Click(dialog, QStringLiteral("Up"));
    Click(dialog, QStringLiteral("Up"));
  });
  ModalSteps cancelled({[](QWidget* dialog) {
    SelectLine(dialog, 0);
    Click(dialog, QStringLiteral("Down"));
    Click(dialog, QStringLiteral("Cancel"));
  }});
  Command(Command::Edit);
  TypeAndEnter(0, QStringLiteral("3"));  // as it was
  QUndoStack& history = Main().Document().History();
  ASSERT_EQ(history.count(), 2);
  EXPECT_EQ(history.text(0), QStringLiteral("Move \"Total\" Up"));
  EXPECT_EQ(history.text(1), QStringLiteral("Move \"Total\" Up"));
  Command(Command::Undo);
  Command(Command::Undo);
  EXPECT_EQ((State{FileBytes(), Display()}), start);
  EXPECT_FALSE(EditMenuItem(Command::Undo)->isEnabled());
}

TEST_F(UndoTest, AnotherCalculatorStartsANewHistory) {
  StartWithALoan();
  TypeAndEnter(0, QStringLiteral("4"));
  ASSERT_TRUE(EditMenuItem(Command::Undo)->isEnabled());
  prompts.chosenPaths = {DocumentsPath(QStringLiteral("Other.ca"))};
  Command(Command::New);
  EXPECT_FALSE(EditMenuItem(Command::Undo)->isEnabled());
  EXPECT_EQ(EditMenuItem(Command::Undo)->text(), QStringLiteral("&Undo"));
}

// Ctrl+Z in a line holding an edit not yet committed takes back the typing; once the line shows
// the committed value, Ctrl+Z is the Edit menu's.
TEST_F(UndoTest, ALineUndoesItsOwnTypingBeforeTheHistory) {
  StartWithALoan();
  TypeAndEnter(0, QStringLiteral("5"));
  Type(0, QStringLiteral("6"));
  QTest::keyClick(Edit(0), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("5"));
  EXPECT_EQ(Edit(2)->text(), QStringLiteral("5"));
  QTest::keyClick(Edit(0), Qt::Key_Return);
  QTest::keyClick(Edit(0), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("3"));
  EXPECT_EQ(Edit(2)->text(), QStringLiteral("3"));
}

}  // namespace
}  // namespace kavel::ui_testing
