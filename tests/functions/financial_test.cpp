// The financial functions run from formula text. Reference values come from the textbook
// closed forms evaluated in 40-digit arithmetic, and from published spreadsheet examples; at
// tiny rates from the same closed forms in 50-digit binary floating point (Boost.Multiprecision,
// a test oracle only), where (1 + rate)^n is formed exactly enough for the cancellation in
// (1 + rate)^n - 1 to leave over 30 digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value_cell.h"
#include "formula/value_text.h"
#include "functions/reference/financial_reference.h"
#include "support/formula_fixture.h"

namespace kavel {
namespace {

using testing::CorrectDigits;
using testing::FinancialReference;
using testing::Narrow;
using testing::NumberCase;

class FinancialTest : public testing::FormulaTest {
 protected:
  void ExpectError(std::u16string_view text, ErrorCode code) {
    SCOPED_TRACE(Narrow(text));
    const ValueCell result = Run(text);
    ASSERT_EQ(result.type, ValueType::Error) << Narrow(ValueToText(result).text);
    EXPECT_EQ(result.Int32(), code);
  }
};

struct ErrorCase {
  std::u16string_view formula;
  ErrorCode code;
};

TEST_F(FinancialTest, AnnuityFunctionsMatchTheClosedForms) {
  const NumberCase cases[] = {
      {u"=Fv(0.1,2,-100)", 210},
      {u"=Fv(0.1,2,-100,0,1)", 231},
      {u"=Fv(0,10,-100,-1000)", 2000},
      {u"=Fv(0.05,10,-1000)", 12577.892535548828125},
      {u"=Fv(0.06/12,120,-200,-500,1)", 33849.447075115148525},
      {u"=Pv(0.1,2,-100)", 173.55371900826446281},
      {u"=Pv(0.08/12,240,500)", -59777.145851188021817},
      {u"=Pv(0.08/12,240,500,1000,1)", -60378.631545513435005},
      {u"=Pv(0,10,-100,-500)", 1500},
      {u"=Pmt(0.1,2,173.55371900826447)", -100},
      {u"=Pmt(0,10,1000)", -100},
      {u"=Pmt(0.05/12,360,200000)", -1073.6432460242779697},
      {u"=Pmt(0.1,2,1000,0,1)", -523.80952380952380952},
      {u"=Nper(0.1,-100,173.55371900826447)", 2},
      {u"=Nper(0,-100,1000)", 10},
      {u"=Nper(0.01,-100,-1000,10000)", 60.082122853761722554},
      {u"=Nper(0.01,-100,-1000,10000,1)", 59.673865674294625588},
      {u"=IPmt(0.1,1,2,1000)", -100},
      {u"=IPmt(0.1/12,1,36,8000)", -66.666666666666666667},
      {u"=IPmt(0.1,3,3,8000)", -292.44712990936555891},
      {u"=PPmt(0.1,1,2,1000)", -476.19047619047619048},
      {u"=PPmt(0.1/12,1,24,2000)", -75.623186008366340239},
      {u"=PPmt(0.08,10,10,200000)", -27598.053462421375459},
  };
  for (const NumberCase& c : cases) ExpectNumber(c.formula, c.expected, 1e-12);
}

TEST_F(FinancialTest, PaymentDisplaysFourteenDigits) {
  EXPECT_EQ(ValueToText(Run(u"=Pmt(0.05/12,360,200000)")).text, u"-1073.6432460243");
}

// With payments at the start of each period the interest uses the balance after per periods,
// so the first period's interest is not 0.
TEST_F(FinancialTest, InterestWithStartOfPeriodPaymentsUsesTheLaterBalance) {
  ExpectNumber(u"=IPmt(0.1,1,2,1000,0,1)", -52.380952380952380952, 1e-12);
  ExpectNumber(u"=PPmt(0.1,1,2,1000,0,1)", -471.42857142857142857, 1e-12);
}

TEST_F(FinancialTest, AnyNonZeroTypeMeansStartOfPeriod) {
  ExpectNumber(u"=Fv(0.1,2,-100,0,5)", 231, 1e-12);
  ExpectNumber(u"=Pmt(0.1,2,1000,0,-0.5)", -523.80952380952380952, 1e-12);
  ExpectNumber(u"=Fv(0.1,2,-100,0,FALSE)", 210, 1e-12);
}

TEST_F(FinancialTest, RateSolvesTheAnnuityEquation) {
  const NumberCase cases[] = {
      {u"=Rate(2,-100,173.55371900826447)", 0.1},
      {u"=Rate(48,-200,8000)", 0.0077014724882020438160},
      {u"=Rate(360,-1073.6432460242795,200000,0,0,0.01)", 0.05 / 12},
      {u"=Rate(10,-100,0,1200,1)", 0.032893896742628280925},
      {u"=Rate(48,-200,8000,0,0,0.02)", 0.0077014724882020438160},
  };
  for (const NumberCase& c : cases) ExpectNumber(c.formula, c.expected, 1e-10);
}

// 21 Newton steps from a guess far from the root do not settle (a 30-year mortgage from the
// default guess); bracketing the root and bisecting finds it all the same.
TEST_F(FinancialTest, RateFindsTheRootWhereNewtonDoesNotSettle) {
  const NumberCase cases[] = {
      {u"=Rate(360,-1073.64,200000)", 0.0041666445363455415439},
      {u"=Rate(360,-1073.6432460242795,200000)", 0.0041666666666666771000},
      {u"=Rate(48,-200,8000,0,0,0.5)", 0.0077014724882020438160},
      {u"=Rate(360,-1073.64,200000,0,1)", 0.0041973371867899390053},
      {u"=Rate(360,-1000,100000,0,0,0.9)", 0.0096892458225819312684},
  };
  for (const NumberCase& c : cases) ExpectNumber(c.formula, c.expected, 1e-12);
  // At a rate of 0 the equation divides 0 by 0; its limit there finds the root exactly.
  ExpectNumber(u"=Rate(360,-100,36000)", 0);
  ExpectNumber(u"=Rate(24,-100,2400,0,0,2)", 0);
}

// Cash flows that can never balance have no rate.
TEST_F(FinancialTest, RateWithoutARootIsNum) {
  ExpectError(u"=Rate(10,100,100)", ErrNum);
  EXPECT_EQ(ValueToText(Run(u"=Rate(10,100,100)")).text, u"!!Num");
  EXPECT_EQ(Run(u"=IsError(Rate(10,100,100))").Int32(), 1);
}

// A zero slope makes the estimate undefined; the search stops there and the undefined rate
// travels on as a Number, becoming "!!Num" only as a formula's final value.
TEST_F(FinancialTest, RateWithZeroSlopePushesTheUndefinedEstimate) {
  ExpectError(u"=Rate(10,0,0,5)", ErrNum);
  EXPECT_EQ(Run(u"=IsNumber(Rate(10,0,0,5))").Int32(), 1);
  EXPECT_EQ(Run(u"=IsNumber(Rate(10,0,0,0))").Int32(), 1);
}

TEST_F(FinancialTest, UndefinedAnnuityResultsAreNotTestedByTheFunction) {
  ExpectError(u"=Pmt(0,0,1000)", ErrNum);
  EXPECT_EQ(Run(u"=IsNumber(Pmt(0,0,1000))").Int32(), 1);
  ExpectError(u"=Nper(0.1,-100,2000)", ErrNum);  // the payment never covers the interest
}

TEST_F(FinancialTest, NpvDiscountsTheNumberValuesInArgumentOrder) {
  const NumberCase cases[] = {
      {u"=Npv(0.1,100,110)", 181.81818181818181818},
      {u"=Npv(0.1,100,0)", 90.909090909090909091},
      {u"=Npv(0.1,0,100)", 82.644628099173553719},
      {u"=Npv(0.1,-10000,3000,4200,6800)", 1188.4434123352230039},
      {u"=Npv(0,1,2,3)", 6},
      // Every cell that is not a Number is dropped and takes no period.
      {u"=Npv(0.1,100,\"x\",110)", 181.81818181818181818},
      {u"=Npv(0.1,100,TRUE,\"12\",110)", 181.81818181818181818},
      {u"=Npv(0.1,100,NA(),1/0,110)", 181.81818181818181818},
      {u"=Npv(0.1,100,1/2/2006,110)", 181.81818181818181818},
      {u"=Npv(0.1,\"x\")", 0},
      {u"=Npv(\"0.1\",100,110)", 181.81818181818181818},
  };
  for (const NumberCase& c : cases) ExpectNumber(c.formula, c.expected, 1e-13);
}

TEST_F(FinancialTest, NpvErrorsComeOnlyFromTheRate) {
  ExpectError(u"=Npv(-1,100)", ErrDiv0);
  ExpectError(u"=Npv(-1,\"x\")", ErrDiv0);
  ExpectError(u"=Npv(NA(),100)", ErrNA);
  ExpectError(u"=Npv(\"abc\",100)", ErrValue);
}

TEST_F(FinancialTest, DepreciationFunctions) {
  const NumberCase cases[] = {
      {u"=Sln(1000,100,9)", 100},
      {u"=Sln(30000,7500,10)", 2250},
      {u"=Sln(100,1000,-9)", 100},
      {u"=Syd(1000,100,3,1)", 450},
      {u"=Syd(1000,100,3,0)", 600},
      {u"=Syd(1000,100,3,1.5)", 375},
      {u"=Syd(30000,7500,10,1)", 4090.9090909090909091},
      {u"=Syd(30000,7500,10,10)", 409.09090909090909091},
      {u"=Ddb(1000,100,5,1)", 400},
      {u"=Ddb(1000,100,5,2)", 240},
      {u"=Ddb(1000,100,5,2.9)", 240},
      {u"=Ddb(1000,100,5,0.5)", 0},
      {u"=Ddb(1000,100,5,5)", 29.6},  // the last year stops at the salvage value
      {u"=Ddb(1000,100,5,2,1.5)", 210},
      {u"=Ddb(2400,300,10,1)", 480},
      {u"=Ddb(2400,300,10,10)", 22.1225472},
      {u"=Ddb(2400,300,120,1)", 40},
      {u"=Ddb(1000,1000,5,1)", 0},
      {u"=Ddb(1000,0,2,2,3)", 0},  // a factor beyond the life: the book drops to salvage
  };
  for (const NumberCase& c : cases) ExpectNumber(c.formula, c.expected, 1e-12);
}

TEST_F(FinancialTest, DepreciationArgumentChecks) {
  const ErrorCase cases[] = {
      {u"=Sln(1000,100,0)", ErrDiv0},
      {u"=Syd(1000,100,3,4)", ErrNum},
      {u"=Syd(1000,100,0,0)", ErrNum},
      {u"=Syd(1000,100,3,-1)", ErrNum},
      {u"=Syd(1000,-1,3,1)", ErrNum},
      {u"=Ddb(1000,100,5,6)", ErrNum},
      {u"=Ddb(1000,100,5,0)", ErrNum},
      {u"=Ddb(1000,100,0,0)", ErrNum},
      {u"=Ddb(1000,-1,5,1)", ErrNum},
      {u"=Ddb(-1,0,5,1)", ErrNum},
      {u"=Ddb(1000,100,5,1,0)", ErrNum},
      {u"=Ddb(1000,100,5,1,-2)", ErrNum},
  };
  for (const ErrorCase& c : cases) ExpectError(c.formula, c.code);
}

// The depreciation walk is bounded: an infinite or huge life answers at once.
TEST_F(FinancialTest, DepreciationOverAnEndlessLifeIsNum) {
  ExpectError(u"=Ddb(1000,0,10^308*10,10^308*10)", ErrNum);
  ExpectError(u"=Ddb(1000,0,1e15,1e15)", ErrNum);
  ExpectNumber(u"=Ddb(1000,0,1e6,2)", 1000 * 2e-6 * (1 - 2e-6), 1e-12);
}

TEST_F(FinancialTest, ArgumentErrorsBecomeTheResult) {
  const ErrorCase cases[] = {
      {u"=Pmt(NA(),1,1)", ErrNA},
      {u"=Pmt(1/0,1,NA())", ErrDiv0},  // the leftmost error wins
      {u"=Pmt(0.1,2,1000,0,NA())", ErrNA},
      {u"=Fv(\"abc\",1,1)", ErrValue},
      {u"=IPmt(0.1,1,2,1000,0,NA())", ErrNA},
      {u"=Rate(NA(),-100,173.55)", ErrNA},
      {u"=Rate(2,-100,173.55,0,0,\"abc\")", ErrValue},
      {u"=Sln(1000,100,NA())", ErrNA},
      {u"=Syd(NA(),100,3,4)", ErrNA},
      {u"=Ddb(1000,100,5,6,NA())", ErrNA},
  };
  for (const ErrorCase& c : cases) ExpectError(c.formula, c.code);
}

using Exact = boost::multiprecision::cpp_bin_float_50;

// The closed forms of the cash-flow equation in 50 digits; r is the rate's double, exactly.
Exact Growth(Exact r, double n) {
  return boost::multiprecision::pow(1 + r, n);
}

Exact FutureValueExact(Exact r, double n, Exact pmt, Exact pv, int t) {
  return -((1 + r * t) * pmt * (Growth(r, n) - 1) / r + Growth(r, n) * pv);
}
Exact PresentValueExact(Exact r, double n, Exact pmt, Exact fv, int t) {
  return -((1 + r * t) * pmt * (Growth(r, n) - 1) / r + fv) / Growth(r, n);
}
Exact PaymentExact(Exact r, double n, Exact pv, Exact fv, int t) {
  return -(Growth(r, n) * pv + fv) * r / ((1 + r * t) * (Growth(r, n) - 1));
}
Exact PeriodCountExact(Exact r, Exact pmt, Exact pv, Exact fv, int t) {
  const Exact z = r / ((1 + r * t) * pmt);
  return log((1 - z * fv) / (1 + z * pv)) / log(1 + r);
}
Exact InterestPaymentExact(Exact r, double per, double n, Exact pv, Exact fv, int t) {
  return FutureValueExact(r, per + t - 1, PaymentExact(r, n, pv, fv, t), pv, t) * r;
}

struct TinyRate {
  std::u16string text;
  double value;
};

struct ExactCase {
  std::u16string formula;
  Exact expected;
};

// Every function at each tiny rate, with payments at the end and at the start of the periods.
std::vector<ExactCase> TinyRateCases() {
  const TinyRate rates[] = {{u"1e-15", 1e-15}, {u"1e-12", 1e-12}, {u"1e-9", 1e-9},
                            {u"1e-6", 1e-6},   {u"-1e-9", -1e-9}, {u"-3e-6", -3e-6}};
  std::vector<ExactCase> cases;
  for (const TinyRate& rate : rates) {
    const Exact r = rate.value;
    const std::u16string& x = rate.text;
    for (const int t : {0, 1}) {
      const std::u16string type = t == 0 ? u"0" : u"1";
      cases.push_back({u"=Fv(" + x + u",360,-100,1000," + type + u")",
                       FutureValueExact(r, 360, -100, 1000, t)});
      cases.push_back(
          {u"=Fv(" + x + u",12,250.5,0," + type + u")", FutureValueExact(r, 12, 250.5, 0, t)});
      cases.push_back({u"=Pv(" + x + u",360,-100,1000," + type + u")",
                       PresentValueExact(r, 360, -100, 1000, t)});
      cases.push_back(
          {u"=Pv(" + x + u",7,1000,0," + type + u")", PresentValueExact(r, 7, 1000, 0, t)});
      cases.push_back(
          {u"=Pmt(" + x + u",12,1000,0," + type + u")", PaymentExact(r, 12, 1000, 0, t)});
      cases.push_back({u"=Pmt(" + x + u",360,200000,-5000," + type + u")",
                       PaymentExact(r, 360, 200000, -5000, t)});
      cases.push_back(
          {u"=Nper(" + x + u",-100,1000,0," + type + u")", PeriodCountExact(r, -100, 1000, 0, t)});
      cases.push_back({u"=Nper(" + x + u",-250,-1000,20000," + type + u")",
                       PeriodCountExact(r, -250, -1000, 20000, t)});
      cases.push_back({u"=IPmt(" + x + u",1,12,1000,0," + type + u")",
                       InterestPaymentExact(r, 1, 12, 1000, 0, t)});
      cases.push_back({u"=IPmt(" + x + u",100,360,200000,-5000," + type + u")",
                       InterestPaymentExact(r, 100, 360, 200000, -5000, t)});
      cases.push_back({u"=PPmt(" + x + u",100,360,200000,-5000," + type + u")",
                       PaymentExact(r, 360, 200000, -5000, t) -
                           InterestPaymentExact(r, 100, 360, 200000, -5000, t)});
    }
    cases.push_back({u"=Npv(" + x + u",100,110,-50)",
                     100 / Growth(r, 1) + 110 / Growth(r, 2) - 50 / Growth(r, 3)});
    // Values that nearly cancel: the result is all discount.
    cases.push_back({u"=Npv(" + x + u",-1000,500,500)",
                     -1000 / Growth(r, 1) + 500 / Growth(r, 2) + 500 / Growth(r, 3)});
  }
  return cases;
}

// Forming (1 + rate)^n - 1 by subtraction leaves few digits when the rate is tiny (four at
// 1e-12). Every result here lies within 2e-15 of its reference, relative to its size: all 14
// displayed digits are right.
TEST_F(FinancialTest, TinyRatesKeepEveryDigit) {
  constexpr double kRelative = 2e-15;
  for (const ExactCase& c : TinyRateCases()) {
    const double expected = c.expected.convert_to<double>();
    // ExpectNumber's tolerance is relative only above 1.
    ExpectNumber(c.formula, expected,
                 kRelative * std::fabs(expected) / std::max(1.0, std::fabs(expected)));
  }
}

TEST_F(FinancialTest, TinyRatesDisplayTheirTrueValue) {
  const testing::DisplayCase cases[] = {
      {u"=Pv(1e-12,360,-100,1000)", "34999.999993862"},
      {u"=Pmt(1e-9,12,1000)", "-83.333333875"},
      {u"=Fv(1e-12,360,-100)", "36000.000006462"},
      {u"=Nper(1e-9,-100,1000)", "10.000000055"},
      {u"=Pmt(1e-17,12,1000)", "-83.333333333333"},  // 1 + rate rounds to 1
  };
  ExpectDisplays(cases);
}

constexpr FinancialReference kReferences[] = {
#include "functions/reference/financial_reference.inc"
};

// Rate over some 170 loans and annuities, IPmt and PPmt in the first, middle and last periods, Fv, Pv
// and Pmt over long terms, Npv of alternating cash flows, all of them at tiny rates: each result
// is its true value rounded to the nearest double.
TEST_F(FinancialTest, ResultsAreTheTrueValuesRounded) {
  for (const FinancialReference& reference : kReferences) {
    SCOPED_TRACE(Narrow(reference.formula));
    const ValueCell result = Run(reference.formula);
    ASSERT_EQ(result.type, ValueType::Number) << Narrow(ValueToText(result).text);
    EXPECT_EQ(result.Double(), reference.hi)
        << CorrectDigits(result.Double(), reference) << " correct digits";
  }
}

// The 14 digits shown are the true value's. Newton's estimate within its tolerance showed
// 0.0077014724882331; the fixed order of operations showed -4.4549512283154, -53.10990085718
// and 7.02733735131516e15.
TEST_F(FinancialTest, ShownDigitsAreThoseOfTheTrueValue) {
  const testing::DisplayCase cases[] = {
      {u"=Rate(48,-200,8000)", "0.007701472488202"},
      {u"=IPmt(0.05/12,360,360,200000)", "-4.4549512283165"},
      {u"=IPmt(0.07,100,120,1000)", "-53.109900857186"},
      {u"=Fv(0.07,500,-1)", "7.02733735131498e15"},
  };
  ExpectDisplays(cases);
}

// Where the exact sums leave double's range, the fixed order gives what it always gave: an
// infinite future value, and discount factors that overflow to leave a finite sum.
TEST_F(FinancialTest, BeyondDoublesRangeTheFixedOrderDecides) {
  EXPECT_EQ(Shown(u"=Fv(0.1,10000,-100,-1)"), "!!Num");
  EXPECT_EQ(Run(u"=Fv(0.1,10000,-100,-1)>1e308").Int32(), 1);
  ExpectNumber(u"=Npv(1e300,5,6,7)", 5 / 1e300);
}

TEST_F(FinancialTest, ArgumentsAreReadAsNumbers) {
  ExpectNumber(u"=Pmt(\"0.1\",2,1000)", -576.19047619047619048, 1e-12);
  ExpectNumber(u"=Sln(TRUE,0,1)", 1, 0);
}

}  // namespace
}  // namespace kavel
