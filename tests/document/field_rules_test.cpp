// The rules a commit checks after each field's own kind, and the fields shown only while their
// condition holds.
#include "document/field_rules.h"

#include <gtest/gtest.h>

#include "engine/datetime.h"
#include "tests/document/document_test_support.h"

namespace kavel {
namespace {

using namespace testing_support;
using FieldRulesTest = DocumentTest;

// Gives the text of the pending error, or an empty string when there is none, so a test can
// compare both outcomes in one line. It also fails the test if the error is of another kind than a
// broken rule. The slot is left as it is, so a test clears it before the next commit.
std::u16string PendingWords() {
  const ErrorSlot& slot = TheErrorSlot();
  if (slot.code == 0) return {};
  EXPECT_EQ(slot.code, static_cast<std::int32_t>(Message::InputRuleBroken));
  return slot.text;
}

// Every row starts with a new calculator and a single input, so no rule or value carries over. The
// words depend on which bounds are set: "at least", "at most", or "from 1.5 to 30" when both are.
TEST_F(FieldRulesTest, EachRuleFailsAndPassesWithItsOwnWords) {
  struct Case {
    InputKind kind;
    void (*rules)(FieldProperties&);
    std::u16string_view typed;
    std::u16string_view words;  // empty: the commit succeeds
  };
  // The bounds are inclusive: 0 passes here, and 30 passes the range below.
  const auto atLeastZero = [](FieldProperties& p) { p.min = 0; };
  // The message writes this bound out as 1000000, and 1000000.5 is just above it.
  const auto atMost = [](FieldProperties& p) { p.max = 1e6; };
  const auto between = [](FieldProperties& p) { p.min = 1.5, p.max = 30; };
  const auto whole = [](FieldProperties& p) { p.wholeNumber = true; };
  const auto required = [](FieldProperties& p) { p.required = true; };
  // The field's own message replaces the built-in words, but the title still stands before it.
  const auto ownWords = [](FieldProperties& p) {
    p.min = 0;
    p.invalidMessage = u"Enter a positive amount";
  };
  // A date bound is held as a serial number, yet the message shows it as a date, 1/1/00.
  // 12/31/1999 is the day before it and fails; 1/1/2000 is equal to it and passes.
  const auto fromYear2000 = [](FieldProperties& p) { p.min = *CalendarToSerial(2000, 1, 1, 0, 0, 0, 0, false); };
  // The abc rows use KindAnyValue because that kind accepts a text, so it is the rule that has to
  // refuse it. A Number input would already fail by its kind.
  const Case cases[] = {
      {KindNumber, atLeastZero, u"-1", u"Amount: at least 0"},
      {KindNumber, atLeastZero, u"0", u""},
      {KindNumber, atLeastZero, u"", u""},  // empty passes unless required
      {KindNumber, atMost, u"1000000.5", u"Amount: at most 1000000"},
      {KindNumber, between, u"1", u"Amount: from 1.5 to 30"},
      {KindNumber, between, u"30", u""},
      {KindNumber, whole, u"2.5", u"Amount: a whole number"},
      {KindNumber, whole, u"-3", u""},
      {KindNumber, required, u"", u"Amount: required"},
      {KindAnyValue, required, u"'", u"Amount: required"},  // the empty text
      {KindAnyValue, atLeastZero, u"abc", u"Amount: a number at least 0"},
      {KindAnyValue, whole, u"abc", u"Amount: a whole number"},
      {KindAnyValue, whole, u"=2*3", u""},
      {KindNumber, ownWords, u"-1", u"Amount: Enter a positive amount"},
      {KindDateTime, fromYear2000, u"12/31/1999", u"Amount: at least 1/1/00"},
      {KindDateTime, fromYear2000, u"1/1/2000", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    calculator = CreateCalculator(PathFor("case.ca"));
    calculator->EnsureForm();
    InputField& amount = AddInput(u"amount", c.kind);
    amount.title = u"Amount:";
    c.rules(amount.properties);
    amount.EditText(c.typed);
    const std::optional<InputFailure> failure = CommitInputs(TheForm());
    EXPECT_EQ(PendingWords(), c.words);
    // A failure must come back exactly when words are expected, so a rule that sets the error but
    // lets the commit succeed is caught.
    EXPECT_EQ(failure.has_value(), !c.words.empty());
    ClearError();
  }
}

// As a failed kind check does: the field is the answer, the value it took stays in its variable,
// and nothing is recalculated or shown.
TEST_F(FieldRulesTest, ABrokenRuleFailsTheCommitAtItsFieldAndShowsNothing) {
  InputField& years = AddInput(u"years", KindNumber);
  InputField& amount = AddInput(u"amount", KindNumber);
  ComputedField& doubled = AddComputed(u"doubled", u"=amount*2");
  years.title.clear();
  // The spaces around the title and before its colon must not reach the message, which reads
  // "Amount: at least 0" with a single colon.
  amount.title = u" Amount : ";
  years.properties.wholeNumber = true;
  amount.properties.min = 0;
  // This valid commit puts 10 in the computed field's view, the value that must still stand there
  // after the failed one.
  Type(amount, u"5");
  ASSERT_EQ(ViewOf(doubled).text, u"10");

  amount.EditText(u"-1");
  years.EditText(u"2.5");
  // Both fields now break their rules. years was added first, so amount can only be the answer
  // because it is passed as the focused field.
  std::optional<InputFailure> failure = CommitInputs(TheForm(), &amount);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->field, &amount) << "the focused field is checked first";
  EXPECT_EQ(PendingWords(), u"Amount: at least 0");
  EXPECT_EQ(VariableNamed(u"amount").value.Double(), -1);
  // A recalculation would have shown -2 here.
  EXPECT_EQ(ViewOf(doubled).text, u"10");
  ClearError();

  // Nothing was corrected, so both rules are still broken; without a focused field the first one
  // in form order, years, is reported.
  failure = CommitInputs(TheForm());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->field, &years);
  EXPECT_EQ(PendingWords(), u"years: a whole number") << "a field without a title is named";
  ClearError();

