// Trials and goal seek on a loan calculator: nothing a trial does is left behind, and the goal
// seek's answers agree with closed forms and with the Rate function.
#include <cmath>
#include <limits>

#include "document/calculator_file.h"
#include "document/field_kinds.h"
#include "document/goal_seek.h"
#include "document/input_field.h"
#include "document/trial.h"
#include "document_test_support.h"
#include "formula/value_text.h"

namespace kavel {
namespace {

using testing_support::DocumentTest;

class TrialTest : public DocumentTest {
 protected:
  // Builds the loan that the tests below share: 200000 over 360 months at 5% a year. The payment
  // comes to about -1073.64 a month, negative because it is money paid out.
  void SetUp() override {
    DocumentTest::SetUp();
    annual = &AddInput(u"annual", KindNumber);
    months = &AddInput(u"months", KindNumber);
    amount = &AddInput(u"amount", KindNumber);
    // No kind is given here, so this input takes words such as "other", which the number inputs
    // refuse.
    label = &AddInput(u"label");
    payment = &AddComputed(u"payment", u"=Pmt(annual/12,months,amount)");
    summary = &AddComputed(u"summary", u"=label&\": \"&payment");
    Type(*annual, u"0.05");
    Type(*months, u"360");
    Type(*amount, u"200000");
    Type(*label, u"loan");
    // A fatal failure in SetUp keeps the test body from running, so no test works on a loan that
    // did not compile or calculate.
    ASSERT_FALSE(ErrorPending());
  }

  // The checks here do not stop the test, so a missing value is reported as a failure and then
  // read as 0 instead of being dereferenced.
  double Number(const Field& field) {
    const ValueCell* value = FieldValue(field);
    EXPECT_TRUE(value != nullptr && value->IsNumeric());
    return value != nullptr ? value->Double() : 0;
  }

  // Leaves the low and high bounds at their defaults; the test that needs a range fills in a
  // GoalSeek itself.
  GoalSeekResult Seek(const Field& goal, double target, InputField& by) {
    GoalSeek seek;
    seek.goal = &goal;
    seek.target = target;
    seek.by = &by;
    return SeekGoal(*calculator, seek);
  }

