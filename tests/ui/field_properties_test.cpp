// Field properties in the window: rules that fail a commit as a kind check does, fields shown
// only while their condition holds (the form reflows, Tab passes them by), help as tooltip and
// description, and results too long for their line.
#include <QAccessible>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHelpEvent>
#include <QLabel>
#include <QTableWidget>
#include <QToolTip>

#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

using FieldPropertiesTest = AppTest;

const QString kCaption = QStringLiteral("Kavel Calc");

void WriteLoan() {
  // Edit and List below take the field's position in this form: 0 Amount, 1 Years, 2 Insured, 3
  // Premium, 4 Payment. Adding or moving a field shifts these numbers in the tests.
  WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::OneLine, [](Form& form) {
    InputField& amount = AddInput(form, u"Amount:", u"amount", KindNumber);
    amount.properties.min = 0;
    amount.properties.required = true;
    amount.properties.help = u"What you borrow";
    InputField& years = AddInput(form, u"Years:", u"years", KindNumber);
    // Years has two rules and one message for both: 2.5 passes years<=40 but is not whole, 41 is
    // whole but too large, and each shows the same text. Amount has no message of its own, so its
    // texts are made from the rule, as in "at least 0".
    years.properties.wholeNumber = true;
    years.properties.validWhen.Set(u"=years<=40");
    years.properties.invalidMessage = u"No more than 40 whole years";
    // No comes first and is what the form starts with, so insured is FALSE and Premium starts
    // hidden.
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
  // Text and colour of an up-to-date result, for comparison after each failed commit.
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
    // For the empty row this removes the old text that Type left selected. In the other rows the
    // cursor stands behind what was typed, so there is nothing for Delete to remove.
    QTest::keyClick(Edit(row.field), Qt::Key_Delete);  // what was selected goes when typing none
    QTest::keyClick(Edit(row.field), Qt::Key_Return);
    // The detail stays empty, because the message itself already begins with the field's label.
    EXPECT_EQ(prompts.messages,
              (std::vector<ShownMessage>{{QString::fromUtf8(row.message), kCaption}}));
    EXPECT_EQ(QApplication::focusWidget(), Edit(row.field));
    // A failed commit keeps the old result in place and only changes its colour.
    EXPECT_EQ(Edit(4)->text(), payment);
    EXPECT_NE(Edit(4)->palette().color(QPalette::Text), current) << "out of date";
    // Puts a valid text back without committing it, so the next row breaks one rule only. The
    // results stay out of date until the commit after the loop.
    Type(row.field, row.field == 0 ? QStringLiteral("1000") : QStringLiteral("10"));
  }
  prompts.messages.clear();
  // 20 and not the earlier 10, so that a recalculated payment differs from the one remembered
  // above.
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
  // The gap between Insured and Payment equals the one between Amount and Years, so the hidden
  // Premium takes no room, not even a second gap.
  EXPECT_EQ(paymentBelowInsured.top() - List(2)->geometry().bottom(),
            Edit(1)->geometry().top() - Edit(0)->geometry().bottom());
  const auto labels = Main().View().FieldArea()->findChildren<QLabel*>();
  // The label is found through its buddy, the control it belongs to, because it has to vanish and
  // return together with the field.
  const auto premiumLabel = std::ranges::find(labels, Edit(3), &QLabel::buddy);
  ASSERT_NE(premiumLabel, labels.end());
  EXPECT_FALSE((*premiumLabel)->isVisible());

  List(2)->setFocus();
  QTest::keyClick(List(2), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Edit(4));

  QTest::keyClick(List(2), Qt::Key_Down);  // Yes: the selection commits
  // Lets pending layout work run before positions are read.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Edit(3)->isVisible());
  EXPECT_TRUE((*premiumLabel)->isVisible());
  EXPECT_GT(Edit(4)->geometry().top(), paymentBelowInsured.top());
  List(2)->setFocus();
  QTest::keyClick(List(2), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Edit(3));

  // The key is sent to the list itself, though the Tab above moved the focus on to Premium.
  QTest::keyClick(List(2), Qt::Key_Up);
  QCoreApplication::processEvents();
  EXPECT_FALSE(Edit(3)->isVisible());
  // The whole rectangle is compared, so hiding the field again must restore position and size
  // exactly.
  EXPECT_EQ(Edit(4)->geometry(), paymentBelowInsured);
}

TEST_F(FieldPropertiesTest, HelpIsTheTooltipAndTheDescriptionAlsoAfterResultsWereOutOfDate) {
  WriteLoan();
  Start();
  // Asks anew at each call, so it gives the description as it is at that moment.
  const auto description = [this] {
    return QAccessible::queryAccessibleInterface(Edit(0))->text(QAccessible::Description);
  };
  EXPECT_EQ(Edit(0)->toolTip(), QStringLiteral("What you borrow"));
  EXPECT_EQ(description(), QStringLiteral("What you borrow"));
  EXPECT_EQ(Edit(1)->toolTip(), QString());
  // -1 breaks the minimum of 0 and fails the commit; the 1 after it succeeds. The help must still
  // be the description after both.
  TypeAndEnter(0, QStringLiteral("-1"));
  TypeAndEnter(0, QStringLiteral("1"));
  EXPECT_EQ(description(), QStringLiteral("What you borrow"));
}

