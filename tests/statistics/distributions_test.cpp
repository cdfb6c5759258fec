// The probability distributions: the kernels against high-precision reference values
// (reference/make_reference.py, mpmath at 45 digits) across body and tails, and the evaluators'
// argument checks, flags and results run from formula text.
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
using testing::Narrow;
using testing::Region;
using testing::ToleranceFor;


// Copies char by char without decoding, so it suits ASCII only, which is enough for the formula
// built from a number below.
std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

class DistributionTest : public testing::FormulaTest {
 protected:


  // The allowed error scales with the expected value, so an expected 0 would demand an exact
  // match; the tests use EXPECT_EQ for those. A NaN result fails too, since it compares false with
  // everything.
  void ExpectRelative(std::u16string_view text, double expected, double tolerance) {
    const double actual = NumberOf(text);
    EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
        << Narrow(text) << " gives " << Digits(actual);
  }
};

// ---- Kernels against the reference table ----

enum class Reference {
  // Each name selects one kernel call in the switch of the table test. A new name needs its own
  // case there, or the result stays at its initial 0.
  NormalCumulative, NormalDensity, BetaCumulative, StudentTwoTail, FUpperTail,
  ChiSquareUpperTail, GammaCumulative, GammaDensity, BinomialTerm, BinomialCumulative,
  PoissonTerm, PoissonCumulative, Hypergeometric, NegativeBinomial, LogGamma,
};

// One row of the table: which kernel to call, its arguments in the kernel's own order, the true
// value, and the region that sets the tolerance.
struct ReferenceCase {
  Reference function;
  // Kernels read from one to five of these, from the front; the cumulative or density flag is not
  // among them but fixed by the function's name.
  std::array<double, 5> args;
  long double expected;
  Region region;
};

// The included text becomes the initialiser list itself, so its rows must match the member order
// of ReferenceCase and be constant expressions.
constexpr ReferenceCase kReferenceCases[] = {
#include "statistics/reference/distribution_reference.inc"
};

TEST_F(DistributionTest, KernelsMatchTheHighPrecisionTable) {
  for (const ReferenceCase& c : kReferenceCases) {
    // The fourth and fifth names skip c, which is the row itself.
    const auto [a, b, d, e, f] = c.args;
    double actual = 0;
    switch (c.function) {
      case Reference::NormalCumulative: actual = NormalDistribution(a, b, d, true); break;
      case Reference::NormalDensity: actual = NormalDistribution(a, b, d, false); break;
      case Reference::BetaCumulative: actual = BetaCumulative(a, b, d, e, f); break;
      case Reference::StudentTwoTail: actual = StudentTwoTail(a, b); break;
      case Reference::FUpperTail: actual = FUpperTail(a, b, d); break;
      case Reference::ChiSquareUpperTail: actual = ChiSquareUpperTail(a, b); break;
      case Reference::GammaCumulative: actual = GammaDistribution(a, b, d, true); break;
      case Reference::GammaDensity: actual = GammaDistribution(a, b, d, false); break;
      case Reference::BinomialTerm: actual = BinomialProbability(a, b, d, false); break;
      case Reference::BinomialCumulative: actual = BinomialProbability(a, b, d, true); break;
      case Reference::PoissonTerm: actual = PoissonProbability(a, b, false); break;
      case Reference::PoissonCumulative: actual = PoissonProbability(a, b, true); break;
      case Reference::Hypergeometric: actual = HypergeometricProbability(a, b, d, e); break;
      case Reference::NegativeBinomial: actual = NegativeBinomialProbability(a, b, d); break;
      // Log-gamma alone is reached through formula text, so its argument makes a trip through
      // decimal digits and the parser before it is evaluated.
      case Reference::LogGamma:
        actual = NumberOf(Widen("=Gammaln(" + Digits(a) + ")"));
        break;
    }
    const double tolerance = ToleranceFor(c.region);
    // The difference is taken in long double, so rounding the reference to double adds nothing to
    // the error. A reference of 0 allows no relative error, and the result itself is then held to
    // the tolerance.
    const long double error = c.expected == 0 ? actual : (actual - c.expected) / c.expected;
    EXPECT_LE(std::fabs(static_cast<double>(error)), tolerance)
        << "case " << (&c - kReferenceCases) << " args " << a << ", " << b << ", " << d << ", "
        << e << " gives " << Digits(actual) << ", expected "
        << Digits(static_cast<double>(c.expected));
  }
}

// ---- Evaluators ----

