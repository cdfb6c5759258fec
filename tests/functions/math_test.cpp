// The math, trigonometry and rounding functions, run from formula text; and the math helpers
// other families call.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <set>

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

// The rounding functions read their powers of ten from a table; it must give exactly what pow
// gives, or rounded values would change in their last bit.
TEST(MathHelpers, PowerOfTenIsPowBitForBit) {
  for (int n = -400; n <= 400; ++n) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(PowerOfTen(n)),
              std::bit_cast<std::uint64_t>(std::pow(10.0, n)))
        << n;
  }
  EXPECT_EQ(PowerOfTen(-0.0), 1.0);
  EXPECT_TRUE(std::isnan(PowerOfTen(NAN)));
}

// The rounding functions as they were computed with pow, over many numbers and digit counts.
double SignOfReference(double x) { return x == 0 ? 0 : (x < 0 ? -1 : 1); }
double RoundReference(double x, double d) {
  const double unit = std::pow(10.0, -std::trunc(d));
  return unit == 0 ? 0 : std::floor((x + 0.5 * unit) / unit) * unit;
}
double TruncReference(double x, double d) {
  const double scale = std::pow(10.0, std::trunc(d));
  return (SignOfReference(x) / scale) * std::floor(std::fabs(x) * scale);
}
double RoundUpReference(double x, double d) {
  const double scale = std::pow(10.0, d);
  return (SignOfReference(x) / scale) * std::ceil(scale * std::fabs(x));
}
double RoundDownReference(double x, double d) {
  const double scale = std::pow(10.0, d);
  return (SignOfReference(x) / scale) * std::floor(scale * std::fabs(x));
}

TEST_F(MathTest, RoundingGivesWhatPowGaveBitForBit) {
  AddVariable(u"x");
  AddVariable(u"d");
  const struct {
    const char* name;
    FormulaRecord* record;
    double (*reference)(double, double);
    bool wholeDigits;  // RoundUp and RoundDown take their digits as a whole number
  } functions[] = {
      {"Round", Compile(u"=Round(x,d)"), RoundReference, false},
      {"Trunc", Compile(u"=Trunc(x,d)"), TruncReference, false},
      {"RoundUp", Compile(u"=RoundUp(x,d)"), RoundUpReference, true},
      {"RoundDown", Compile(u"=RoundDown(x,d)"), RoundDownReference, true},
  };
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(-12, 12);
  auto& variables = CurrentVariables().entries;
  for (int sample = 0; sample < 1500; ++sample) {
    const double x = (random() % 2 ? -1 : 1) * std::pow(10.0, exponent(random));
    variables[0].value = NumberCell(x);
    for (int digits = -25; digits <= 25; ++digits) {
      if (digits == 0) continue;  // no power of ten is taken for no digits
      for (const auto& f : functions) {
        const double d = f.wholeDigits ? digits : digits + 0.7 * SignOfReference(digits);
        variables[1].value = NumberCell(d);
        RunFormula(*f.record);
        const ValueCell& result = f.record->result;
        ASSERT_EQ(result.type, ValueType::Number) << f.name << " " << x << " " << d;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(result.Double()),
                  std::bit_cast<std::uint64_t>(f.reference(x, d)))
            << f.name << "(" << x << ", " << d << ")";
      }
    }
  }
}

}  // namespace
}  // namespace kavel
