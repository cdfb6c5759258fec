// The elementary functions the kernels build on, against 40-digit references
// (reference/elementary_reference.py), in units in the last place of the double result; and the
// double-double logarithm and exponential against the same references beyond double's digits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "statistics/elementary.h"
#include "statistics/reference_tolerances.h"

namespace kavel {
namespace {

using testing::Digits;

enum class Elementary { Exp, Log, Log1p, Expm1, Erfc, Erfcx, Erf, LogGamma, Atanh, Tanh, Pow };

struct ElementaryCase {
  Elementary function;
  double x;
  double y;  // the exponent of Pow
  long double expected;
};

constexpr ElementaryCase kCases[] = {
#include "statistics/reference/elementary_reference.inc"
};

// The error of `actual` in units in the last place of the double nearest `expected`.
double Ulps(double actual, long double expected) {
  const double nearest = static_cast<double>(expected);
  const double ulp = std::nextafter(std::fabs(nearest), std::numeric_limits<double>::infinity()) -
                     std::fabs(nearest);
  return static_cast<double>(std::fabs(actual - expected) / ulp);
}

struct Evaluated {
  double value;
  double bound;  // in ulps, as elementary.h states it
};

Evaluated Evaluate(const ElementaryCase& c) {
  switch (c.function) {
    case Elementary::Exp: return {Exp(c.x), 0.51};
    case Elementary::Log: return {Log(c.x), 1};
    case Elementary::Log1p: return {Log1p(c.x), 1};
    case Elementary::Expm1: return {Expm1(c.x), 1};
    case Elementary::Erfc: return {Erfc(c.x), 3};
    case Elementary::Erfcx: return {Erfcx(c.x), 2};
    case Elementary::Erf: return {Erf(c.x), 2};
    case Elementary::LogGamma: return {LogGamma(c.x), 2};
    case Elementary::Atanh: return {Atanh(c.x), 2};
    case Elementary::Tanh: return {Tanh(c.x), 2};
    case Elementary::Pow: return {Pow(c.x, c.y), 1};
  }
  return {NAN, 0};
}

TEST(ElementaryTest, WithinTheirStatedUnitsInTheLastPlace) {
  for (const ElementaryCase& c : kCases) {
    const Evaluated result = Evaluate(c);
    EXPECT_LE(Ulps(result.value, c.expected), result.bound)
        << "case " << (&c - kCases) << " at " << Digits(c.x) << ", " << Digits(c.y) << " gives "
        << Digits(result.value) << ", expected " << Digits(static_cast<double>(c.expected));
  }
}

// The exponents of the kernels reach 745, so their logarithms must hold digits beyond double's:
// ln x as hi + lo, and e^(hi + lo), against the references read in long double.
TEST(ElementaryTest, DoubleDoubleLogarithmAndExponentialKeepTheirExtraDigits) {
  for (const ElementaryCase& c : kCases) {
    if (c.function == Elementary::Log && std::fabs(c.expected) > 1.0L / 128) {
      const DoubleDouble log = LogDoubleDouble(c.x);
      const long double sum = static_cast<long double>(log.hi) + log.lo;
      EXPECT_LE(std::fabs((sum - c.expected) / c.expected), 0x1p-60L)
          << Digits(c.x) << " gives " << Digits(log.hi) << " + " << Digits(log.lo);
    }
  }
  // e^(ln v) for ln v as a double-double gives v itself: without the low part 10^300 would come
  // out 70 units in the last place off.
  struct Logarithm {
    DoubleDouble log;
    double value;
  };
  const Logarithm logarithms[] = {
      {{0x1.26bb1bbb55516p+1, -0x1.f48ad494ea3e9p-53}, 10},
      {{0x1.5963447f87fb5p+9, 0x1.aada9dc2fafd5p-46}, 1e300},
      {{-0x1.5963447f87fb5p+9, -0x1.aada9dc2fafd5p-46}, 1e-300},
      {{0x1.193ea7aad030bp+0, -0x1.a256f99caabebp-54}, 3},
      {{-0x1.26bb1bbb55516p+1, 0x1.f48ad494ea3e9p-53}, 0.1},
  };
  for (const Logarithm& l : logarithms) {
    EXPECT_EQ(Exp(l.log), l.value) << Digits(l.value);
    const DoubleDouble exact = ExpDoubleDouble(l.log);
    EXPECT_EQ(exact.hi + exact.lo, l.value) << Digits(l.value);
  }
  // And back, where v is exactly the number the logarithm was taken of.
  for (const Logarithm& l : {logarithms[0], logarithms[3]}) {
    EXPECT_EQ(LogDoubleDouble(l.value).hi, l.log.hi) << Digits(l.value);
  }
}

TEST(ElementaryTest, ExactValuesAndEnds) {
  EXPECT_EQ(Exp(0), 1);
  EXPECT_EQ(Exp(-746), 0);
  EXPECT_EQ(Exp(710), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Log(1), 0);
  EXPECT_EQ(Log(0), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(Log(-1)));
  EXPECT_EQ(LogGamma(1), 0);
  EXPECT_EQ(LogGamma(2), 0);
  EXPECT_EQ(Erfc(0), 1);
  EXPECT_EQ(Erfc(30), 0);
  EXPECT_EQ(Erfc(-30), 2);
  EXPECT_EQ(Pow(0, 2), 0);
  EXPECT_EQ(Pow(0, 0), 1);
  EXPECT_EQ(Pow(-2, 3), -8);
  EXPECT_TRUE(std::isnan(Pow(-2, 0.5)));
  EXPECT_EQ(Tanh(800), 1);
  EXPECT_EQ(Atanh(1), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Expm1(-50), -1);
}

}  // namespace
}  // namespace kavel
