// Calculator > Examples... and the window's line about the examples, as the user meets them: the
// line after opening and after each change of the design, the dialog's list with each example's
// state, Add current, Delete, Cancel, and undo of what the dialog did.
#include <QAccessible>
#include <QLineEdit>
#include <QListWidget>

#include "document/calculator_commands.h"
#include "tests/ui/ui_test_support.h"
#include "ui/examples_dialog.h"

namespace kavel::ui_testing {
namespace {

using ExamplesDialogTest = AppTest;

// Puts the text through the field's own conversion, so a number field ends up holding the number
// 0.05 and not the string. The field must already be bound to a variable, because the result of
// BoundVariable is dereferenced here.
void SetInput(InputField& field, std::u16string_view typed) {
  field.Convert(*field.BoundVariable(), typed);
}

// A loan whose examples are two that match and one that does not.
QString WriteLoanWithExamples(bool withExamples = true) {
  return WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::Auto, [withExamples](Form& form) {
    SetInput(AddInput(form, u"Rate:", u"annual", KindNumber), u"0.05");
    SetInput(AddInput(form, u"Amount:", u"amount", KindNumber), u"200000");
    AddComputed(form, u"Payment:", u"payment", u"=Round(Pmt(annual/12,360,amount),2)");
    if (!withExamples) return;
    // Each entry is a name, the inputs it sets and the results it expects. "as is" sets nothing,
    // so it follows the form and stops matching once Amount changes; "half" sets only the amount
    // and still takes the rate from the form. "wrong" fails by design: at rate 0 the payment is
    // -200000/360 = -555.56, not 1.
    form.calculator.examples = {
        {u"as is", {}, {{u"payment", u"-1073.64"}}},
        {u"half", {{u"amount", u"100000"}}, {{u"payment", u"-536.82"}}},
        {u"wrong", {{u"annual", u"0"}}, {{u"payment", u"1"}}},
    };
  });
}

QStringList ListTexts(QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

TEST_F(ExamplesDialogTest, TheWindowSaysHowManyExamplesMatch) {
  WriteLoanWithExamples(false);
  Start();
  EXPECT_FALSE(Main().ExamplesLine()->isVisible());
  Stop();
  // The same file is written again between Stop and Start, so the second window opens the version
  // with examples.
  WriteLoanWithExamples();
  Start();
  EXPECT_TRUE(Main().ExamplesLine()->isVisible());
  EXPECT_EQ(Main().ExamplesLine()->text(), QStringLiteral("Examples: 2 of 3 match; failing: wrong"));
}

TEST_F(ExamplesDialogTest, ListsTheExamplesAddsTheCurrentOneDeletesAndIsUndone) {
  WriteLoanWithExamples();
  Start();
  // Makes "as is" fail, as it takes its amount from the form: three quarters of -1073.64 is
  // -805.23. "half" brings its own amount and still matches; "wrong" now gives -150000/360 =
  // -416.67.
  TypeAndEnter(1, QStringLiteral("150000"));
  ModalSteps steps({[](QWidget* dialog) {
    auto* list = LabelledAs<QListWidget>(dialog, QStringLiteral("Examples:"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name),
              QStringLiteral("Examples"));
    EXPECT_EQ(ListTexts(list),
              (QStringList{QStringLiteral("as is: fails: payment shows \"-805.23\", expected \"-1073.64\""),
                           QStringLiteral("half: matches"),
                           QStringLiteral("wrong: fails: payment shows \"-416.67\", expected \"1\"")}));
    auto* name = LabelledAs<QLineEdit>(dialog, QStringLiteral("Name:"));
    // Three examples exist, so the suggested name counts on to 4.
    EXPECT_EQ(name->text(), QStringLiteral("Example 4"));
    name->setText(QStringLiteral("now"));
    Click(dialog, QStringLiteral("Add current"));
    EXPECT_EQ(list->count(), 4);
    // The new example records what the form holds and shows now, so it matches at once.
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("now: matches"));
    EXPECT_EQ(list->currentRow(), 3);
    // Row 2 is "wrong". Deleting it moves "now" up from row 3, which the joined texts below check
    // along with the order.
    list->setCurrentRow(2);
    Click(dialog, QStringLiteral("Delete"));
    EXPECT_EQ(ListTexts(list).join(u'|'),
              QStringLiteral("as is: fails: payment shows \"-805.23\", expected \"-1073.64\"|"
                             "half: matches|now: matches"));
    PressOk(dialog);
  }});
  Command(Command::Examples);
  EXPECT_EQ(Main().ExamplesLine()->text(), QStringLiteral("Examples: 2 of 3 match; failing: as is"));
  // Adding and deleting are separate undo steps with the later one on top, even though both were
  // done in one visit to the dialog.
  EXPECT_EQ(Main().Document().History().undoText(), QStringLiteral("Delete Example \"wrong\""));
  // Brings back "wrong": four examples, of which "half" and "now" match. The next undo takes "now"
  // away and leaves one match of three.
  Command(Command::Undo);
  EXPECT_EQ(Main().ExamplesLine()->text(),
            QStringLiteral("Examples: 2 of 4 match; failing: as is, wrong"));
  Command(Command::Undo);
  EXPECT_EQ(Main().ExamplesLine()->text(),
            QStringLiteral("Examples: 1 of 3 match; failing: as is, wrong"));
  // Redoes only the adding, not the deletion, so the file must hold four examples with "now" last.
  Command(Command::Redo);
  // Saved as every change is.
  Stop();
  std::unique_ptr<Calculator> saved;
  OpenCalculator(saved, ToU16String(DocumentsPath(QStringLiteral("Loan.ca"))));
  ASSERT_EQ(saved->examples.size(), 4u);
  EXPECT_EQ(saved->examples[3].name, u"now");
  // Both inputs are recorded, also the rate that nobody changed. The comparison depends on order:
  // amount comes before annual, although Rate is first on the form.
  EXPECT_EQ(saved->examples[3].inputs,
            (std::vector<ExampleEntry>{{u"amount", u"150000"}, {u"annual", u"0.05"}}));
}

// Cancel puts the examples back, and a name already given is replaced only when the user agrees.
TEST_F(ExamplesDialogTest, CancelAndAReplacedNameChangeNothingUnasked) {
  WriteLoanWithExamples();
  Start();
  const auto addAs = [](QWidget* dialog, const QString& name) {
    LabelledAs<QLineEdit>(dialog, QStringLiteral("Name:"))->setText(name);
    Click(dialog, QStringLiteral("Add current"));
  };
  ModalSteps steps({[&](QWidget* dialog) {
                      // Names are compared without regard to case, so "HALF" meets the existing
                      // "half" and raises the question.
                      addAs(dialog, QStringLiteral("HALF"));  // not agreed: kept as it was
                      addAs(dialog, QStringLiteral("new one"));
                      Click(dialog, QStringLiteral("Cancel"));
                    },
                    [&](QWidget* dialog) {
                      prompts.answerYes = true;
                      addAs(dialog, QStringLiteral("HALF"));
                      auto* list = LabelledAs<QListWidget>(dialog, QStringLiteral("Examples:"));
                      // The replacement keeps row 1 but takes the new spelling. It matches because
                      // it now holds the form's own values.
                      EXPECT_EQ(list->item(1)->text(), QStringLiteral("HALF: matches"));
                      // Escape has to discard the replacement just as the Cancel button does.
                      QTest::keyClick(dialog, Qt::Key_Escape);
                    }});
  Command(Command::Examples);
  // Checked before the second run, which asks again. One question also shows that "new one", a
  // name not yet taken, was added without asking.
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_EQ(prompts.questions[0].text,
            QStringLiteral("An example named half exists. Replace it with what the calculator "
                           "holds now?"));
  EXPECT_EQ(Main().Document().Current()->examples.size(), 3u);
  Command(Command::Examples);
  EXPECT_EQ(Main().Document().Current()->examples[1].name, u"half");
  // Nothing else was changed in this test, so an undo step here could only be one that the
  // cancelled dialogs left behind.
  EXPECT_FALSE(Main().Document().History().canUndo());
  EXPECT_EQ(Main().ExamplesLine()->text(), QStringLiteral("Examples: 2 of 3 match; failing: wrong"));
}

}  // namespace
}  // namespace kavel::ui_testing