TEST_F(DistributionTest, EveryCheckRefusesItsArguments) {
  // Most rows break one limit and leave the other arguments valid. Less obvious ones:
  // Hypgeomdist(0,4,18,20) draws 4 where only 2 of the 20 are not successes, so 0 successes cannot
  // happen; Negbinomdist(0.5,0.5,0.5) has failures plus successes less one equal to 0; Tdist takes
  // 1 or 2 tails, so 1.5 is refused rather than truncated.
  const std::u16string_view refused[] = {
      u"=Betadist(0.5,0,3)",        u"=Betadist(0.5,2,0)",
      u"=Betadist(0.5,2,3,1)",      u"=Betadist(2.5,2,3,1,2)",
      u"=Binomdist(-1,4,0.5,0)",    u"=Binomdist(5,4,0.5,TRUE)",
      u"=Binomdist(2,4,-0.1,0)",    u"=Binomdist(2,4,1.5,0)",
      u"=Chidist(-1,5)",            u"=Chidist(3,0.5)",
      u"=Chidist(3,1e10)",          u"=Expondist(-1,2,TRUE)",
      u"=Expondist(1,0,TRUE)",      u"=Fdist(-1,2,3)",
      u"=Fdist(1,0.5,3)",           u"=Fdist(1,3,0.9)",
      u"=Fdist(1,1e10,3)",          u"=Fdist(1,3,1e10)",
      u"=Gammadist(-1,3,2,TRUE)",   u"=Gammadist(2,0,2,TRUE)",
      u"=Gammadist(2,3,0,TRUE)",    u"=Gammaln(0)",
      u"=Gammaln(-2.5)",            u"=Hypgeomdist(-1,4,8,20)",
      u"=Hypgeomdist(5,4,8,20)",    u"=Hypgeomdist(1,4,8,10.5)",
      u"=Hypgeomdist(0,4,18,20)",   u"=Hypgeomdist(1,21,8,20)",
      u"=Hypgeomdist(1,4,21,20)",   u"=Lognormdist(0,0,1)",
      u"=Lognormdist(1,0,0)",       u"=Negbinomdist(10,5,-0.25)",
      u"=Negbinomdist(10,5,1.25)",  u"=Negbinomdist(0.5,0.5,0.5)",
      u"=Normdist(1,0,0,TRUE)",     u"=Poisson(0,2,TRUE)",
      u"=Poisson(2,0,TRUE)",        u"=Standardize(42,40,0)",
      u"=Tdist(1,0.5,1)",           u"=Tdist(1,5,3)",
      u"=Tdist(1,5,1.5)",           u"=Weibull(-1,2,1,TRUE)",
      u"=Weibull(1,2,0,TRUE)",      u"=Weibull(1,0,1,TRUE)",
  };
  for (const std::u16string_view text : refused) EXPECT_EQ(Shown(text), "!!Num") << Narrow(text);
}

TEST_F(DistributionTest, ArgumentErrorsBecomeTheResult) {
  EXPECT_EQ(Shown(u"=Normsdist(NA())"), "!!NA");
  EXPECT_EQ(Shown(u"=Chidist(\"abc\",2)"), "!!Val");
  // The leftmost error wins, as the arguments are popped last first.
  EXPECT_EQ(Shown(u"=Binomdist(1/0,4,NA(),TRUE)"), "!!Div0");
  // An argument error comes before the checks.
  EXPECT_EQ(Shown(u"=Tdist(1,0,NA())"), "!!NA");
  // Prob follows the same rule: the division at the left wins over the text at the right.
  EXPECT_EQ(Shown(u"=Prob(1/0,2,3,\"x\")"), "!!Div0");
}