  years.EditText(u"3");
  amount.EditText(u"7");
  EXPECT_FALSE(CommitInputs(TheForm()));
  EXPECT_EQ(ViewOf(doubled).text, u"14");
}

// validWhen reads the other fields as this commit leaves them, computed fields included.
TEST_F(FieldRulesTest, AValidWhenFormulaReadsEveryFieldAsTheCommitLeavesIt) {
  InputField& amount = AddInput(u"amount", KindNumber);
  InputField& income = AddInput(u"income", KindNumber);
  AddComputed(u"payment", u"=amount/10");
  amount.title = u"Amount:";
  ASSERT_TRUE(amount.properties.validWhen.Set(u"=amount<=income*5"));
  ASSERT_TRUE(income.properties.validWhen.Set(u"=payment<income/3"));

  // Both rules hold: 500 is at most 200*5 = 1000, and the payment of 50 is less than 200/3, about
  // 66.7.
  amount.EditText(u"500");
  income.EditText(u"200");
  EXPECT_FALSE(CommitInputs(TheForm()));

  // 1001 is over the limit of 1000. The payment of 100.1 breaks the income rule too, but amount
  // comes first in the form. With no message of its own, the rule is quoted as its formula.
  amount.EditText(u"1001");
  std::optional<InputFailure> failure = CommitInputs(TheForm());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->field, &amount);
  EXPECT_EQ(PendingWords(), u"Amount: not allowed by =amount<=income*5");
  ClearError();

  // 400 is within 110*5 = 550, so amount passes and the failure moves on to income, whose limit is
  // about 36.7.
  amount.EditText(u"400");
  income.EditText(u"110");  // payment 40 is more than a third of 110
  failure = CommitInputs(TheForm());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->field, &income);
  ClearError();

  income.EditText(u"");  // an error value or a text is no answer: the rule is broken
  amount.properties.validWhen.Set(u"=1/income>0");
  // With its rule gone income cannot fail, so the failure below must come from amount, where the
  // empty income makes 1/income a division by zero.
  income.properties.validWhen.Clear();
  failure = CommitInputs(TheForm());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->field, &amount);
}

TEST_F(FieldRulesTest, AComboboxCanRequireASelection) {
  ComboField& size = AddCombo(u"size", u"S||M||L");
  size.title = u"Size";
  size.properties.required = true;
  // Index -1 selects no item, which stores an empty value, and that is what the rule refuses.
  size.PickItem(-1);
  ASSERT_TRUE(CommitInputs(TheForm()));
  EXPECT_EQ(PendingWords(), u"Size: required");
  ClearError();
  size.PickItem(1);
  EXPECT_FALSE(CommitInputs(TheForm()));
}

// A hidden field still computes and still takes its input, but its rules are not checked: the
// user could not see what to correct.
TEST_F(FieldRulesTest, AFieldWhoseConditionIsFalseIsHiddenStillComputesAndIsNotChecked) {
  // The item values are logicals, so =married can serve as the condition by itself. The texts No
  // and Yes would give it no answer.
  ComboField& married = AddCombo(u"married", u"No::FALSE||Yes::TRUE");
  InputField& partner = AddInput(u"partner", KindNumber);
  ComputedField& total = AddComputed(u"total", u"=partner+1");
  partner.title = u"Partner:";
  partner.properties.required = true;
  ASSERT_TRUE(partner.properties.visibleWhen.Set(u"=married"));
  ASSERT_TRUE(total.properties.visibleWhen.Set(u"=married"));
  married.PickItem(0);
  partner.EditText(u"4");
  EXPECT_FALSE(CommitInputs(TheForm()));
  EXPECT_FALSE(partner.visible);
  EXPECT_FALSE(ViewOf(partner).visible);
  EXPECT_FALSE(ViewOf(total).visible);
  EXPECT_TRUE(married.visible);
  EXPECT_EQ(ViewOf(total).text, u"5") << "hidden, and computed all the same";

  partner.EditText(u"");
  EXPECT_FALSE(CommitInputs(TheForm())) << "the empty hidden field is not required";
  // The empty partner counts as 0 in the sum, so the hidden total goes from 5 to 1.
  EXPECT_EQ(ViewOf(total).text, u"1");

  married.PickItem(1);
  partner.EditText(u"");
  EXPECT_FALSE(CommitInputs(TheForm())) << "checked as shown when the commit began";
  EXPECT_TRUE(ViewOf(partner).visible);
  EXPECT_TRUE(ViewOf(total).visible);
  // Nothing was typed since the last commit. That commit made partner visible, so its required
  // rule is checked now and fails.
  ASSERT_TRUE(CommitInputs(TheForm()));
  EXPECT_EQ(PendingWords(), u"Partner: required");
}

}  // namespace
}  // namespace kavel
