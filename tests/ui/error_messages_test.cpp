// Errors that say where, what and what to do: the box's icon and width, the field, the culprit
// and a hint below the message, results a failed commit left out of date, fields named like
// functions, and names that formulas cannot reach.
#include <QAccessible>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyle>
#include <span>

#include "tests/ui/ui_test_support.h"
#include "ui/edit_calculator_dialog.h"

namespace kavel::ui_testing {
namespace {

const QString kCaption = QStringLiteral("Kavel Calc");

// A text typed into a field and committed, and the box that shows: its message and detail.
struct BoxCase {
  std::size_t field;
  const char* typed;
  const char* message;
  const char* detail;
};

class ErrorMessagesTest : public AppTest {
 protected:
  void ExpectBoxes(std::span<const BoxCase> cases) {
    for (const BoxCase& row : cases) {
      SCOPED_TRACE(row.typed);
      prompts.messages.clear();
      TypeAndEnter(row.field, QString::fromUtf8(row.typed));
      EXPECT_EQ(prompts.messages,
                (std::vector<ShownMessage>{
                    {QString::fromUtf8(row.message), kCaption, QString::fromUtf8(row.detail)}}));
      Type(row.field, QString());
    }
  }
};

// An input line of each kind that fails in its own way, and a result of both.
void WriteTwoInputs() {
  WriteCalculator(QStringLiteral("Two.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"Amount:", u"amount", KindNumber);
    AddInput(form, u"Anything:", u"anything", KindAnyValue);
    AddComputed(form, u"Sum:", u"total", u"=amount+anything");
  });
}

TEST_F(ErrorMessagesTest, AFailedCommitNamesTheFieldAndTheTextAtTheError) {
  WriteTwoInputs();
  Start();
  const BoxCase cases[] = {
      {0, "abc", "Number expected", "In \"Amount\""},
      {1, "=2*nope+1", "Unknown name", "In \"Anything\", at \"nope\""},
      {1, "=2 # 3", "Unexpected character", "In \"Anything\", at \"#\""},
      {1, "=Sqrt(4,1)", "Too many arguments", "In \"Anything\", at \")\""},
      {1, "=(1+2", "\")\" missing", "In \"Anything\""},  // at the end: nothing to quote
  };
  ExpectBoxes(cases);
}

// A good commit after the failed one shows every result up to date, also one whose value is the
// same as before.
TEST_F(ErrorMessagesTest, ResultsAFailedCommitLeftBehindShowOutOfDateUntilTheNextCommit) {
  WriteTwoInputs();
  Start();
  TypeAndEnter(0, QStringLiteral("2"));
  ASSERT_EQ(Edit(2)->text(), QStringLiteral("2"));
  const QColor current = Edit(2)->palette().color(QPalette::Text);
  const QColor typed = Edit(1)->palette().color(QPalette::Text);

  const struct {
    const char* recovery;
    const char* result;
  } cases[] = {{"3", "5"}, {"0", "2"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.recovery);
    TypeAndEnter(0, QStringLiteral("2"));
    TypeAndEnter(1, QStringLiteral("0"));
    prompts.messages.clear();
    TypeAndEnter(1, QStringLiteral("=1+"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(Edit(2)->text(), QStringLiteral("2"));
    EXPECT_NE(Edit(2)->palette().color(QPalette::Text), current);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Edit(2))->text(QAccessible::Description),
              QStringLiteral("Out of date"));
    EXPECT_EQ(Edit(1)->palette().color(QPalette::Text), typed);  // what was typed stays as it is

    TypeAndEnter(1, QString::fromUtf8(row.recovery));
    EXPECT_EQ(Edit(2)->text(), QString::fromUtf8(row.result));
    EXPECT_EQ(Edit(2)->palette().color(QPalette::Text), current);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Edit(2))->text(QAccessible::Description),
              QString());
  }
}

// The box as the program shows it: a warning, the detail on a line below, and wide enough for
// the caption beside the title bar's buttons.
TEST_F(ErrorMessagesTest, TheErrorBoxWarnsAndFitsItsCaption) {
  const std::unique_ptr<QMessageBox> box = MakeErrorBox(
      nullptr, QStringLiteral("Unknown name"), QStringLiteral("In \"Rate\", at \"x\""), kCaption);
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  EXPECT_EQ(box->text(), QStringLiteral("Unknown name"));
  EXPECT_EQ(box->informativeText(), QStringLiteral("In \"Rate\", at \"x\""));
  box->show();
  QFont title = box->font();
  title.setBold(true);
  const int titleBar = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box.get());
  EXPECT_GE(box->width(), QFontMetrics(title).horizontalAdvance(kCaption) + 3 * titleBar);
  box->hide();
}