// What the tooltip event shows over the control.
QString ToolTipOver(QWidget* widget) {
  // Sent directly, so the test needs no mouse and no hover delay. QToolTip holds one tooltip for
  // the whole application, so this reads whichever is showing and gives an empty string when there
  // is none.
  QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(widget, &event);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(FieldPropertiesTest, AResultTooLongForItsLineShowsItsBeginningAndTellsItWhole) {
  WriteCalculator(QStringLiteral("Long.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"Tail:", u"tail", KindAnyValue);
    // 27 characters and 200 x come before the tail, so a change of the tail lies far beyond what
    // the line can show.
    ComputedField& text = AddComputed(form, u"Text:", u"text",
                                      u"=\"Payment 1266.71 per month, \"&Rept(\"x\",200)&tail");
    text.properties.help = u"The whole sentence";
    AddComputed(form, u"Short:", u"short", u"=\"fits\"");
  });
  Start();
  TypeAndEnter(0, QStringLiteral("'one end"));
  const QString whole = Edit(1)->text();
  ASSERT_TRUE(whole.startsWith(QStringLiteral("Payment 1266.71")) && whole.endsWith(u"one end"));
  // A line edit scrolls to its cursor, and setText leaves that at the end. Without moving it to 0
  // the line would show the tail.
  EXPECT_EQ(Edit(1)->cursorPosition(), 0);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Edit(1))->text(QAccessible::Value), whole);
  // The field without a tooltip comes first: one still showing from the long result would be read
  // as belonging to this one.
  EXPECT_EQ(ToolTipOver(Edit(2)), QString()) << "a result that fits has no tooltip";
  EXPECT_EQ(ToolTipOver(Edit(1)), QStringLiteral("The whole sentence\n") + whole);

  // What shows is the beginning: another end paints the same line, another beginning does not.
  const QImage shown = Edit(1)->grab().toImage();
  TypeAndEnter(0, QStringLiteral("'other end"));
  EXPECT_EQ(Edit(1)->grab().toImage(), shown);
  // Set on the control itself, as the formula's beginning is fixed. This is the counter-check: if
  // the picture never changed, the comparison above would prove nothing.
  Edit(1)->setText(QStringLiteral("Another beginning ") + whole);
  EXPECT_NE(Edit(1)->grab().toImage(), shown);
}

void WriteFormattedLoan() {
  WriteCalculator(QStringLiteral("Formatted.ca"), FieldsStyle::OneLine, [](Form& form) {
    InputField& rate = AddInput(form, u"Rate:", u"annual", KindNumber);
    rate.properties.format.Set(u"0.00%");
    // The text "5%" is kept beside the value 0.05: it shows while the line is edited, and the
    // format's "5.00%" otherwise.
    rate.Convert(*rate.BoundVariable(), u"5%");
    InputField& amount = AddInput(form, u"Amount:", u"amount", KindNumber);
    amount.properties.format.Set(u"$#,##0.00");
    amount.Convert(*amount.BoundVariable(), u"200000");
    ComputedField& payment =
        AddComputed(form, u"Payment:", u"payment", u"=Pmt(annual/12,360,amount)");
    // The part after the semicolon is for negative numbers, which Pmt gives here: -1073.64 shows
    // as -$1,073.64.
    payment.properties.format.Set(u"$#,##0.00;-$#,##0.00");
  });
}

// Formatted while the line is not being edited, the plain text while it is; what the user types
// stays as typed until it is committed.
TEST_F(FieldPropertiesTest, AnInputShowsItsValueFormattedExceptWhileItIsEdited) {
  WriteFormattedLoan();
  Start();
  // The first field has the focus after the start, so Rate shows its plain text while the other
  // two are formatted.
  EXPECT_EQ(QApplication::focusWidget(), Edit(0));
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("5%"));
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("$200,000.00"));
  EXPECT_EQ(Edit(2)->text(), QStringLiteral("-$1,073.64"));

  // The comma is read as a thousands separator: a quarter more than 200000 takes the payment from
  // 1,073.64 to 1,342.05.
  TypeAndEnter(1, QStringLiteral("250,000"));
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("250,000")) << "focused: as typed";
  EXPECT_EQ(Edit(2)->text(), QStringLiteral("-$1,342.05"));
  Edit(0)->setFocus();
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("$250,000.00"));
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("5%"));
  Edit(1)->setFocus();
  // The text comes back as it was typed, with its comma, not rebuilt from the number.
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("250,000"));

  Type(0, QStringLiteral("4.5"));
  // Leaving a line does not commit it, so 4.5 stays unformatted.
  Edit(1)->setFocus();
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("4.5")) << "edited, not committed: as typed";
  // Enter in Amount commits the waiting Rate as well. A bare 4.5 in a percent field means 4.5%,
  // not 450%, as the payment of 1,266.71 shows.
  QTest::keyClick(Edit(1), Qt::Key_Return);
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("4.50%"));
  EXPECT_EQ(Edit(2)->text(), QStringLiteral("-$1,266.71"));
  EXPECT_TRUE(prompts.messages.empty());
}

