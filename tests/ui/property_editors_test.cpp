// The field editors' pages of the properties: a format from a preset with a live preview, rules,
// the visibility formula with the Insert menu, help; what a page refuses keeps the editor open,
// and Cancel leaves the properties as they were.
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

using PropertyEditorsTest = AppTest;

const QString kCaption = QStringLiteral("Kavel Calc");

// Field order matters to the tests: row 0 is the input line, row 1 the combobox, row 2 the
// computed field, and both EditField and TheForm().fields use these indexes.
void WriteLoan() {
  WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::OneLine, [](Form& form) {
    InputField& amount = AddInput(form, u"Amount:", u"amount", KindNumber);
    // Gives the amount a value before the file is written, so that the editor has something to
    // preview. Its four decimals make rounding visible: two decimals show 1,234.57.
    amount.Convert(*amount.BoundVariable(), u"1234.5678");
    // Each item is a title and the value it stands for. The value is a logical one, so a formula
    // can be just "=insured".
    AddCombo(form, u"Insured:", u"insured", u"No::FALSE||Yes::TRUE");
    AddComputed(form, u"Payment:", u"payment", u"=amount/12");
  });
}

// Opens the Edit Calculator dialog, runs the field's editor, and presses OK on the list.
void EditField(AppTest& test, int row, std::function<void(QWidget*)> inEditor) {
  // Clicking Edit... returns only when the nested editor has closed. The second step therefore
  // runs inside the first, and PressOk then meets the list again.
  ModalSteps steps({[row](QWidget* dialog) {
                      LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->setCurrentRow(row);
                      Click(dialog, QStringLiteral("Edit..."));
                      PressOk(dialog);
                    },
                    std::move(inEditor)});
  // The steps must exist before this call, because the command does not return until its dialogs
  // are closed.
  test.Command(Command::Edit);
}

void ShowPage(QWidget* editor, const QString& tab) {
  auto* tabs = editor->findChild<QTabWidget*>();
  for (int i = 0; i < tabs->count(); ++i) {
    // Returning the void call ends the search at the first match.
    if (WithoutMnemonic(tabs->tabText(i)) == tab) return tabs->setCurrentIndex(i);
  }
  // This failure does not stop the test: the caller goes on with whichever page is current.
  ADD_FAILURE() << "no page " << tab.toStdString();
}

QStringList Pages(QWidget* editor) {
  auto* tabs = editor->findChild<QTabWidget*>();
  QStringList pages;
  for (int i = 0; i < tabs->count(); ++i) pages.push_back(WithoutMnemonic(tabs->tabText(i)));
  return pages;
}

// The format page's one label that names no control.
QString Preview(QWidget* editor) {
  // The search starts at the parent of the Format line, which keeps labels of the other pages out.
  QWidget* page = LabelledAs<QLineEdit>(editor, QStringLiteral("Format:"))->parentWidget();
  for (QLabel* label : page->findChildren<QLabel*>()) {
    // A label that names a control has it as its buddy. Another label without a buddy on this page
    // could be taken for the preview.
    if (label->buddy() == nullptr) return label->text();
  }
  return {};
}

TEST_F(PropertyEditorsTest, EachKindOffersThePagesOfWhatItCanCarry) {
  WriteLoan();
  Start();
  // Indexed by row: the combobox has no Format page and the computed field has no Rules page. The
  // comparison covers the order of the tabs too.
  const QStringList expected[] = {{"Field", "Format", "Rules", "Show"},
                                  {"Field", "Rules", "Show"},
                                  {"Field", "Format", "Show"}};
  for (int row = 0; row < 3; ++row) {
    EditField(*this, row, [&expected, row](QWidget* editor) {
      EXPECT_EQ(Pages(editor), expected[row]);
      PressOk(editor);
    });
  }
}

