// Errors that say where and what: the box's icon and width, the field and the culprit below the
// message, results a failed commit left out of date, and names that formulas cannot reach.
#include <QAccessible>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyle>

#include "tests/ui/ui_test_support.h"
#include "ui/edit_calculator_dialog.h"

namespace kavel::ui_testing {
namespace {

using ErrorMessagesTest = AppTest;

const QString kCaption = QStringLiteral("Kavel Calc");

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
  const struct {
    std::size_t field;
    const char* typed;
    const char* message;
    const char* detail;
  } cases[] = {
      {0, "abc", "Number expected", "In \"Amount\""},
      {1, "=2*nope+1", "Unknown name", "In \"Anything\", at \"nope\""},
      {1, "=2 # 3", "Unexpected character", "In \"Anything\", at \"#\""},
      {1, "=Sqrt(4,1)", "Too many arguments", "In \"Anything\", at \")\""},
      {1, "=(1+2", "\")\" missing", "In \"Anything\""},  // at the end: nothing to quote
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.typed);
    prompts.messages.clear();
    TypeAndEnter(row.field, QString::fromUtf8(row.typed));
    EXPECT_EQ(prompts.messages,
              (std::vector<ShownMessage>{{QString::fromUtf8(row.message), kCaption,
                                          QString::fromUtf8(row.detail)}}));
    Type(row.field, QString());
  }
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

// A field named like a function: formulas read the name as the function, and the message says
// which field was meant.
void WriteRateCalculator() {
  WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"Rate:", u"rate", KindNumber);
    AddInput(form, u"Years:", u"years", KindNumber);
    AddInput(form, u"Amount:", u"amount", KindNumber);
    AddComputed(form, u"Payment:", u"pay", u"=0");
    AddInput(form, u"Check:", u"check", KindFormula);
  });
}

// The hint for the name as the formula spells it.
QString RenameRate(const QString& spelt = QStringLiteral("rate")) {
  return QStringLiteral(
             "\"%1\" is also the name of the field \"Rate\", which formulas cannot reach: "
             "renaming that field helps.")
      .arg(spelt);
}

TEST_F(ErrorMessagesTest, AFormulaStoppedByAnUnreachableFieldNameSaysWhichField) {
  WriteRateCalculator();
  Start();
  ModalSteps steps({[](QWidget* dialog) {
                      LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->setCurrentRow(3);
                      Click(dialog, QStringLiteral("Edit..."));
                      PressOk(dialog);
                    },
                    [&](QWidget* editor) {
                      auto* formula = LabelledAs<QPlainTextEdit>(editor, "Formula:");
                      formula->setPlainText(QStringLiteral("=Pmt(rate/12,years*12,amount)"));
                      PressOk(editor);
                      EXPECT_EQ(prompts.messages,
                                (std::vector<ShownMessage>{
                                    {QStringLiteral("\"(\" missing"), kCaption,
                                     QStringLiteral("In \"Payment\", at \"/\"\n") + RenameRate()}}));
                      formula->setPlainText(QStringLiteral("=Pmt(1/12,2*12,3)"));
                      PressOk(editor);
                    }});
  Command(Command::Edit);

  // Typed into a line, and with the name where the error is.
  const struct {
    const char* typed;
    QString detail;
  } cases[] = {
      {"=2*rate", QStringLiteral("In \"Check\"\n") + RenameRate()},
      {"=RATE*2", QStringLiteral("In \"Check\", at \"*\"\n") + RenameRate("RATE")},
      {"=2*nope", QStringLiteral("In \"Check\", at \"nope\"")},
  };
  for (const auto& row : cases) {
    prompts.messages.clear();
    TypeAndEnter(4, QString::fromUtf8(row.typed));
    ASSERT_EQ(prompts.messages.size(), 1u) << row.typed;
    EXPECT_EQ(prompts.messages[0].detail.toStdString(), row.detail.toStdString()) << row.typed;
  }
}

// The note under "Name:" reads as a warning, not as a disabled text.
TEST_F(ErrorMessagesTest, TheUnreachableNameNoteIsAReadableWarning) {
  WriteRateCalculator();
  Start();
  ModalSteps steps({[](QWidget* dialog) {
                      LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->setCurrentRow(0);
                      Click(dialog, QStringLiteral("Edit..."));
                      PressOk(dialog);
                    },
                    [](QWidget* editor) {
                      const QString text = QStringLiteral(
                          "Formulas cannot use this name: it is the name of a function.");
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