  InputField* annual = nullptr;
  InputField* months = nullptr;
  InputField* amount = nullptr;
  InputField* label = nullptr;
  ComputedField* payment = nullptr;
  ComputedField* summary = nullptr;
};

// Everything a user or a file could see: each variable's display text, each field's shown text
// and pending input, the pending error, the saved bytes.
struct Snapshot {
  std::vector<std::u16string> values;
  std::vector<std::u16string> shown;
  std::int32_t error;
  // Compares the lists element by element and in order, so an added, dropped or moved variable or
  // field counts as a change too.
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const Calculator& calculator) {
  Snapshot snapshot{{}, {}, TheErrorSlot().code};
  for (const Variable& variable : calculator.variables.entries) {
    const ValueCell& value = variable.value;
    snapshot.values.push_back(ValueToText(
        value.type == ValueType::Formula ? value.Record()->result : value).text);
  }
  for (const auto& field : calculator.form->fields) {
    snapshot.shown.push_back(field->DisplayText());
    if (const auto* input = As<InputField>(*field)) {
      snapshot.shown.push_back(input->Input());
    }
  }
  return snapshot;
}

TEST_F(TrialTest, ATrialComputesWithItsInputsAndLeavesEverythingAsItWas) {
  // A Snapshot holds only what is in memory, so the file is saved first and its bytes are compared
  // separately.
  ASSERT_TRUE(SaveCalculator(*calculator));
  const auto savedBytes = testing_support::ReadFileBytes(ToUtf8(calculator->path));
  SetError(Message::UnknownName);  // a pending error survives the trial untouched
  const Snapshot before = Take(*calculator);
  {
    // The inner block ends the trial before the comparison below, which therefore sees the state
    // after the trial's destructor has run. Indexes passed to the trial are positions in this
    // list: 0 is amount, 1 is label.
    Trial trial(*calculator, {amount, label});
    trial.SetNumber(0, 100000);
    ASSERT_TRUE(trial.SetText(1, u"other"));
    ASSERT_TRUE(trial.Evaluate());
    // The payment is proportional to the amount, so half the loan gives half of -1073.64. The
    // fields themselves show the trial's values while it lasts.
    EXPECT_NEAR(Number(*payment), -536.82162301214, 1e-9);
    EXPECT_EQ(ValueDisplayText(*summary), u"other: -536.82162301214");
    ASSERT_FALSE(trial.SetText(0, u"abc"));  // a failed check in the middle changes nothing either
  }
  EXPECT_EQ(Take(*calculator), before);
  EXPECT_EQ(testing_support::ReadFileBytes(ToUtf8(calculator->path)), savedBytes);
  ClearError();
}

TEST_F(TrialTest, AFailingInputCheckIsReportedWithItsMessageAndField) {
  Trial trial(*calculator, {amount});
  EXPECT_FALSE(trial.SetText(0, u"abc"));
  EXPECT_EQ(trial.Failure().message, Message::NumberExpected);
  EXPECT_EQ(trial.Failure().field, amount);
  EXPECT_FALSE(trial.SetText(0, u"=1+"));  // a formula that does not compile, as a commit finds it
  EXPECT_EQ(trial.Failure().message, Message::UnexpectedEnd);
  EXPECT_FALSE(ErrorPending());
  Trial textual(*calculator, {label});
  EXPECT_FALSE(textual.NumberFromText(0, u"abc"));  // passes the check, but is no number
  EXPECT_EQ(textual.Failure().message, Message::NumberExpected);
}

TEST_F(TrialTest, ACircularReferenceFailsTheEvaluation) {
  ComputedField& a = AddComputed(u"a", u"=amount");
  AddComputed(u"b", u"=a");
  ASSERT_TRUE(a.SetFormula(u"=b+amount"));
  Trial trial(*calculator, {amount});
  trial.SetNumber(0, 1);
  EXPECT_FALSE(trial.Evaluate());
  EXPECT_EQ(trial.Failure().message, Message::CircularReference);
  EXPECT_EQ(trial.Failure().field, nullptr);
}

// Goal Seek, Plot, solve and sweep vary the lines that take numbers and read the computed fields:
// not a Formula line, a combobox or a field without a variable.
TEST_F(TrialTest, WhatIfInputsAndResultsAreTheNumberLinesAndComputedFields) {
  InputField& formula = AddInput(u"guess", KindFormula);
  AddCombo(u"band", u"low::1||high::2");
  Field& unbound = AddField(*calculator->form, FieldKind::Computed);
  unbound.title = u"Unbound:";
  EXPECT_EQ(WhatIfInputs(*calculator->form), (std::vector<InputField*>{annual, months, amount, label}));
  EXPECT_EQ(WhatIfResults(*calculator->form), (std::vector<const Field*>{payment, summary}));
  EXPECT_EQ(WhatIfInputNamed(*calculator->form, u"AMOUNT"), amount);
  EXPECT_EQ(WhatIfInputNamed(*calculator->form, u"guess"), nullptr);
  EXPECT_EQ(WhatIfInputNamed(*calculator->form, u"payment"), nullptr);
  EXPECT_EQ(FieldName(formula), u"guess");
  EXPECT_EQ(FieldName(unbound), u"Unbound:");
}

TEST_F(TrialTest, GoalSeekFindsTheLoanAmountOfTheClosedForm) {
  const Snapshot before = Take(*calculator);
  const GoalSeekResult result = Seek(*payment, -1000, *amount);
  ASSERT_EQ(result.outcome, GoalSeekOutcome::Found);
  const double r = 0.05 / 12;
  // This is 1000 * (1 - (1+r)^-360) / r, about 186282. expm1 and log1p keep the digits that adding
  // r to 1 and subtracting from 1 would lose, which the tolerance below needs.
  const double closedForm = 1000 * -std::expm1(-360 * std::log1p(r)) / r;
  // Both agree to the rounding of the payment per unit borrowed, a few units in the last place.
  EXPECT_NEAR(result.input, closedForm, 1e-14 * closedForm);
  // Bounds the cost as well as the answer: a search that crept towards the right amount would fail
  // here.
  EXPECT_LE(result.evaluations, 60);
  EXPECT_EQ(Take(*calculator), before);
}

TEST_F(TrialTest, GoalSeekFindsTheRateThatRateGives) {
  // Rate works per month, while annual is divided by 12 inside the payment formula, hence the
  // factor 12. The answer lies below 0.05, because -1000 is a smaller payment than -1073.64.
  const ComputedField& rate = AddComputed(u"rate", u"=Rate(months,-1000,amount)*12");
  Recalculate(*calculator);
  const GoalSeekResult result = Seek(*payment, -1000, *annual);
  ASSERT_EQ(result.outcome, GoalSeekOutcome::Found);
  EXPECT_NEAR(result.input, Number(rate), 1e-13);
  EXPECT_LE(result.evaluations, 60);
}

TEST_F(TrialTest, GoalSeekReportsWhatStopsIt) {
  InputField& x = AddInput(u"x", KindNumber);
  Type(x, u"0");
  const ComputedField& square = AddComputed(u"square", u"=x*x");
  const ComputedField& inverse = AddComputed(u"inverse", u"=1/x");
  const ComputedField& exponential = AddComputed(u"exponential", u"=Exp(x)");
  const ComputedField& textual = AddComputed(u"textual", u"=\"t\"&x");
  const ComputedField& step = AddComputed(u"step", u"=If(x<2,-1,1)");
  const ComputedField& floor = AddComputed(u"floor", u"=Int(x)");
  Recalculate(*calculator);
  ClearError();

  // Neither x*x nor Exp(x) goes below 0, so the distance to a target of -1 keeps one sign wherever
  // the search looks.
  EXPECT_EQ(Seek(square, -1, x).outcome, GoalSeekOutcome::NoSignChange);
  EXPECT_EQ(Seek(exponential, -1, x).outcome, GoalSeekOutcome::NoSignChange);
  // The target would be met at x = 0.2, but x starts at 0, where 1/x is an error. The result names
  // that input and carries the error's display text.
  const GoalSeekResult atStart = Seek(inverse, 5, x);
  EXPECT_EQ(atStart.outcome, GoalSeekOutcome::ErrorValue);
  EXPECT_EQ(atStart.input, 0);
  EXPECT_EQ(atStart.goalText, ErrorDisplayText(ErrDiv0));
  EXPECT_EQ(Seek(textual, 1, x).outcome, GoalSeekOutcome::NotANumber);

  // A step has no root: the jump is where it crosses, to the last bits.
  const GoalSeekResult jump = Seek(step, 0, x);
  EXPECT_EQ(jump.outcome, GoalSeekOutcome::Jump);
  EXPECT_NEAR(jump.input, 2, 8 * std::numeric_limits<double>::epsilon());
  // A step that takes the target's value meets it.
  const GoalSeekResult level = Seek(floor, 3, x);
  // Int(x) is 3 for every x from 3 up to but not including 4, so the test accepts any input in
  // that span instead of one number.
  EXPECT_EQ(level.outcome, GoalSeekOutcome::Found);
  EXPECT_EQ(std::floor(level.input), 3);
}

TEST_F(TrialTest, GoalSeekKeepsToItsRangeAndChecksItsBounds) {
  GoalSeek seek{payment, -1000, amount, u"0", u"100000"};
  const GoalSeekResult outside = SeekGoal(*calculator, seek);
  EXPECT_EQ(outside.outcome, GoalSeekOutcome::NoSignChange);
  EXPECT_EQ(outside.low, 0);
  EXPECT_EQ(outside.high, 100000);

  seek.high = u"1e6";
  EXPECT_EQ(SeekGoal(*calculator, seek).outcome, GoalSeekOutcome::Found);

  seek.high = u"lots";
  const GoalSeekResult rejected = SeekGoal(*calculator, seek);
  EXPECT_EQ(rejected.outcome, GoalSeekOutcome::InputRejected);
  EXPECT_EQ(rejected.failure.message, Message::NumberExpected);
  EXPECT_EQ(rejected.failure.field, amount);
}

}  // namespace
}  // namespace kavel
