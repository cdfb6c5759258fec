// The math, trigonometry and rounding functions, run from formula text; and the math helpers
// other families call.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/value_cell.h"
#include "functions/math.h"
#include "support/formula_fixture.h"

namespace kavel {
namespace {

using testing::DisplayCase;
using testing::NumberCase;

class MathTest : public testing::FormulaTest {};

TEST_F(MathTest, RoundingFollowsItsOwnRules) {
  const DisplayCase cases[] = {
      // Halves go toward plus infinity; digits are truncated toward zero.
      {u"=Round(2.5,0)", "3"},
      {u"=Round(-2.5,0)", "-2"},
      {u"=Round(1234.5678,-2)", "1200"},
      {u"=Round(3.14159,1.9)", "3.1"},
      {u"=Round(-3.14159,-0.5)", "-3"},
      // A value within 1e-11 of a whole number counts as that number with no digits.
      {u"=RoundUp(2.00000000000001,0)", "2"},
      {u"=RoundUp(-1.1,0)", "-2"},
      {u"=RoundDown(-1.9,0)", "-1"},
      {u"=RoundDown(2.99999999999999,0)", "3"},
      // numDigits goes through the nearest-integer rule.
      {u"=RoundUp(3.14159,2.999999)", "3.142"},
      {u"=RoundDown(3.14159,2.5)", "3.14"},
      {u"=RoundUp(1234,-2)", "1300"},
      {u"=Trunc(-8.9)", "-8"},
      {u"=Trunc(8.97,1)", "8.9"},
      {u"=Trunc(1234.5,-2)", "1200"},
      {u"=Int(-8.9)", "-9"},
      {u"=Int(8.9)", "8"},
      {u"=Ceiling(2.5,1)", "3"},
      {u"=Ceiling(-2.5,-1)", "-3"},
      {u"=Ceiling(-2.5,1)", "!!Val"},
      {u"=Ceiling(2.5,-1)", "!!Val"},
      {u"=Ceiling(7,0)", "0"},
      {u"=Ceiling(0,1)", "0"},
      {u"=Ceiling(0.234,0.01)", "0.24"},
      {u"=Floor(2.5,1)", "2"},
      {u"=Floor(-2.5,-1)", "-2"},
      {u"=Floor(0,1)", "!!Num"},
      {u"=Floor(-2.5,1)", "!!Num"},
      {u"=Floor(7,0)", "!!Div0"},
      {u"=Even(1.5)", "2"},
      {u"=Even(3)", "4"},
      {u"=Even(0)", "0"},
      {u"=Even(-1)", "-2"},
      {u"=Odd(0)", "1"},
      {u"=Odd(1)", "1"},
      {u"=Odd(2)", "3"},
      {u"=Odd(-2)", "-3"},
      {u"=Odd(1.5)", "3"},
  };
  ExpectDisplays(cases);
}

// The rounding functions take the number as shown, the decimal the user typed and sees, not the
// binary value beneath it; each result is the double nearest to the rounded decimal. Before,
// every one of these gave its neighbour (Round(1.005,2) was 1, Int((0.1+0.7)*10) was 7).
TEST_F(MathTest, RoundingTakesTheNumberAsShown) {
  const NumberCase cases[] = {
      {u"=Round(1.005,2)", 1.01},
      {u"=Round(2.675,2)", 2.68},
      {u"=Round(600.425,2)", 600.43},
      {u"=Round(21.9/0.2,0)", 110},
      {u"=Round(-1.005,2)", -1},  // halves still go toward plus infinity
      {u"=Round(1.45,1)", 1.5},
      {u"=RoundUp(0.1+0.2,2)", 0.3},
      {u"=RoundUp(1.1-1,1)", 0.1},
      {u"=RoundDown(4.35,2)", 4.35},
      {u"=Trunc(4.35,2)", 4.35},
      {u"=Trunc(-4.35,2)", -4.35},
      {u"=Int((0.1+0.7)*10)", 8},
      {u"=Int(-(0.1+0.7)*10)", -8},
      {u"=Floor(0.7,0.1)", 7 * 0.1},  // the quotient counts as shown, the product stays binary
      {u"=Ceiling(1.1,0.1)", 11 * 0.1},
      {u"=Odd((0.1+0.2)*10)", 3},
      {u"=Even((0.1+0.2)*20)", 6},
      // The whole-number tolerance holds exactly at its edge.
      {u"=RoundUp(2.00000000001,0)", 2},
      {u"=RoundUp(2.000000000011,0)", 3},
      {u"=RoundDown(2.99999999999,0)", 3},
      {u"=RoundDown(2.999999999989,0)", 2},
      // Digit counts beyond the doubles' range: the true rounding (pow's unit gave !!Num).
      {u"=Trunc(1.5,400)", 1.5},
      {u"=RoundDown(1.5,-400)", 0},
      {u"=Round(5,-400)", 0},
  };
  for (const NumberCase& c : cases) ExpectNumber(c.formula, c.expected);
  // Round's unit is 0 from 324 digits on, and so is its result.
  ExpectNumber(u"=Round(1.5,324)", 0);
  ExpectNumber(u"=Round(1.5,323)", 1.5);
  EXPECT_EQ(Shown(u"=RoundUp(1.5,-400)"), "!!Num");  // 1e400
}

TEST_F(MathTest, DomainChecksGiveTheirErrors) {
  const DisplayCase cases[] = {
      {u"=Ln(0)", "!!Num"},
      {u"=Log10(-1)", "!!Num"},
      {u"=Log(0)", "!!Num"},
      {u"=Log(8,-2)", "!!Num"},
      {u"=Log(8,0)", "!!Num"},
      {u"=Log(5,1)", "!!Num"},  // divides by ln 1
      {u"=Acosh(0.5)", "!!Num"},
      {u"=Atanh(1)", "!!Num"},
      {u"=Atanh(-1)", "!!Num"},
      {u"=Atan2(0,0)", "!!Div0"},
      {u"=Power(0,0)", "!!Num"},
      {u"=Mod(7,0)", "!!Div0"},
      {u"=Fact(-1)", "!!Num"},
      {u"=Permut(-1,0)", "!!Num"},
      {u"=Combin(2,5)", "!!Num"},
      {u"=Combin(5,-1)", "!!Num"},
      // Unchecked results that do not stay finite become !!Num only as a formula's value.
      {u"=Sqrt(-1)", "!!Num"},
      {u"=Asin(2)", "!!Num"},
      {u"=Exp(1000)", "!!Num"},
      {u"=Fact(171)", "!!Num"},
  };
  ExpectDisplays(cases);
}

TEST_F(MathTest, FunctionsComputeTheirValues) {
  const DisplayCase cases[] = {
      {u"=Pi()", "3.1415926535898"},
      {u"=Abs(-2)", "2"},
      {u"=Sign(-3)", "-1"},
      {u"=Sign(0)", "0"},
      {u"=Sign(0.2)", "1"},
      {u"=Sqrt(16)", "4"},
      {u"=Log(8,2)", "3"},
      {u"=Log(100)", "2"},
      {u"=Log10(1000)", "3"},
      {u"=Ln(Exp(2))", "2"},
      {u"=Degrees(Pi())", "180"},
      {u"=Power(0,-1)", "0"},
      {u"=Power(2,10)", "1024"},
      {u"=Mod(-7,3)", "2"},
      {u"=Mod(7,-3)", "-2"},
      {u"=Mod(7.5,2)", "1.5"},
      {u"=Fact(3.5)", "6"},
      {u"=Fact(0)", "1"},
      {u"=Combin(5,2)", "10"},
      {u"=Permut(5,2)", "20"},
      {u"=Permut(5.5,2)", "20"},
      {u"=Acosh(1)", "0"},
      {u"=Cos(0)", "1"},
  };
  ExpectDisplays(cases);

  ExpectNumber(u"=Radians(180)", 0.017453292519943295 * 180);
  ExpectNumber(u"=Atan2(1,1)", std::atan2(1.0, 1.0));
  ExpectNumber(u"=Atan2(-1,0)", std::numbers::pi);
  ExpectNumber(u"=Atan2(1,-1)", -std::numbers::pi / 4, 1e-15);
  ExpectNumber(u"=Sin(0.5)", std::sin(0.5));
  ExpectNumber(u"=Tanh(0.5)", std::tanh(0.5));
  ExpectNumber(u"=Fact(170)", 7.257415615307999e306, 1e-14);
}

// The bisection and truncated series gave values off in the 11th digit, and far off for
// Acosh near 1 (Acosh(1.0001) was 0.0475); the true values are shown now.
TEST_F(MathTest, InverseHyperbolicFunctionsGiveTheTrueValues) {
  const NumberCase cases[] = {
      {u"=Asinh(1)", 0.881373587019543},
      {u"=Asinh(-0.5)", -0.48121182505960347},
      {u"=Asinh(1000000)", 14.50865773852447},
      {u"=Acosh(1.0001)", 0.014142017775251547},
      {u"=Acosh(2)", 1.3169578969248166},
      {u"=Atanh(0.9)", 1.4722194895832204},
      {u"=Atanh(0.99)", 2.6466524123622457},
      {u"=Atanh(-0.999999)", -7.254328619247669},
  };
  for (const NumberCase& c : cases) ExpectNumber(c.formula, c.expected, 1e-15);
}

// n! overflows from 171 on; the counts keep their true value wherever it is finite.
TEST_F(MathTest, CountingBeyondTheFactorialLimit) {
  const NumberCase cases[] = {
      {u"=Combin(200,2)", 19900},
      {u"=Combin(171,171)", 1},
      {u"=Combin(1000,998)", 499500},
      {u"=Permut(200,2)", 39800},
      {u"=Permut(171,0)", 1},
      // Counts that are not whole keep the factorial rule: 200!/(2!·197!).
      {u"=Combin(200.5,2.7)", 3940200},
      {u"=Permut(200.5,1.2)", 200},  // 200!/199!
  };
  for (const NumberCase& c : cases) ExpectNumber(c.formula, c.expected);
  ExpectNumber(u"=Combin(300,100)", 4.1582514632585645e81, 1e-13);
  EXPECT_EQ(Shown(u"=Combin(2000,1000)"), "!!Num");
  EXPECT_EQ(Shown(u"=Permut(171,171)"), "!!Num");
}

TEST_F(MathTest, ArgumentErrorsComeBeforeDomainTests) {
  const DisplayCase cases[] = {
      {u"=Sin(1/0)", "!!Div0"},
      {u"=Sin(\"abc\")", "!!Val"},
      {u"=Mod(!!NA,0)", "!!NA"},
      {u"=Floor(!!NA,0)", "!!NA"},
      {u"=Ceiling(\"x\",1)", "!!Val"},
      {u"=Round(1/0,!!NA)", "!!Div0"},  // the leftmost error wins
      {u"=Log(!!NA)", "!!NA"},
      {u"=Log(8,!!NA)", "!!NA"},
      {u"=Trunc(5,\"x\")", "!!Val"},
      {u"=RoundUp(2.5,\"1\")", "!!Val"},  // PopInteger does not read texts
      {u"=Combin(!!NA,-1)", "!!NA"},
      // Texts and logicals that convert take part.
      {u"=Abs(\"-3\")", "3"},
      {u"=Power(\"2\",TRUE)", "2"},
      {u"=RoundUp(2.5,TRUE)", "2.5"},
  };
  ExpectDisplays(cases);
}

TEST_F(MathTest, ModOfADateIsADate) {
  EXPECT_EQ(Run(u"=Mod(1/10/2006,7)").type, ValueType::DateTime);
  EXPECT_EQ(Run(u"=Mod(10,1/1/1900)").type, ValueType::DateTime);
  EXPECT_EQ(Run(u"=Mod(10,7)").type, ValueType::Number);
}

TEST_F(MathTest, RandIsUniformInTheUnitInterval) {
  std::set<double> seen;
  double sum = 0;
  constexpr int kDraws = 2000;
  for (int i = 0; i < kDraws; ++i) {
    const ValueCell result = Run(u"=Rand()");
    ASSERT_EQ(result.type, ValueType::Number);
    const double r = result.Double();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    seen.insert(r);
    sum += r;
  }
  EXPECT_GT(seen.size(), kDraws - 5u);
  EXPECT_NEAR(sum / kDraws, 0.5, 0.05);
}

// Decimals of up to 15 digits rounded by whole-number arithmetic: the mantissa divided by the
// power of ten the rounding position gives, the remainder against half of it.
struct Decimal {
  std::int64_t mantissa;  // below 10^15 in magnitude
  int exponent;           // the value is mantissa × 10^exponent
};

double DecimalValue(std::int64_t mantissa, int exponent) {
  return std::strtod((std::to_string(mantissa) + "e" + std::to_string(exponent)).c_str(), nullptr);
}

enum class Rule { HalfUp, TowardZero, AwayFromZero };

double RoundedReference(Decimal x, int decimals, Rule rule) {
  const int dropped = -decimals - x.exponent;  // digits below the rounding position
  if (dropped <= 0) return DecimalValue(x.mantissa, x.exponent);
  // 10^18 is already above every mantissa: more dropped digits leave the same whole and rest.
  std::int64_t divisor = 1;
  for (int i = 0; i < std::min(dropped, 18); ++i) divisor *= 10;
  const bool negative = x.mantissa < 0;
  const std::int64_t magnitude = negative ? -x.mantissa : x.mantissa;
  const std::int64_t whole = magnitude / divisor;
  const std::int64_t rest = magnitude % divisor;
  const int versusHalf = 2 * rest < divisor ? -1 : 2 * rest == divisor ? 0 : 1;
  bool up = false;
  if (rule == Rule::HalfUp) up = negative ? versusHalf > 0 : versusHalf >= 0;
  if (rule == Rule::AwayFromZero) up = rest != 0;
  return DecimalValue((negative ? -1 : 1) * (whole + (up ? 1 : 0)), -decimals);
}

TEST_F(MathTest, RoundingRoundsTheShownDecimalExactly) {
  AddVariable(u"x");
  AddVariable(u"d");
  const struct {
    const char* name;
    FormulaRecord* record;
    Rule rule;
  } functions[] = {
      {"Round", Compile(u"=Round(x,d)"), Rule::HalfUp},
      {"Trunc", Compile(u"=Trunc(x,d)"), Rule::TowardZero},
      {"RoundUp", Compile(u"=RoundUp(x,d)"), Rule::AwayFromZero},
      {"RoundDown", Compile(u"=RoundDown(x,d)"), Rule::TowardZero},
  };
  std::mt19937_64 random(7);
  auto& variables = CurrentVariables().entries;
  for (int sample = 0; sample < 3000; ++sample) {
    // Few digits make halves and carries common.
    const int digits = 1 + static_cast<int>(random() % 15);
    std::int64_t mantissa = 0;
    for (int i = 0; i < digits; ++i) {
      mantissa = mantissa * 10 + static_cast<std::int64_t>(random() % 3 == 0 ? 9 : random() % 10);
    }
    if (random() % 2) mantissa = -mantissa;
    const Decimal x{mantissa, static_cast<int>(random() % 24) - 16};
    variables[0].value = NumberCell(DecimalValue(x.mantissa, x.exponent));
    for (int decimals = -12; decimals <= 12; ++decimals) {
      if (decimals == 0) continue;  // RoundUp and RoundDown have their tolerance there
      variables[1].value = NumberCell(decimals);
      for (const auto& f : functions) {
        RunFormula(*f.record);
        const ValueCell& result = f.record->result;
        ASSERT_EQ(result.type, ValueType::Number);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(result.Double()),
                  std::bit_cast<std::uint64_t>(RoundedReference(x, decimals, f.rule)))
            << f.name << "(" << x.mantissa << "e" << x.exponent << ", " << decimals << ")";
      }
    }
  }
}

}  // namespace
}  // namespace kavel