TEST_F(PropertyEditorsTest, APresetFillsTheFormatAndThePreviewShowsTheFieldsValue) {
  WriteLoan();
  Start();
  EditField(*this, 0, [](QWidget* editor) {
    ShowPage(editor, QStringLiteral("Format"));
    auto* preset = LabelledAs<QComboBox>(editor, QStringLiteral("Preset:"));
    auto* code = LabelledAs<QLineEdit>(editor, QStringLiteral("Format:"));
    // All previews come from 1234.5678. Percent multiplies by 100, giving 123456.78%. Date takes
    // the whole part as a day number, and day 1234 counted from 30 December 1899 is 18 May 1903.
    // None clears the code, so the plain value returns.
    const struct {
      const char* preset;
      const char* code;
      const char* preview;
    } cases[] = {
        {"Number with 2 decimals", "#,##0.00", "Shows as: 1,234.57"},
        {"Currency", "$#,##0.00;-$#,##0.00", "Shows as: $1,234.57"},
        {"Percent", "0.00%", "Shows as: 123456.78%"},
        {"Scientific", "0.00E+00", "Shows as: 1.23E+03"},
        {"Date", "yyyy-mm-dd", "Shows as: 1903-05-18"},
        {"None", "", "Shows as: 1234.5678"},
    };
    for (const auto& c : cases) {
      preset->setCurrentIndex(preset->findText(QString::fromUtf8(c.preset)));
      // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
      // the test emits it itself.
      emit preset->activated(preset->currentIndex());
      EXPECT_EQ(code->text(), QString::fromUtf8(c.code));
      EXPECT_EQ(Preview(editor), QString::fromUtf8(c.preview));
    }
    // A code that is no preset turns the list to Custom. The quoted text is shown literally after
    // the number, which is rounded to one decimal.
    code->setText(QStringLiteral("#,##0.0 \"kg\""));
    EXPECT_EQ(preset->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(Preview(editor), QStringLiteral("Shows as: 1,234.6 kg"));
    // The x is the fifth character, and the message counts from one. The preview line carries the
    // error in place of a value.
    code->setText(QStringLiteral("0.00x"));
    EXPECT_TRUE(Preview(editor).endsWith(QStringLiteral("(at character 5)"))) << Preview(editor).toStdString();
    // Replaces the faulty code with a valid one before OK, so the editor can close without a
    // message.
    code->setText(QStringLiteral("$#,##0.00"));
    PressOk(editor);
  });
  EXPECT_EQ(TheForm().fields[0]->properties.format.Code(), u"$#,##0.00");
  // Moves the focus off the amount, so the text read next is that of a field not being edited.
  Edit(2)->setFocus();
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("$1,234.57"));
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PropertyEditorsTest, TheRulesPageSetsRulesAndRefusesWhatIsNoRule) {
  WriteLoan();
  Start();
  EditField(*this, 0, [this](QWidget* editor) {
    ShowPage(editor, QStringLiteral("Rules"));
    auto* minimum = LabelledAs<QLineEdit>(editor, QStringLiteral("Minimum:"));
    auto* maximum = LabelledAs<QLineEdit>(editor, QStringLiteral("Maximum:"));
    auto* valid = LabelledAs<QPlainTextEdit>(editor, QStringLiteral("Valid when:"));
    // Each refusal leaves the same editor open, so the next attempt goes on from there. The
    // messages are cleared in between because the checks compare the whole list.
    minimum->setText(QStringLiteral("lots"));
    PressOk(editor);
    EXPECT_EQ(prompts.messages, (std::vector<ShownMessage>{{QStringLiteral("Number expected"),
                                                            kCaption, QStringLiteral("In \"Minimum\"")}}));
    EXPECT_EQ(QApplication::focusWidget(), minimum);
    prompts.messages.clear();
    // The thousands separator is accepted. Both limits are numbers now, so what is refused is
    // their order: 1000 is above 10.
    minimum->setText(QStringLiteral("1,000"));
    maximum->setText(QStringLiteral("10"));
    PressOk(editor);
    EXPECT_EQ(prompts.messages, (std::vector<ShownMessage>{
                                    {QStringLiteral("The minimum is above the maximum."), kCaption}}));
    prompts.messages.clear();
    maximum->setText(QStringLiteral("1,000,000"));
    valid->setPlainText(QStringLiteral("=amount<nope"));
    PressOk(editor);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Unknown name"));
    EXPECT_EQ(QApplication::focusWidget(), valid);
    // The cursor lands on the unknown name: "=" is at 0, "amount" at 1 to 6, "<" at 7 and "nope"
    // starts at 8.
    EXPECT_EQ(valid->textCursor().position(), 8);
    prompts.messages.clear();
    valid->setPlainText(QStringLiteral("=amount<>5000"));
    LabelledAs<QLineEdit>(editor, QStringLiteral("Message when not valid:"))
        ->setText(QStringLiteral("Any amount but 5000"));
    // Ticks every checkbox in the editor; the whole number and required rules are both expected
    // below.
    for (QCheckBox* box : editor->findChildren<QCheckBox*>()) box->setChecked(true);
    PressOk(editor);
  });
  const FieldProperties& properties = TheForm().fields[0]->properties;
  EXPECT_EQ(properties.min, 1000);
  EXPECT_EQ(properties.max, 1e6);
  EXPECT_TRUE(properties.wholeNumber && properties.required);
  EXPECT_EQ(properties.validWhen.Text().text, u"=amount<>5000");
  EXPECT_EQ(properties.invalidMessage, u"Any amount but 5000");
  prompts.messages.clear();
  // 5000 is whole and lies between 1000 and 1000000, so only the formula refuses it and the custom
  // message is shown, led by the field's title.
  TypeAndEnter(0, QStringLiteral("5000"));
  EXPECT_EQ(prompts.messages,
            (std::vector<ShownMessage>{{QStringLiteral("Amount: Any amount but 5000"), kCaption}}));
}