TEST_F(DistributionTest, DocumentedValuesHold) {
  // With shapes 2 and 3 this is the chance of at least 2 successes in 4 fair trials, (6 + 4 +
  // 1)/16 = 0.6875. The next line maps 2 within 1 to 3 onto (2 − 1)/(3 − 1) = 0.5, hence the same
  // value.
  ExpectRelative(u"=Betadist(0.5,2,3)", 0.6875, kBodyTolerance);
  ExpectRelative(u"=Betadist(2,2,3,1,3)", 0.6875, kBodyTolerance);
  ExpectRelative(u"=Tdist(1,1,2)", 0.5, kBodyTolerance);
  ExpectRelative(u"=Fdist(1,1,1)", 0.5, kBodyTolerance);
  ExpectRelative(u"=Tdist(2,10,1)", 0.036694017385370183, kBodyTolerance);
  // The sign of t does not matter: the tail is measured from its magnitude.
  ExpectRelative(u"=Tdist(-2,10,1)", 0.036694017385370183, kBodyTolerance);
  ExpectRelative(u"=Tdist(2,10.9,2)", 2 * 0.036694017385370183, kBodyTolerance);  // degrees floored
  ExpectRelative(u"=Fdist(2.5,5,10)", 0.10200227664426979, kBodyTolerance);
  // Of 16 equally likely outcomes 6 have two successes, 6/16 = 0.375; up to two there are 1 + 4 +
  // 6 = 11, giving 0.6875. Both are exact in binary, so equality can be asked for.
  EXPECT_EQ(NumberOf(u"=Binomdist(2,4,0.5,FALSE)"), 0.375);
  EXPECT_EQ(NumberOf(u"=Binomdist(2,4,0.5,TRUE)"), 0.6875);
  EXPECT_EQ(NumberOf(u"=Binomdist(2,4,0.5,-1)"), 0.6875);  // any flag but 0 is cumulative
  // C(8,1)·C(12,3)/C(20,4) = 8·220/4845.
  ExpectRelative(u"=Hypgeomdist(1,4,8,20)", 0.36326109391124871, kBodyTolerance);
  ExpectRelative(u"=Negbinomdist(10,5,0.25)", 0.055048660375177860, kBodyTolerance);
  // The term is e^−2·2²/2! = 2e^−2; the sum up to 2 is (1 + 2 + 2)e^−2.
  ExpectRelative(u"=Poisson(2,2,FALSE)", 2 * std::exp(-2.0), kBodyTolerance);
  ExpectRelative(u"=Poisson(2,2,TRUE)", 5 * std::exp(-2.0), kBodyTolerance);
  EXPECT_EQ(NumberOf(u"=Poisson(2.7,2,FALSE)"), NumberOf(u"=Poisson(2,2,FALSE)"));
  ExpectRelative(u"=Expondist(1,2,TRUE)", 1 - std::exp(-2.0), kBodyTolerance);
  ExpectRelative(u"=Expondist(1,2,FALSE)", 2 * std::exp(-2.0), kBodyTolerance);
  ExpectRelative(u"=Weibull(1,2,1,TRUE)", 1 - std::exp(-1.0), kBodyTolerance);
  EXPECT_EQ(NumberOf(u"=Normsdist(0)"), 0.5);
  ExpectRelative(u"=Normdist(12,10,2,TRUE)", 0.84134474606854293, kBodyTolerance);
  ExpectRelative(u"=Normdist(10,10,2,FALSE)", 0.19947114020071634, kBodyTolerance);
  ExpectRelative(u"=Normdist(10,10,2,0.5)", 0.19947114020071634, kBodyTolerance);  // truncated: density
  // The flag truncates to −1, which is not 0, so this is the cumulative value at the mean, one
  // half.
  ExpectRelative(u"=Normdist(10,10,2,-1.5)", 0.5, kBodyTolerance);
  EXPECT_EQ(NumberOf(u"=Lognormdist(1,0,1)"), 0.5);
  ExpectRelative(u"=Gammaln(4)", std::log(6.0), kBodyTolerance);
  ExpectRelative(u"=Gammadist(2,3,2,FALSE)", 0.091969860292860584, kBodyTolerance);
  ExpectRelative(u"=Gammadist(2,3,2,TRUE)", 0.080301397071394196, kBodyTolerance);
  EXPECT_EQ(NumberOf(u"=Chidist(0,5)"), 1);
  EXPECT_EQ(NumberOf(u"=Standardize(42,40,1.5)"), 4.0 / 3);
  ExpectRelative(u"=Fisher(0.5)", 0.54930614433405485, kBodyTolerance);
  ExpectRelative(u"=Fisherinv(Fisher(0.5))", 0.5, kBodyTolerance);
}

