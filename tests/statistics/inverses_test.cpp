// The inverse distributions: the quantiles against high-precision reference values
// (reference/make_reference.py), round trips through the forward distributions, and the
// evaluators' checks and results run from formula text.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "engine/conversion.h"
#include "support/formula_fixture.h"
#include "statistics/reference_tolerances.h"
#include "statistics/kernels.h"

namespace kavel {
namespace {

using testing::Digits;
using testing::kBodyTolerance;
using testing::kRoundTripTolerance;
using testing::Narrow;
using testing::Region;
using testing::ToleranceFor;


// A free function taking a number, so that the quantile tests, which have no fixture, share it
// with the formula tests. Infinite results must be compared with EXPECT_EQ instead: infinity minus
// infinity is NaN, which fails here even when both sides agree.
void ExpectRelative(double actual, double expected, double tolerance) {
  EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
      << Digits(actual) << " against " << Digits(expected);
}

// ---- Quantiles against the reference table ----

enum class Reference {
  // A name added here needs a case in Quantile; without one its rows get NaN and fail.
  NormalQuantile, GammaQuantile, BetaQuantile, StudentQuantile, FQuantile, ChiSquareQuantile,
};

struct ReferenceCase {
  Reference function;
  std::array<double, 5> args;  // the probability first
  // Rounded to double before the comparison, as the quantiles are compared as doubles.
  long double expected;
  Region region;
};

constexpr ReferenceCase kReferenceCases[] = {
#include "statistics/reference/quantile_reference.inc"
};

// Rows carry just a probability and up to two shapes: the gamma scale is fixed at 1 and the beta
// bounds at 0 and 1. The probability is the lower tail for the normal, gamma and beta rows, the
// upper tail for F and chi-square, and both tails together for Student.
double Quantile(const ReferenceCase& c) {
  const auto [p, a, b, unused1, unused2] = c.args;
  switch (c.function) {
    case Reference::NormalQuantile: return static_cast<double>(InverseStandardNormal(p));
    case Reference::GammaQuantile: return GammaInverse(p, a, 1);
    case Reference::BetaQuantile: return BetaInverse(p, a, b, 0, 1);
    case Reference::StudentQuantile: return StudentTwoTailInverse(p, a);
    case Reference::FQuantile: return FInverse(p, a, b);
    case Reference::ChiSquareQuantile: return ChiSquareInverse(p, a);
  }
  // Reached when no case matches. NaN equals nothing and satisfies no bound, so such a row fails
  // whatever its expected value.
  return NAN;
}

TEST(QuantileTest, MatchTheHighPrecisionTable) {
  for (const ReferenceCase& c : kReferenceCases) {
    // Names the row in failures raised inside ExpectRelative, whose own message shows just the two
    // numbers. It lasts for one turn of the loop.
    SCOPED_TRACE(::testing::Message() << "case " << (&c - kReferenceCases) << " p " << c.args[0]
                                      << " shapes " << c.args[1] << ", " << c.args[2]);
    const double actual = Quantile(c);
    if (c.expected == 0) {
      EXPECT_EQ(actual, 0);
      continue;
    }
    ExpectRelative(actual, static_cast<double>(c.expected), ToleranceFor(c.region));
  }
}

// x → p → x, with x from deep lower tail to deep upper tail. Shapes of 0.5 and more keep each
// quantile well conditioned, so the round trip must return x to nearly every digit.
TEST(QuantileTest, InvertTheirForwardDistributions) {
  for (const double a : {0.5, 1.0, 3.0, 25.0, 400.0, 1e5}) {
    const double sd = std::sqrt(a);
    for (const double k : {-8.0, -3.0, -1.0, 0.0, 1.0, 3.0, 8.0, 20.0}) {
      // A gamma variable with scale 1 has mean and variance a, so k counts standard deviations
      // from the mean. Small shapes run below zero, as a = 0.5 with k = −1 gives −0.21, and those
      // points are skipped.
      const double x = a + k * sd;
      if (x <= 0) continue;
      SCOPED_TRACE(::testing::Message() << "a " << a << " x " << x);
      const double lower = GammaDistribution(x, a, 1, true);
      if (lower < 0.5 && lower > 0) ExpectRelative(GammaInverse(lower, a, 1), x, kRoundTripTolerance);
      // Twice a gamma variable of shape a is chi-square with 2a degrees, so the same x serves the
      // upper tail. Each side is inverted just where its probability is under 0.5, since one near
      // 1 has lost the digits of its small complement. For a = 3 and k = 1, x is 4.73 and the
      // upper tail 0.149, so the chi-square inverse is the one tested. A tail that underflowed to
      // 0 no longer determines x.
      const double upper = ChiSquareUpperTail(2 * x, 2 * a);
      if (upper < 0.5 && upper > 0) ExpectRelative(ChiSquareInverse(upper, 2 * a), 2 * x, kRoundTripTolerance);
    }
  }
  for (const double a : {0.5, 2.0, 30.0, 700.0}) {
    for (const double b : {0.5, 1.0, 9.0, 2000.0}) {
      for (const double x : {1e-12, 1e-4, 0.01, 0.2, 0.5, 0.8, 0.99, 0.9999}) {
        SCOPED_TRACE(::testing::Message() << "a " << a << " b " << b << " x " << x);
        const double p = BetaCumulative(x, a, b, 0, 1);
        // Near 1 the spacing of doubles blurs x, and near 0 the probability underflows: a = 700
        // with x = 1e-12 gives a value around 1e-8400, stored as 0. Neither can lead back to x.
        if (p > 1e-300 && p < 0.999) ExpectRelative(BetaInverse(p, a, b, 0, 1), x, kRoundTripTolerance);
      }
    }
  }
  for (const double nu : {1.0, 2.0, 3.0, 7.0, 40.0, 1e4, 1e12}) {
    for (const double t : {1e-6, 0.1, 1.0, 2.5, 10.0, 1e3, 1e8}) {
      SCOPED_TRACE(::testing::Message() << "nu " << nu << " t " << t);
      const double p = StudentTwoTail(t, nu);
      // The two-tailed probability approaches 1 as t approaches 0, so the upper limit removes
      // small t: with nu = 1, t = 0.1 gives 0.937 and is skipped, while t = 1 gives 0.5 and is
      // tested.
      if (p > 1e-300 && p < 0.9) ExpectRelative(StudentTwoTailInverse(p, nu), t, kRoundTripTolerance);
    }
  }
  for (const double d1 : {1.0, 4.0, 60.0}) {
    for (const double d2 : {1.0, 5.0, 300.0}) {
      for (const double x : {1e-4, 0.3, 1.0, 4.0, 100.0, 1e6}) {
        SCOPED_TRACE(::testing::Message() << "d1 " << d1 << " d2 " << d2 << " x " << x);
        const double p = FUpperTail(x, d1, d2);
        if (p > 1e-300 && p < 0.9) ExpectRelative(FInverse(p, d1, d2), x, kRoundTripTolerance);
      }
    }
  }
  // The lower half only: above it p = 1 − q has lost the digits of q.
  for (double z = -37.5; z <= 0; z += 0.625) {
    // The step of 5/8 is exact in binary, so the last z is exactly 0, where the tolerance is 0 too
    // and p = 0.5 must return exactly 0. At the other end −37.5 gives about 4.6e-308, just above
    // the smallest normal double, 2.2e-308; going lower would cost p its digits.
    const double p = NormalDistribution(z, 0, 1, true);
    ExpectRelative(static_cast<double>(InverseStandardNormal(p)), z, kRoundTripTolerance);
  }
}

TEST(QuantileTest, EndsOfTheRange) {
  EXPECT_EQ(InverseStandardNormal(0.5), 0);
  EXPECT_EQ(InverseStandardNormal(0), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(InverseStandardNormal(1), std::numeric_limits<double>::infinity());
  EXPECT_EQ(GammaInverse(0, 2, 1), 0);
  EXPECT_EQ(ChiSquareInverse(1, 3), 0);
  EXPECT_EQ(BetaInverse(0, 2, 3, 1, 3), 1);
  EXPECT_EQ(BetaInverse(1, 2, 3, 1, 3), 3);
  EXPECT_EQ(StudentTwoTailInverse(1, 4), 0);
  EXPECT_EQ(FInverse(1, 4, 5), 0);
}

// p near 0 and 1 with the smallest and largest shapes: results that underflow are 0, those that
// overflow infinite (which the evaluators show as "!!Num"), the rest true to the last digit.
TEST(QuantileTest, EndsOfTheDomain) {
  // With 1 degree the far quantile is 2 / (π · p), still within the range of a double. The F
  // quantile below with 1 and 1 degrees is its square, about 4e599, and overflows.
  ExpectRelative(StudentTwoTailInverse(1e-300, 1), 6.3661977236758134e+299, kBodyTolerance);
  // Nearly the normal case: a central mass of 1e-6 over the density at 0 gives t = 1e-6 · √(2π) /
  // 2. The later digits include the effect of 1e9 degrees and of 0.999999 as stored in a double.
  ExpectRelative(StudentTwoTailInverse(0.999999, 1e9), 1.2533141376651968e-6, kBodyTolerance);  // was 8164.9
  ExpectRelative(ChiSquareInverse(1e-300, 1), 1373.8726312223941, 1e-15);
  // The median of a chi-square with many degrees lies close to 2/3 below their number; the gamma
  // median at the end of this test lies 1/3 below its shape for the same reason.
  ExpectRelative(ChiSquareInverse(0.5, 9.999e9), 9998999999.333334, kBodyTolerance);
  EXPECT_EQ(FInverse(1e-300, 1, 1), std::numeric_limits<double>::infinity());
  EXPECT_EQ(FInverse(0.5, 9e9, 9e9), 1);
  // With both shapes 0.5 the quantile is sin²(π · p / 2), about 2.5e-600 here, which underflows to
  // 0.
  EXPECT_EQ(BetaInverse(1e-300, 0.5, 0.5, 0, 1), 0);
  ExpectRelative(BetaInverse(0.999999, 1e9, 1e9, 0, 1), 0.50005314489925856, kBodyTolerance);
  // Near 0 the probability grows like x^0.01, so x is of the order of p^100 = 1e-30000, far below
  // the smallest double.
  EXPECT_EQ(GammaInverse(1e-300, 0.01, 1), 0);  // was infinite
  ExpectRelative(GammaInverse(0.5, 1e9, 1), 999999999.66666663, kBodyTolerance);
}

// Searches that ran to their step bound and gave a point far from the root: a start far out in
// a steep tail (Halley's correction stalled every step), a root beneath the smallest double, a
// root among the subnormals.
TEST(QuantileTest, SearchesFarFromTheirStartEnd) {
  // 1 − x = 6.7e-36: x rounds to 1 (was 0.954, where the upper tail is 6e-236, not 2.8e-15)
  EXPECT_EQ(BetaInverse(0.99999999999999722, 11416.939568868886, 0.46954407562036515, 0, 1), 1);
  EXPECT_EQ(FInverse(8.7952077063409546e-257, 15152, 1), std::numeric_limits<double>::infinity());
  EXPECT_NEAR(GammaInverse(0.31342023853550516, 0.001571303390222312, 0.018810213697538034),
              2.5e-323, 5e-324);
  // A root near 1 in x, which must be found in y = 1 − x to keep its digits (it kept 12).
  ExpectRelative(FInverse(1.7178449021141775e-130, 4, 12295013), 152.26225722430879,
                 kBodyTolerance);
}

// A shape a below 0.05 magnifies the error of the forward function by 1/a in the root; these
// roots are their tail's first term, found from its logarithm to every digit (they kept 13).
TEST(QuantileTest, SmallShapesKeepEveryDigit) {
  ExpectRelative(GammaInverse(0.55484748574042342, 0.0012084142580449664, 0.0016795004468710679),
                 1.8652057835903934e-215, kBodyTolerance);
  ExpectRelative(GammaInverse(0.22673099565246679, 0.010593458880293397, 1.7419501926098659),
                 1.4312554526877592e-61, kBodyTolerance);
  ExpectRelative(BetaInverse(0.211634680246231, 0.003196992862862708, 0.0073941988636254483, 0, 1),
                 7.1624118453139101e-163, kBodyTolerance);
  // Beside a shape of 3e7, whose ln Γ alone is 5e8.
  ExpectRelative(BetaInverse(0.3303931321683441, 0.004763752041385178, 30741501.628672328, 0, 1),
                 1.9905371489781515e-109, kBodyTolerance);
}

TEST(CriticalBinomialTest, SmallestCountReachingAlfa) {
  // The cumulative probabilities of 6 fair trials are 42/64 = 0.656 at 3 and 57/64 = 0.891 at 4,
  // so 4 is the first count to reach 0.75.
  EXPECT_EQ(CriticalBinomial(6, 0.5, 0.75), 4);
  EXPECT_EQ(CriticalBinomial(6, 0.5, 0), 0);
  // Five successes reach just 63/64, so alfa = 1 needs the full 6.
  EXPECT_EQ(CriticalBinomial(6, 0.5, 1), 6);
  EXPECT_EQ(CriticalBinomial(6, 0, 0.5), 0);
  EXPECT_EQ(CriticalBinomial(6, 1, 0.5), 6);
  // The median of an even number of fair trials.
  EXPECT_EQ(CriticalBinomial(1e12, 0.5, 0.5), 5e11);
  // Against the step-by-step search it replaces, over every alfa boundary.
  for (const double trials : {0.0, 1.0, 7.0, 7.5, 40.0}) {
    for (const double p : {0.05, 0.5, 0.93}) {
      // Steps of 1/64 add up without rounding, so the loop ends exactly at 1 and hits the sums of
      // few fair trials, which are themselves such fractions.
      for (double alfa = 0; alfa <= 1; alfa += 1.0 / 64) {
        double k = 0;
        while (k <= trials && BinomialProbability(k, trials, p, true) < alfa) ++k;
        // If no sum reaches alfa, the walk stops at the first count above trials, and
        // CriticalBinomial must return that same count. The 7.5 trials check the rule for a number
        // that is not whole.
        EXPECT_EQ(CriticalBinomial(trials, p, alfa), k)
            << "trials " << trials << " p " << p << " alfa " << alfa;
      }
    }
  }
}

// alfa at a count's own cumulative probability, or one unit in the last place either side of it:
// the answer turns exactly there, however many trials.
TEST(CriticalBinomialTest, TurnsExactlyAtEachCumulativeProbability) {
  for (const double trials : {200.0, 5000.0}) {
    for (const double p : {0.1, 0.5}) {
      const double mean = trials * p;
      const double spread = std::sqrt(mean * (1 - p));
      // Three standard deviations either side keep the terms large enough for neighbouring sums to
      // differ by more than one unit in the last place. For 5000 trials at 0.1, k runs from 436 to
      // 563.
      for (double k = std::floor(mean - 3 * spread); k <= mean + 3 * spread; ++k) {
        const double sum = BinomialProbability(k, trials, p, true);
        SCOPED_TRACE(::testing::Message() << "trials " << trials << " p " << p << " k " << k);
        EXPECT_EQ(CriticalBinomial(trials, p, sum), k);
        EXPECT_EQ(CriticalBinomial(trials, p, std::nextafter(sum, 0.0)), k);
        // One unit above the sum at k is no longer reached by k, so the next count must answer.
        // This holds only while CriticalBinomial decides by the very doubles BinomialProbability
        // returns; a sum rounded differently in either would move the turn.
        EXPECT_EQ(CriticalBinomial(trials, p, std::nextafter(sum, 1.0)), k + 1);
      }
    }
  }
}

// ---- Evaluators ----

class InverseFunctionsTest : public testing::FormulaTest {
 protected:
};

TEST_F(InverseFunctionsTest, EveryCheckRefusesItsArguments) {
  // The ends of the probability range are not treated alike: Finv and Tinv refuse 0, and
  // Confidence refuses both 0 and 1. Its sample size of 0.5 is under the minimum of one.
  const std::u16string_view refused[] = {
      u"=Betainv(-0.1,2,3)",       u"=Betainv(1.1,2,3)",      u"=Betainv(0.5,0,3)",
      u"=Betainv(0.5,2,0)",        u"=Chiinv(-0.1,2)",        u"=Chiinv(1.1,2)",
      u"=Chiinv(0.5,0.9)",         u"=Chiinv(0.5,1e10)",      u"=Confidence(0,2.5,50)",
      u"=Confidence(1,2.5,50)",    u"=Confidence(0.05,0,50)", u"=Confidence(0.05,2.5,0.5)",
      u"=Critbinom(-1,0.5,0.75)",  u"=Critbinom(6,1.5,0.75)", u"=Critbinom(6,-0.5,0.75)",
      u"=Critbinom(6,0.5,-0.1)",   u"=Critbinom(6,0.5,1.1)",  u"=Finv(0,1,1)",
      u"=Finv(1.1,1,1)",           u"=Finv(0.5,0.5,1)",       u"=Finv(0.5,1,0.5)",
      u"=Finv(0.5,1e10,1)",        u"=Finv(0.5,1,1e10)",      u"=Gammainv(-0.1,1,1)",
      u"=Gammainv(1.1,1,1)",       u"=Gammainv(0.5,0,1)",     u"=Gammainv(0.5,1,0)",
      u"=Loginv(-0.1,0,1)",        u"=Loginv(1.1,0,1)",       u"=Loginv(0.5,0,0)",
      u"=Norminv(-0.1,10,2)",      u"=Norminv(1.1,10,2)",     u"=Norminv(0.5,10,0)",
      u"=Normsinv(-0.1)",          u"=Normsinv(1.2)",         u"=Tinv(0,10)",
      u"=Tinv(1.1,10)",            u"=Tinv(0.5,0.5)",
  };
  for (const std::u16string_view text : refused) EXPECT_EQ(Shown(text), "!!Num") << Narrow(text);
  EXPECT_EQ(Shown(u"=Normsinv(NA())"), "!!NA");
  // The leftmost error wins here as well: the text gives !!Val although the second argument is
  // !!NA.
  EXPECT_EQ(Shown(u"=Tinv(\"x\",NA())"), "!!Val");
}

TEST_F(InverseFunctionsTest, DocumentedValuesHold) {
  ExpectRelative(NumberOf(u"=Normsinv(0.975)"), 1.9599639845400539, kBodyTolerance);
  ExpectRelative(NumberOf(u"=Norminv(0.5,10,2)"), 10, kBodyTolerance);
  ExpectRelative(NumberOf(u"=Loginv(0.975,0,1)"), std::exp(1.9599639845400539), kBodyTolerance);
  ExpectRelative(NumberOf(u"=Tinv(0.5,1)"), 1, kBodyTolerance);
  ExpectRelative(NumberOf(u"=Tinv(0.05,10)"), 2.2281388519862747, kBodyTolerance);
  ExpectRelative(NumberOf(u"=Tinv(0.05,10.7)"), 2.2281388519862747, kBodyTolerance);  // degrees floored
  ExpectRelative(NumberOf(u"=Finv(0.5,1,1)"), 1, kBodyTolerance);
  ExpectRelative(NumberOf(u"=Betainv(0.6875,2,3)"), 0.5, kBodyTolerance);
  // The bounds 1 and 3 stretch the standard quantile 0.5 to 1 + 0.5 · (3 − 1) = 2.
  ExpectRelative(NumberOf(u"=Betainv(0.6875,2,3,1,3)"), 2, kBodyTolerance);
  ExpectRelative(NumberOf(u"=Chiinv(Chidist(5,3),3)"), 5, kBodyTolerance);
  ExpectRelative(NumberOf(u"=Gammainv(Gammadist(2,3,2,TRUE),3,2)"), 2, kBodyTolerance);
  EXPECT_EQ(NumberOf(u"=Critbinom(6,0.5,0.75)"), 4);
  EXPECT_EQ(NumberOf(u"=Critbinom(6,0.5,0)"), 0);
  // Half the width of the interval, 1.96 · 2.5 / √50 = 0.693. The size is truncated, so 50.9 in
  // the next line gives the same.
  ExpectRelative(NumberOf(u"=Confidence(0.05,2.5,50)"), 0.69295191217483896, kBodyTolerance);
  ExpectRelative(NumberOf(u"=Confidence(0.05,2.5,50.9)"), 0.69295191217483896, kBodyTolerance);
}

// Values the loose searches over the integrals got visibly wrong, or never reached.
TEST_F(InverseFunctionsTest, TrueQuantilesWhereTheSearchesWereOff) {
  EXPECT_EQ(NumberOf(u"=Normsinv(0.5)"), 0);          // was −0.00074
  EXPECT_EQ(NumberOf(u"=Loginv(0.5,0,1)"), 1);        // was 0.99926
  EXPECT_EQ(NumberOf(u"=Norminv(0.5,1e6,3)"), 1e6);   // was a walk of a million steps
  // With 2 degrees the upper tail is e^(−x/2), so the quantile is −2 · ln 0.0001 = 18.42.
  ExpectRelative(NumberOf(u"=Chiinv(0.0001,2)"), 18.420680743952365, kBodyTolerance);  // never ended
  // Shape 1 is the exponential distribution, with quantile −ln(1 − p). The subtraction exposes the
  // rounding of 0.9999 as a double, so the expected value departs from ln 10000 around the
  // fourteenth digit.
  ExpectRelative(NumberOf(u"=Gammainv(0.9999,1,1)"), 9.2103403719762929, kBodyTolerance);
  ExpectRelative(NumberOf(u"=Normsinv(1e-300)"), -37.047096299361199, kBodyTolerance);
  // The normal quantile at 0 is minus infinity, whose exponential is 0, so Loginv has a finite
  // answer where Normsinv shows an error.
  EXPECT_EQ(NumberOf(u"=Loginv(0,0,1)"), 0);
  EXPECT_EQ(Shown(u"=Normsinv(0)"), "!!Num");  // minus infinity
  EXPECT_EQ(Shown(u"=Normsinv(1)"), "!!Num");
  EXPECT_EQ(NumberOf(u"=Critbinom(1e12,0.5,0.5)"), 5e11);
}

// mean + deviation·z where the two nearly cancel, and e^(mean + deviation·z) where the deviation
// magnifies z: both need z to more digits than a double holds.
TEST_F(InverseFunctionsTest, NormalQuantilesScaledKeepTheirDigits) {
  ExpectRelative(NumberOf(u"=Norminv(0.72476361575158443,-45.643081665248062,76.399013314499612)"),
                 -0.028909982069364156, kBodyTolerance);  // kept 12 digits
  ExpectRelative(NumberOf(u"=Loginv(0.022286057115290081,2.502582312162227,4.9633583860556483)"),
                 0.00057154457043830528, kBodyTolerance);
}

}  // namespace
}  // namespace kavel
