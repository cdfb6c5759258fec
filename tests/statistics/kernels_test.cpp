// The special-function kernels against Boost.Math in long double, across the body and the tails;
// the large shapes are checked against the high-precision tables of distributions_test.cpp.
#include <gtest/gtest.h>

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/poisson.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <limits>

#include "statistics/kernels.h"
#include "statistics/reference_tolerances.h"

namespace kavel {
namespace {

using testing::kBoostTolerance;

constexpr long double kSmallestNormal = std::numeric_limits<double>::min();
// Boost's results beyond the long double range are not errors for these comparisons.
using Quiet = boost::math::policies::policy<
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>>;

// Expects `actual` within the relative bound of `expected`, from the body down to the smallest
// normal double; values below that are not representable as normal doubles and are not compared.
void ExpectClose(long double actual, long double expected) {
  if (expected < kSmallestNormal) return;
  EXPECT_LE(std::fabs(static_cast<double>((actual - expected) / expected)), kBoostTolerance)
      << "actual " << static_cast<double>(actual) << " expected "
      << static_cast<double>(expected);
}

// Points around a distribution's centre `mean` with spread `sd`, from deep lower tail to deep
// upper tail, kept inside (lo, hi).
std::vector<long double> PointsAround(long double mean, long double sd, long double lo,
                                      long double hi) {
  std::vector<long double> points;
  for (const long double k : {-40.0L, -12.0L, -5.0L, -2.0L, -1.0L, -0.3L, 0.0L, 0.3L, 1.0L, 2.0L,
                              5.0L, 12.0L, 40.0L}) {
    const long double x = mean + k * sd;
    if (x > lo && x < hi) points.push_back(x);
  }
  for (const long double f : {1e-300L, 1e-30L, 1e-8L, 1e-3L, 0.5L}) {
    if (mean * f > lo) points.push_back(mean * f);
  }
  return points;
}

TEST(RegularizedGammaTest, MatchesBoostAcrossBodyAndTails) {
  for (const long double a : {1e-8L, 1e-5L, 1e-3L, 0.05L, 0.5L, 1.0L, 2.5L, 9.9L, 10.0L, 19.5L,
                              20.0L, 21.0L, 60.0L, 300.0L, 2500.0L}) {
    for (const long double x : PointsAround(a, std::sqrt(a) + 1, 0, 1e6L)) {
      SCOPED_TRACE(::testing::Message() << "a " << static_cast<double>(a) << " x "
                                        << static_cast<double>(x));
      const Tails tails = RegularizedGamma(a, x);
      ExpectClose(tails.lower, boost::math::gamma_p(a, x, Quiet()));
      ExpectClose(tails.upper, boost::math::gamma_q(a, x, Quiet()));
    }
  }
}

TEST(RegularizedGammaTest, EndsOfTheRange) {
  EXPECT_EQ(RegularizedGamma(3, 0).lower, 0);
  EXPECT_EQ(RegularizedGamma(3, 0).upper, 1);
  EXPECT_EQ(RegularizedGamma(3, std::numeric_limits<long double>::infinity()).upper, 0);
  EXPECT_TRUE(std::isnan(RegularizedGamma(3, NAN).lower));
}

TEST(RegularizedBetaTest, MatchesBoostAcrossBodyAndTails) {
  for (const long double a :
       {0.05L, 0.5L, 1.0L, 2.5L, 9.5L, 10.0L, 15.0L, 30.0L, 60.0L, 150.0L, 1000.0L}) {
    for (const long double b :
         {1e-5L, 0.05L, 0.5L, 1.0L, 3.0L, 12.0L, 99.0L, 100.0L, 400.0L, 5000.0L}) {
      const long double mean = a / (a + b);
      const long double sd = std::sqrt(a * b / ((a + b) * (a + b) * (a + b + 1)));
      for (const long double x : PointsAround(mean, sd, 0, 1)) {
        SCOPED_TRACE(::testing::Message() << "a " << static_cast<double>(a) << " b "
                                          << static_cast<double>(b) << " x "
                                          << static_cast<double>(x));
        const Tails tails = RegularizedBeta(a, b, x, 1 - x);
        ExpectClose(tails.lower, boost::math::ibeta(a, b, x, Quiet()));
        ExpectClose(tails.upper, boost::math::ibetac(a, b, x, Quiet()));
      }
    }
  }
}

// A shape of 1e60, far beyond any table, against the gamma limit P(a, b·x), which the beta
// function meets here to within a²/b: the continued fraction's terms grow by some 1e240 a step.
TEST(RegularizedBetaTest, HugeShapeMatchesItsGammaLimit) {
  const long double b = 1e60L;
  for (const long double x : {1e-59L, 6e-59L, 2e-58L}) {
    SCOPED_TRACE(static_cast<double>(x));
    const Tails tails = RegularizedBeta(50, b, x, 1 - x);
    ExpectClose(tails.lower, boost::math::gamma_p(50.0L, b * x, Quiet()));
    ExpectClose(tails.upper, boost::math::gamma_q(50.0L, b * x, Quiet()));
  }
}

TEST(RegularizedBetaTest, EndsOfTheRange) {
  EXPECT_EQ(RegularizedBeta(2, 3, 0, 1).lower, 0);
  EXPECT_EQ(RegularizedBeta(2, 3, 1, 0).lower, 1);
  EXPECT_EQ(RegularizedBeta(2, 3, 1, 0).upper, 0);
}

TEST(StandardNormalTest, MatchesErfcIntoTheFarTails) {
  for (long double z = -38.5L; z <= 38.5L; z += 0.37L) {
    SCOPED_TRACE(static_cast<double>(z));
    const Tails tails = StandardNormal(z);
    ExpectClose(tails.lower, boost::math::erfc(-z / std::sqrt(2.0L)) / 2);
    ExpectClose(tails.upper, boost::math::erfc(z / std::sqrt(2.0L)) / 2);
  }
  EXPECT_EQ(StandardNormal(0).lower, 0.5L);
}

TEST(CountingTermsTest, BinomialAndPoissonTermsMatchBoost) {
  for (const long double n : {1.0L, 7.0L, 170.0L, 171.0L, 1000.0L, 12345.0L}) {
    for (const long double p : {1e-4L, 0.1L, 0.5L, 0.77L, 0.999L}) {
      const boost::math::binomial_distribution<long double> binomial(n, p);
      for (long double k = 0; k <= n; k += std::ceil(n / 23)) {
        SCOPED_TRACE(::testing::Message() << "k " << static_cast<double>(k) << " n "
                                          << static_cast<double>(n) << " p "
                                          << static_cast<double>(p));
        ExpectClose(BinomialTerm(k, n, p, 1 - p), boost::math::pdf(binomial, k));
      }
    }
  }
  for (const long double mean : {1e-3L, 0.5L, 3.0L, 171.5L, 2000.0L}) {
    const boost::math::poisson_distribution<long double> poisson(mean);
    for (long double k = 0; k <= 3 * mean + 10; k += std::ceil(mean / 10)) {
      SCOPED_TRACE(::testing::Message() << "k " << static_cast<double>(k) << " mean "
                                        << static_cast<double>(mean));
      ExpectClose(PoissonTerm(k, mean), boost::math::pdf(poisson, k));
    }
  }
}

TEST(CountingTermsTest, CertainOutcomes) {
  EXPECT_EQ(BinomialTerm(0, 10, 0, 1), 1);
  EXPECT_EQ(BinomialTerm(3, 10, 0, 1), 0);
  EXPECT_EQ(BinomialTerm(10, 10, 1, 0), 1);
  EXPECT_EQ(BinomialTerm(0, 0, 0.3L, 0.7L), 1);
  EXPECT_EQ(PoissonTerm(0, 0), 1);
}

}  // namespace
}  // namespace kavel