// The value and range boxes take what the fields show; the answer is shown formatted and goes
// into the input as a text that reads back as the same number.
TEST_F(FieldPropertiesTest, GoalSeekReadsAndShowsNumbersAsTheFieldsDo) {
  WriteFormattedLoan();
  Start();
  ModalSteps steps({[](QWidget* dialog) {
    auto* by = LabelledAs<QComboBox>(dialog, QStringLiteral("By changing:"));
    by->setCurrentIndex(by->findText(QStringLiteral("amount")));
    LabelledAs<QLineEdit>(dialog, QStringLiteral("To value:"))->setText(QStringLiteral("-$1,000.00"));
    LabelledAs<QLineEdit>(dialog, QStringLiteral("Lowest:"))->setText(QStringLiteral("$100,000"));
    // Three ways of writing a number are tried: with sign and currency, with a comma, and with a
    // space between the thousands.
    LabelledAs<QLineEdit>(dialog, QStringLiteral("Highest:"))->setText(QStringLiteral("300 000"));
    Click(dialog, QStringLiteral("Seek"));
    bool found = false;
    // The answer's label has no caption to find it by, so every label is compared with the
    // expected text.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
      found |= label->text() == QStringLiteral("amount = $186,281.62 gives payment = -$1,000.00");
    }
    EXPECT_TRUE(found);
    Click(dialog, QStringLiteral("Accept"));
  }});
  Command(Command::GoalSeek);
  // Amount shows its format only while it does not have the focus, so the focus goes to Rate
  // before the check.
  Edit(0)->setFocus();
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("$186,281.62"));
  EXPECT_EQ(Edit(2)->text(), QStringLiteral("-$1,000.00"));

  ModalSteps rate({[](QWidget* dialog) {
    auto* by = LabelledAs<QComboBox>(dialog, QStringLiteral("By changing:"));
    by->setCurrentIndex(by->findText(QStringLiteral("annual")));
    // A plain number is accepted too. The limits are left as the dialog sets them, and the amount
    // is the one accepted above.
    LabelledAs<QLineEdit>(dialog, QStringLiteral("To value:"))->setText(QStringLiteral("-1100"));
    Click(dialog, QStringLiteral("Seek"));
    Click(dialog, QStringLiteral("Accept"));
  }});
  Command(Command::GoalSeek);
  Edit(1)->setFocus();
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("5.86%"));
  // The input keeps more digits than its format shows: a rate of exactly 5.86% would give about
  // -$1,100.14.
  EXPECT_EQ(Edit(2)->text(), QStringLiteral("-$1,100.00"));
}

TEST_F(FieldPropertiesTest, ThePlotsAxesReadoutAndTableShowTheFieldsFormats) {
  WriteFormattedLoan();
  Start();
  ModalSteps steps({[](QWidget* dialog) {
    auto* input = LabelledAs<QComboBox>(dialog, QStringLiteral("Input:"));
    input->setCurrentIndex(input->findText(QStringLiteral("annual")));
    EXPECT_EQ(LabelledAs<QLineEdit>(dialog, QStringLiteral("From:"))->text(), QStringLiteral("0%"));
    EXPECT_EQ(LabelledAs<QLineEdit>(dialog, QStringLiteral("To:"))->text(), QStringLiteral("10%"));
    QChart& chart = *dialog->findChild<QChartView*>()->chart();
    const auto labels = [&chart](Qt::Orientation orientation) {
      // The cast gives null for another kind of axis, so this relies on both axes being category
      // axes, whose labels are texts and can carry the fields' formats.
      return qobject_cast<QCategoryAxis*>(chart.axes(orientation).value(0))->categoriesLabels();
    };
    EXPECT_TRUE(labels(Qt::Horizontal).contains(QStringLiteral("4.00%")))
        << labels(Qt::Horizontal).join(u' ').toStdString();
    EXPECT_TRUE(labels(Qt::Vertical).contains(QStringLiteral("-$1,500.00")))
        << labels(Qt::Vertical).join(u' ').toStdString();
    auto* table = dialog->findChild<QTableWidget*>();
    // Column 0 is the input and column 1 the payment. With half a percent per row from 0%, row 10
    // is 5%, so its payment equals the one on the form.
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("0.50%"));
    EXPECT_EQ(table->item(10, 1)->text(), QStringLiteral("-$1,073.64"));
    Click(dialog, QStringLiteral("Close"));
  }});
  Command(Command::Plot);
}

}  // namespace
}  // namespace kavel::ui_testing
