// Field properties in the window: rules that fail a commit as a kind check does, fields shown
// only while their condition holds (the form reflows, Tab passes them by), help as tooltip and
// description, and results too long for their line.
#include <QAccessible>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

using FieldPropertiesTest = AppTest;

const QString kCaption = QStringLiteral("Kavel Calc");

void WriteLoan() {
  WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::OneLine, [](Form& form) {
    InputField& amount = AddInput(form, u"Amount:", u"amount", KindNumber);
    amount.properties.min = 0;
    amount.properties.required = true;
    amount.properties.help = u"What you borrow";
    InputField& years = AddInput(form, u"Years:", u"years", KindNumber);
    years.properties.wholeNumber = true;
    years.properties.validWhen.Set(u"=years<=40");
    years.properties.invalidMessage = u"No more than 40 whole years";
    AddCombo(form, u"Insured:", u"insured", u"No::FALSE||Yes::TRUE");
    ComputedField& premium = AddComputed(form, u"Premium:", u"premium", u"=amount*0.001");
    premium.properties.visibleWhen.Set(u"=insured");
    AddComputed(form, u"Payment:", u"payment", u"=Pmt(0.05/12,years*12,amount)");
  });
}

TEST_F(FieldPropertiesTest, ABrokenRuleFailsTheCommitAsAKindCheckDoes) {
  WriteLoan();
  Start();
  TypeAndEnter(0, QStringLiteral("1000"));
  TypeAndEnter(1, QStringLiteral("10"));
  ASSERT_TRUE(prompts.messages.empty());
  const QString payment = Edit(4)->text();
  const QColor current = Edit(4)->palette().color(QPalette::Text);
  const struct {
    std::size_t field;
    const char* typed;
    const char* message;
  } cases[] = {
      {0, "-1", "Amount: at least 0"},
      {0, "", "Amount: required"},
      {1, "2.5", "Years: No more than 40 whole years"},
      {1, "41", "Years: No more than 40 whole years"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.typed);
    prompts.messages.clear();
    Type(row.field, QString::fromUtf8(row.typed));
    QTest::keyClick(Edit(row.field), Qt::Key_Delete);  // what was selected goes when typing none
    QTest::keyClick(Edit(row.field), Qt::Key_Return);
    EXPECT_EQ(prompts.messages,
              (std::vector<ShownMessage>{{QString::fromUtf8(row.message), kCaption}}));
    EXPECT_EQ(QApplication::focusWidget(), Edit(row.field));
    EXPECT_EQ(Edit(4)->text(), payment);
    EXPECT_NE(Edit(4)->palette().color(QPalette::Text), current) << "out of date";
    Type(row.field, row.field == 0 ? QStringLiteral("1000") : QStringLiteral("10"));
  }
  prompts.messages.clear();
  TypeAndEnter(1, QStringLiteral("20"));
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_NE(Edit(4)->text(), payment);
  EXPECT_EQ(Edit(4)->palette().color(QPalette::Text), current);
}

// Everything below a hidden field moves up into its place, and back down when it is shown.
TEST_F(FieldPropertiesTest, AHiddenFieldLeavesTheFormWhichReflowsAndTabPassesItBy) {
  WriteLoan();
  Start();
  EXPECT_FALSE(Edit(3)->isVisible());
  const QRect paymentBelowInsured = Edit(4)->geometry();
  EXPECT_EQ(paymentBelowInsured.top() - List(2)->geometry().bottom(),
            Edit(1)->geometry().top() - Edit(0)->geometry().bottom());
  const auto labels = Main().View().FieldArea()->findChildren<QLabel*>();
  const auto premiumLabel = std::ranges::find(labels, Edit(3), &QLabel::buddy);
  ASSERT_NE(premiumLabel, labels.end());
  EXPECT_FALSE((*premiumLabel)->isVisible());

  List(2)->setFocus();
  QTest::keyClick(List(2), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Edit(4));

  QTest::keyClick(List(2), Qt::Key_Down);  // Yes: the selection commits
  QCoreApplication::processEvents();
  EXPECT_TRUE(Edit(3)->isVisible());
  EXPECT_TRUE((*premiumLabel)->isVisible());
  EXPECT_GT(Edit(4)->geometry().top(), paymentBelowInsured.top());
  List(2)->setFocus();
  QTest::keyClick(List(2), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Edit(3));

  QTest::keyClick(List(2), Qt::Key_Up);
  QCoreApplication::processEvents();
  EXPECT_FALSE(Edit(3)->isVisible());
  EXPECT_EQ(Edit(4)->geometry(), paymentBelowInsured);
}

TEST_F(FieldPropertiesTest, HelpIsTheTooltipAndTheDescriptionAlsoAfterResultsWereOutOfDate) {
  WriteLoan();
  Start();
  const auto description = [this] {
    return QAccessible::queryAccessibleInterface(Edit(0))->text(QAccessible::Description);
  };
  EXPECT_EQ(Edit(0)->toolTip(), QStringLiteral("What you borrow"));
  EXPECT_EQ(description(), QStringLiteral("What you borrow"));
  EXPECT_EQ(Edit(1)->toolTip(), QString());
  TypeAndEnter(0, QStringLiteral("-1"));
  TypeAndEnter(0, QStringLiteral("1"));
  EXPECT_EQ(description(), QStringLiteral("What you borrow"));
}

// What the tooltip event shows over the control.
QString ToolTipOver(QWidget* widget) {
  QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(widget, &event);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(FieldPropertiesTest, AResultTooLongForItsLineShowsItsBeginningAndTellsItWhole) {
  WriteCalculator(QStringLiteral("Long.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"Tail:", u"tail", KindAnyValue);
    ComputedField& text = AddComputed(form, u"Text:", u"text",
                                      u"=\"Payment 1266.71 per month, \"&Rept(\"x\",200)&tail");
    text.properties.help = u"The whole sentence";
    AddComputed(form, u"Short:", u"short", u"=\"fits\"");
  });
  Start();
  TypeAndEnter(0, QStringLiteral("'one end"));
  const QString whole = Edit(1)->text();
  ASSERT_TRUE(whole.startsWith(QStringLiteral("Payment 1266.71")) && whole.endsWith(u"one end"));
  EXPECT_EQ(Edit(1)->cursorPosition(), 0);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Edit(1))->text(QAccessible::Value), whole);
  EXPECT_EQ(ToolTipOver(Edit(2)), QString()) << "a result that fits has no tooltip";
  EXPECT_EQ(ToolTipOver(Edit(1)), QStringLiteral("The whole sentence\n") + whole);

  // What shows is the beginning: another end paints the same line, another beginning does not.
  const QImage shown = Edit(1)->grab().toImage();
  TypeAndEnter(0, QStringLiteral("'other end"));
  EXPECT_EQ(Edit(1)->grab().toImage(), shown);
  Edit(1)->setText(QStringLiteral("Another beginning ") + whole);
  EXPECT_NE(Edit(1)->grab().toImage(), shown);
}

}  // namespace
}  // namespace kavel::ui_testing
