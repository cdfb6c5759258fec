// A loan calculator built from an empty New one through the editors only, used, and found
// again after the program has ended and started anew.
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>

#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

using BuildCalculatorTest = AppTest;

enum AddKind { kInputLine = 0, kCombobox = 1, kComputed = 2 };

// The Edit Calculator step that adds the fields; the editor steps follow it in this order.
ModalSteps::Step AddFields(std::vector<AddKind> kinds) {
  return [kinds](QWidget* dialog) {
    auto* addKind = dialog->findChild<QGroupBox*>()->findChild<QComboBox*>();
    for (const AddKind kind : kinds) {
      addKind->setCurrentIndex(kind);
      Click(dialog, QStringLiteral("Add..."));
    }
    PressOk(dialog);
  };
}

// An editor step that types the title and name as a user does, then what the kind takes.
ModalSteps::Step Fill(QString title, QString name, std::function<void(QWidget*)> rest = {}) {
  return [=](QWidget* editor) {
    QTest::keyClicks(LabelledAs<QLineEdit>(editor, QStringLiteral("Title:")), title);
    QTest::keyClicks(LabelledAs<QLineEdit>(editor, QStringLiteral("Name:")), name);
    if (rest) rest(editor);
    QTest::keyClick(LabelledAs<QLineEdit>(editor, QStringLiteral("Name:")), Qt::Key_Return);
  };
}

TEST_F(BuildCalculatorTest, LoanCalculatorFromNewThroughTheEditorsSurvivesARestart) {
  Start();
  const QString path = DocumentsPath(QStringLiteral("Loan.ca"));
  prompts.chosenPaths = {path};
  Command(Command::New);
  ASSERT_EQ(Main().WindowText(), QStringLiteral("Loan"));

  auto number = [](QWidget* editor) {
    LabelledAs<QComboBox>(editor, QStringLiteral("What:"))->setCurrentIndex(KindNumber);
  };
  ModalSteps steps({
      AddFields({kInputLine, kInputLine, kCombobox, kComputed}),
      Fill(QStringLiteral("Amount:"), QStringLiteral("amount"), number),
      Fill(QStringLiteral("Yearly rate:"), QStringLiteral("annual"), number),
      Fill(QStringLiteral("Years:"), QStringLiteral("months"),
           [](QWidget* editor) {
             QTest::keyClicks(LabelledAs<QPlainTextEdit>(editor, QStringLiteral("Items:")),
                              QStringLiteral("10::120||30::360"));
           }),
      Fill(QStringLiteral("Payment:"), QStringLiteral("pay"),
           [](QWidget* editor) {
             QTest::keyClicks(LabelledAs<QPlainTextEdit>(editor, QStringLiteral("Formula:")),
                              QStringLiteral("=Pmt(annual/12,months,amount)"));
           }),
  });
  Command(Command::Edit);
  ASSERT_EQ(TheForm().fields.size(), 4u);
  ASSERT_TRUE(prompts.messages.empty()) << prompts.messages[0].text.toStdString();

  Activate();
  TypeAndEnter(0, QStringLiteral("200000"));
  TypeAndEnter(1, QStringLiteral("0.05"));
  List(2)->setCurrentIndex(1);
  emit List(2)->activated(1);
  EXPECT_EQ(Edit(3)->text(), QStringLiteral("-1073.6432460243"));
  Command(Command::Exit);
  Stop();

  Start();
  EXPECT_EQ(Main().WindowText(), QStringLiteral("Loan"));
  ASSERT_EQ(TheForm().fields.size(), 4u);
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("200000"));
  EXPECT_EQ(List(2)->currentText(), QStringLiteral("30"));
  EXPECT_EQ(Edit(3)->text(), QStringLiteral("-1073.6432460243"));
  TypeAndEnter(0, QStringLiteral("100000"));
  EXPECT_EQ(Edit(3)->text(), QStringLiteral("-536.82162301214"));
  EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace
}  // namespace kavel::ui_testing
