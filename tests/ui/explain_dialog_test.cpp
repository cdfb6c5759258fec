// Field > Explain... as the user and a screen reader meet it: the focused field's explanation as
// a tree whose items a screen reader reads line by line, under a label naming the field and its
// value; Copy gives the same lines as kavelcalc-cli explain; nothing in the calculator changes.
#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QTreeWidget>

#include "document/explanation.h"
#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

using ExplainDialogTest = AppTest;

QString WriteLoanCalculator() {
  return WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::Auto, [](Form& form) {
    InputField& annual = AddInput(form, u"Rate:", u"annual", KindNumber);
    annual.Convert(*annual.BoundVariable(), u"0.05");
    InputField& amount = AddInput(form, u"Amount:", u"amount", KindNumber);
    amount.Convert(*amount.BoundVariable(), u"0");
    AddComputed(form, u"Payment:", u"payment", u"=Pmt(annual/12,360,amount)");
    AddComputed(form, u"Share:", u"share", u"=payment/amount");
  });
}

// The names a screen reader reads for the tree's items, each with its depth, in reading order.
QStringList SpokenItems(QTreeWidget* tree) {
  QStringList spoken;
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(tree);
  EXPECT_NE(view, nullptr);
  for (int i = 0; view != nullptr && i < view->childCount(); ++i) {
    QAccessibleInterface* item = view->child(i);
    if (item == nullptr || item->role() != QAccessible::TreeItem) continue;
    spoken << item->text(QAccessible::Name);
  }
  return spoken;
}

QStringList ItemTexts(QTreeWidgetItem* item, const QString& indent = {}) {
  QStringList texts{indent + item->text(0)};
  for (int i = 0; i < item->childCount(); ++i) texts << ItemTexts(item->child(i), indent + "  ");
  return texts;
}

TEST_F(ExplainDialogTest, ShowsTheFocusedFieldsExplanationToEyesAndScreenReaders) {
  WriteLoanCalculator();
  Start();
  Edit(3)->setFocus();
  const QByteArray saved = [] {
    QFile file(DocumentsPath(QStringLiteral("Loan.ca")));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }();
  const QStringList lines = {
      "share = payment/amount",
      "  = 0/0",
      "  = !!Div0",
      "  !!Div0 from share = payment/amount with amount = 0",
      "  payment = Pmt(annual/12,360,amount)",
      "    = Pmt(0.05/12,360,0)",
      "    = 0",
      "    annual = 0.05 (input)",
      "    amount = 0 (input)",
      "  amount = 0 (input)",
  };
  ModalSteps steps({[&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Explain"));
    auto* tree = LabelledAs<QTreeWidget>(dialog, QStringLiteral("Why share shows !!Div0:"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tree)->text(QAccessible::Name),
              QStringLiteral("Why share shows !!Div0"));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(ItemTexts(tree->topLevelItem(0)), lines);
    QStringList spoken;
    for (const QString& line : lines) spoken << line.trimmed();
    EXPECT_EQ(SpokenItems(tree), spoken);
    EXPECT_EQ(dialog->focusWidget(), tree);

    Click(dialog, QStringLiteral("Copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), lines.join(u'\n') + u'\n');
    QTest::keyClick(dialog, Qt::Key_Escape);
  }});
  Command(Command::Explain);
  EXPECT_TRUE(prompts.messages.empty());
  QFile file(DocumentsPath(QStringLiteral("Loan.ca")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), saved);
  EXPECT_EQ(Edit(3)->text(), QStringLiteral("!!Div0"));
}

TEST_F(ExplainDialogTest, IsOfferedOnlyForAFocusedFieldWithAName) {
  WriteLoanCalculator();
  Start();
  Edit(0)->setFocus();
  QTRY_VERIFY(Edit(0)->hasFocus());
  Command(0);  // every command brings the menu up to date
  EXPECT_TRUE(Main().IsMenuItemEnabled(Command::Explain));
  Edit(0)->clearFocus();
  Command(0);
  EXPECT_FALSE(Main().IsMenuItemEnabled(Command::Explain));
}

}  // namespace
}  // namespace kavel::ui_testing