// The Formula menu writes into the line that last had the focus; Cancel puts everything back.
TEST_F(PropertyEditorsTest, TheVisibilityFormulaTakesTheInsertMenuAndCancelLeavesAllAsItWas) {
  WriteLoan();
  Start();
  EditField(*this, 2, [](QWidget* editor) {
    ShowPage(editor, QStringLiteral("Show"));
    auto* shown = LabelledAs<QPlainTextEdit>(editor, QStringLiteral("Shown when:"));
    shown->setFocus();
    shown->setPlainText(QStringLiteral("=insured"));
    // setPlainText leaves the cursor at the start, so without this the "+" would go in front of
    // the formula.
    shown->moveCursor(QTextCursor::End);
    TriggerMenuItem(editor, QStringLiteral("+"));
    EXPECT_EQ(shown->toPlainText(), QStringLiteral("=insured+"));
    // Takes the trailing "+" away again, since OK has to accept a complete formula.
    shown->setPlainText(QStringLiteral("=insured"));
    LabelledAs<QPlainTextEdit>(editor, QStringLiteral("Help:"))->setPlainText(QStringLiteral("A month's share"));
    PressOk(editor);
  });
  EXPECT_EQ(TheForm().fields[2]->properties.visibleWhen.Text().text, u"=insured");
  EXPECT_EQ(Edit(2)->toolTip(), QStringLiteral("A month's share"));
  // The combobox stands at No, which is FALSE, so the formula just set hides the field.
  EXPECT_FALSE(Edit(2)->isVisible());

  EditField(*this, 1, [](QWidget* editor) {
    ShowPage(editor, QStringLiteral("Show"));
    auto* shown = LabelledAs<QPlainTextEdit>(editor, QStringLiteral("Shown when:"));
    shown->setFocus();
    TriggerMenuItem(editor, QStringLiteral("("));  // the combobox editor's Formula menu
    // A lone "(" is no complete formula, yet Cancel closes the editor without a refusal and the
    // field's properties stay empty.
    EXPECT_EQ(shown->toPlainText(), QStringLiteral("("));
    Leave(editor, WayOut::CancelButton);
  });
  EXPECT_FALSE(TheForm().fields[1]->properties.Any());
}

}  // namespace
}  // namespace kavel::ui_testing