// Values the integration of the first design got visibly wrong, and the counting functions
// beyond the factorials of 170.
TEST_F(DistributionTest, TrueValuesWhereTheIntegralsWereOff) {
  // A relative tolerance around 0 leaves no room, so these two ask for exactly 0: Γ(1) and Γ(2)
  // are both 1.
  EXPECT_EQ(NumberOf(u"=Gammaln(1)"), 0);  // was −3.3e−5
  EXPECT_EQ(NumberOf(u"=Gammaln(2)"), 0);
  ExpectRelative(u"=Gammaln(0.5)", 0.57236494292470009, kBodyTolerance);  // ln √π; was ln 1.75987
  ExpectRelative(u"=Normsdist(-0.001)", 0.49960105778608894, kBodyTolerance);  // was 0.499395
  ExpectRelative(u"=Normsdist(-0.0001)", 0.49996010577202635, kBodyTolerance);  // was about 0.54
  // With 2 degrees of freedom the upper tail is e^(−x/2), which gives a closed form to compare
  // with.
  ExpectRelative(u"=Chidist(2,2)", std::exp(-1.0), kBodyTolerance);             // was 0.3678917
  ExpectRelative(u"=Chidist(20,2)", std::exp(-10.0), kBodyTolerance);
  // 171! is beyond the range of a double, so a quotient of plain factorials cannot give these.
  ExpectRelative(u"=Binomdist(100,200,0.5,FALSE)", 0.056348479009256422, kBodyTolerance);
  ExpectRelative(u"=Binomdist(1000,2000,0.5,TRUE)", 0.50891950557292716, kBodyTolerance);
  ExpectRelative(u"=Poisson(200,190,FALSE)", 0.021771080764241487, kBodyTolerance);
  ExpectRelative(u"=Poisson(200,190,TRUE)", 0.77842365366361768, kBodyTolerance);
  ExpectRelative(u"=Hypgeomdist(100,300,500,1000)", 1.9012871336692389e-12, kBodyTolerance);
  ExpectRelative(u"=Negbinomdist(300,100,0.25)", 0.011506079558600823, kBodyTolerance);
  // With 1 degree of freedom the two tails far out come to about 2/(πt), here 6.37e-11; taking
  // them as 1 minus the body would lose nearly every digit.
  ExpectRelative(u"=Tdist(1e10,1,2)", 6.3661977236758137e-11, kBodyTolerance);
}

TEST_F(DistributionTest, SmallArgumentsKeepTheirDigits) {
  EXPECT_EQ(NumberOf(u"=Expondist(1e-20,1,TRUE)"), 1e-20);  // 1 − e^−x was 0
  // The expected value is not 1e-20 because the double nearest 1e-10 is not exactly 1e-10, and
  // squaring it shows. Neighbouring doubles here lie about 1.5e-16 apart in relative terms, so
  // this tolerance accepts the nearest one only.
  ExpectRelative(u"=Weibull(1e-10,2,1,TRUE)", 1.0000000000000000729e-20, 1e-16);
  EXPECT_EQ(NumberOf(u"=Fisher(1e-17)"), 1e-17);
  EXPECT_EQ(NumberOf(u"=Fisherinv(1e-17)"), 1e-17);
  // The true value differs from 1 by far less than a double can show, while e^1600 in the plain
  // quotient would overflow.
  EXPECT_EQ(NumberOf(u"=Fisherinv(800)"), 1);  // was infinity over infinity
  EXPECT_EQ(NumberOf(u"=Fisherinv(-800)"), -1);
  // Here x/β is about 70.7, and its power 178.98 is near 1e331, past the largest double. The
  // exponential of its negative must win over the growing factor, giving 0 and not NaN.
  EXPECT_EQ(NumberOf(u"=Weibull(0.21268192465092439,178.98110355014782,0.0030093207771859946,0)"),
            0);  // (x/β)^α overflows: the density lies beneath every double
  EXPECT_EQ(Shown(u"=Fisher(1)"), "!!Num");  // infinite
  EXPECT_EQ(Shown(u"=Fisher(1.5)"), "!!Num");
}

// A count that is not whole enters the factorials as its whole part.
TEST_F(DistributionTest, CountsThatAreNotWholeKeepTheFactorialRule) {
  // The whole parts give 4!/(2!·1!) = 12, as 4 − 2.5 = 1.5 counts as 1, while the powers keep the
  // fractions: 12·0.5^2.5·0.5^1.5 = 12/16.
  EXPECT_EQ(NumberOf(u"=Binomdist(2.5,4,0.5,FALSE)"), 0.75);
  // Cumulative: Σ C(4, i) 0.5^i 0.5^(4.5 − i) for i <= 2 = 0.6875 · 0.5^0.5
  ExpectRelative(u"=Binomdist(2.5,4.5,0.5,TRUE)", 0.6875 * std::sqrt(0.5), kBodyTolerance);
  // The sum stops at the last whole count, 2, so this equals the value for exactly 2 successes.
  EXPECT_EQ(NumberOf(u"=Binomdist(2.9,4,0.5,TRUE)"), 0.6875);
  // C(465, 224) times a power among the subnormals (it was 6.2e-183)
  ExpectRelative(u"=Binomdist(224.22851787868319,465,0.037746119810122547,FALSE)",
                 4.6244962119909479e-183, kBodyTolerance);
  // C(20 − 8, 4 − 1.5) / C(20, 4) · C(8, 1.5) with whole parts 12!/(2!·9!), 20!/(4!·16!), 8!/(1!·6!)
  ExpectRelative(u"=Hypgeomdist(1.5,4,8,20)", 660.0 / 4845 * 56, 1e-15);  // products of doubles
}

}  // namespace
}  // namespace kavel
