// The special-function kernels against Boost.Math in long double at the same double arguments,
// across the body and the tails; the large shapes are checked against the high-precision tables
// of distributions_test.cpp.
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
std::vector<double> PointsAround(double mean, double sd, double lo, double hi) {
  std::vector<double> points;
  for (const double k : {-40.0, -12.0, -5.0, -2.0, -1.0, -0.3, 0.0, 0.3, 1.0, 2.0, 5.0, 12.0, 40.0}) {
    const double x = mean + k * sd;
    if (x > lo && x < hi) points.push_back(x);
  }
  for (const double f : {1e-300, 1e-30, 1e-8, 1e-3, 0.5}) {
    if (mean * f > lo) points.push_back(mean * f);
  }
  return points;
}

TEST(RegularizedGammaTest, MatchesBoostAcrossBodyAndTails) {
  for (const double a : {1e-8, 1e-5, 1e-3, 0.05, 0.5, 1.0, 2.5, 9.9, 10.0, 19.5, 20.0, 21.0, 60.0,
                         300.0, 2500.0}) {
    for (const double x : PointsAround(a, std::sqrt(a) + 1, 0, 1e6)) {
      SCOPED_TRACE(::testing::Message() << "a " << a << " x " << x);
      const Tails tails = RegularizedGamma(a, x);
      ExpectClose(tails.lower, boost::math::gamma_p<long double>(a, x, Quiet()));
      ExpectClose(tails.upper, boost::math::gamma_q<long double>(a, x, Quiet()));
    }
  }
}

TEST(RegularizedGammaTest, EndsOfTheRange) {
  EXPECT_EQ(RegularizedGamma(3, 0).lower, 0);
  EXPECT_EQ(RegularizedGamma(3, 0).upper, 1);
  EXPECT_EQ(RegularizedGamma(3, std::numeric_limits<double>::infinity()).upper, 0);
  EXPECT_TRUE(std::isnan(RegularizedGamma(3, NAN).lower));
}

TEST(RegularizedBetaTest, MatchesBoostAcrossBodyAndTails) {
  for (const double a : {0.05, 0.5, 1.0, 2.5, 9.5, 10.0, 15.0, 30.0, 60.0, 150.0, 1000.0}) {
    for (const double b : {1e-5, 0.05, 0.5, 1.0, 3.0, 12.0, 99.0, 100.0, 400.0, 5000.0}) {
      const double mean = a / (a + b);
      const double sd = std::sqrt(a * b / ((a + b) * (a + b) * (a + b + 1)));
      for (const double x : PointsAround(mean, sd, 0, 1)) {
        SCOPED_TRACE(::testing::Message() << "a " << a << " b " << b << " x " << x);
        // The kernel takes the smaller of x and 1 − x as exact: so does the reference.
        const long double exactX = x <= 0.5 ? x : 1 - static_cast<long double>(1 - x);
        const Tails tails = RegularizedBeta(a, b, x, 1 - x);
        ExpectClose(tails.lower, boost::math::ibeta<long double>(a, b, exactX, Quiet()));
        ExpectClose(tails.upper, boost::math::ibetac<long double>(a, b, exactX, Quiet()));
      }
    }
  }
}

// A shape of 1e60, far beyond any table, against the gamma limit P(a, b·x), which the beta
// function meets here to within a²/b: the continued fraction's terms grow by some 1e240 a step.
TEST(RegularizedBetaTest, HugeShapeMatchesItsGammaLimit) {
  const double b = 1e60;
  for (const double x : {1e-59, 6e-59, 2e-58}) {
    SCOPED_TRACE(x);
    const Tails tails = RegularizedBeta(50, b, x, 1 - x);
    const long double limit = static_cast<long double>(b) * x;
    ExpectClose(tails.lower, boost::math::gamma_p(50.0L, limit, Quiet()));
    ExpectClose(tails.upper, boost::math::gamma_q(50.0L, limit, Quiet()));
  }
}

TEST(RegularizedBetaTest, EndsOfTheRange) {
  EXPECT_EQ(RegularizedBeta(2, 3, 0, 1).lower, 0);
  EXPECT_EQ(RegularizedBeta(2, 3, 1, 0).lower, 1);
  EXPECT_EQ(RegularizedBeta(2, 3, 1, 0).upper, 0);
}

TEST(StandardNormalTest, MatchesErfcIntoTheFarTails) {
  for (double z = -38.5; z <= 38.5; z += 0.37) {
    SCOPED_TRACE(z);
    const Tails tails = StandardNormal({z, 0});
    ExpectClose(tails.lower, boost::math::erfc(-z / std::sqrt(2.0L)) / 2);
    ExpectClose(tails.upper, boost::math::erfc(z / std::sqrt(2.0L)) / 2);
  }
  EXPECT_EQ(StandardNormal({0, 0}).lower, 0.5);
}

TEST(CountingTermsTest, BinomialAndPoissonTermsMatchBoost) {
  for (const double n : {1.0, 7.0, 170.0, 171.0, 1000.0, 12345.0}) {
    for (const double p : {1e-4, 0.1, 0.5, 0.77, 0.999}) {
      // 1 − p is exact for p >= ½, and the smaller of p and 1 − p the kernel's exact one.
      const boost::math::binomial_distribution<long double> binomial(n, p);
      for (double k = 0; k <= n; k += std::ceil(n / 23)) {
        SCOPED_TRACE(::testing::Message() << "k " << k << " n " << n << " p " << p);
        ExpectClose(BinomialTerm(k, n, p, 1 - p), boost::math::pdf(binomial, k));
      }
    }
  }
  for (const double mean : {1e-3, 0.5, 3.0, 171.5, 2000.0}) {
    const boost::math::poisson_distribution<long double> poisson(mean);
    for (double k = 0; k <= 3 * mean + 10; k += std::ceil(mean / 10)) {
      SCOPED_TRACE(::testing::Message() << "k " << k << " mean " << mean);
      ExpectClose(PoissonTerm(k, mean), boost::math::pdf(poisson, k));
    }
  }
}

TEST(CountingTermsTest, CertainOutcomes) {
  EXPECT_EQ(BinomialTerm(0, 10, 0, 1), 1);
  EXPECT_EQ(BinomialTerm(3, 10, 0, 1), 0);
  EXPECT_EQ(BinomialTerm(10, 10, 1, 0), 1);
  EXPECT_EQ(BinomialTerm(0, 0, 0.3, 0.7), 1);
  EXPECT_EQ(PoissonTerm(0, 0), 1);
}

}  // namespace
}  // namespace kavel