// The names calculators are given are also names of functions: formulas read such a field as the
// field unless a "(" follows, typed into a line and written in the formula editor alike.
TEST_F(ErrorMessagesTest, FieldsNamedLikeFunctionsAreReadAsTheFields) {
  const std::u16string_view names[] = {u"rate",  u"pv",  u"fv",   u"nper",  u"year",
                                       u"month", u"day", u"time", u"value", u"text",
                                       u"n",     u"t",   u"sum",  u"count", u"round"};
  WriteCalculator(QStringLiteral("Names.ca"), FieldsStyle::OneLine, [&names](Form& form) {
    for (const std::u16string_view name : names) AddInput(form, u"", name, KindNumber);
    AddComputed(form, u"All:", u"all",
                u"=rate+pv+fv+nper+year+month+day+time+value+text+n+t+sum+count+round");
    AddComputed(form, u"Calls:", u"calls", u"=0");
    AddInput(form, u"Check:", u"check", KindFormula);
    AddComputed(form, u"Checked:", u"checked", u"=check");
  });
  Start();
  for (std::size_t i = 0; i < std::size(names); ++i) TypeAndEnter(i, QString::number(i + 1));
  EXPECT_EQ(Edit(15)->text(), QStringLiteral("120"));

  ModalSteps steps(
      {[](QWidget* dialog) {
         LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->setCurrentRow(16);
         Click(dialog, QStringLiteral("Edit..."));
         PressOk(dialog);
       },
       [](QWidget* editor) {
         LabelledAs<QPlainTextEdit>(editor, "Formula:")
             ->setPlainText(QStringLiteral(
                 "=Sum(sum, count) * Round (round/10, 0) + -Pmt(rate/100/12, n*12, pv)"));
         PressOk(editor);
       }});
  Command(Command::Edit);
  EXPECT_EQ(prompts.messages, std::vector<ShownMessage>{});
  EXPECT_EQ(Edit(16)->text(), QStringLiteral("54.016006429079"));  // 27 * 2 + 0.016...

  TypeAndEnter(17, QStringLiteral("=If(sum > count, t, text) & T(\"!\") & Value(\"1\")"));
  EXPECT_EQ(prompts.messages, std::vector<ShownMessage>{});
  EXPECT_EQ(Edit(18)->text(), QStringLiteral("10!1"));
}

// A field named true or false: formulas read the word as the logical value, the message of a
// formula that stops there says which field was meant, and the editor notes it under the name.
void WriteTrueCalculator() {
  WriteCalculator(QStringLiteral("Flags.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"Paid:", u"true", KindNumber);
    AddInput(form, u"Check:", u"check", KindFormula);
  });
}

TEST_F(ErrorMessagesTest, AFormulaStoppedAtAFieldNamedTrueSaysWhichField) {
  WriteTrueCalculator();
  Start();
  const struct {
    const char* typed;
    QString detail;
  } cases[] = {
      {"=TRUE 2",
       QStringLiteral("In \"Check\", at \"2\"\n\"TRUE\" is also the name of the field \"Paid\", "
                      "which formulas cannot reach: renaming that field helps.")},
      {"=2*nope", QStringLiteral("In \"Check\", at \"nope\"")},
  };
  for (const auto& row : cases) {
    prompts.messages.clear();
    TypeAndEnter(1, QString::fromUtf8(row.typed));
    ASSERT_EQ(prompts.messages.size(), 1u) << row.typed;
    EXPECT_EQ(prompts.messages[0].detail.toStdString(), row.detail.toStdString()) << row.typed;
  }
}

// What to do, on the line below the field: the names close to an unknown one, the way to write
// the division a date literal stood for.
TEST_F(ErrorMessagesTest, TheBoxSaysWhatToDo) {
  WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"Amount:", u"amount", KindNumber);
    AddInput(form, u"Freq:", u"freq", KindNumber);
    AddInput(form, u"Rate:", u"rate", KindAnyValue);
  });
  Start();
  const BoxCase cases[] = {
      {2, "=amonut/freq", "Unknown name", "In \"Rate\", at \"amonut\"\nDid you mean amount?"},
      {2, "=Summ(amount)", "Unknown name", "In \"Rate\", at \"Summ\"\nDid you mean Sum?"},
      {2, "=5/100/freq", "Invalid date/time",
       "In \"Rate\"\n5/100/ is read as a date; write 5 / 100 / freq or (5/100)/freq"},
      {0, "1/2/3", "Number expected",
       "In \"Amount\"\n1/2/3 is read as a date; write =1 / 2 / 3 or =(1/2)/3"},
      {0, "12:30", "Number expected", "In \"Amount\"\n12:30 is read as a time of day"},
  };
  ExpectBoxes(cases);
}

// The note under "Name:" reads as a warning, not as a disabled text.
TEST_F(ErrorMessagesTest, TheUnreachableNameNoteIsAReadableWarning) {
  WriteTrueCalculator();
  Start();
  ModalSteps steps({[](QWidget* dialog) {
                      LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->setCurrentRow(0);
                      Click(dialog, QStringLiteral("Edit..."));
                      PressOk(dialog);
                    },
                    [](QWidget* editor) {
                      const QString text = QStringLiteral(
                          "Formulas cannot use this name: it is a word of the formula language.");
                      const QLabel* note = nullptr;
                      const QLabel* icon = nullptr;
                      for (const QLabel* label : editor->findChildren<QLabel*>()) {
                        if (label->text() == text) note = label;
                        if (!label->pixmap().isNull()) icon = label;
                      }
                      ASSERT_NE(note, nullptr);
                      EXPECT_TRUE(note->isVisible());
                      EXPECT_TRUE(note->isEnabled());
                      ASSERT_NE(icon, nullptr);
                      EXPECT_TRUE(icon->isVisible());
                      PressOk(editor);
                    }});
  Command(Command::Edit);
}

}  // namespace
}  // namespace kavel::ui_testing
