// The standard normal distribution and the terms of the binomial and Poisson distributions.
#include <cmath>

#include "statistics/kernel_support.h"
#include "statistics/kernels.h"

namespace kavel {
namespace {

constexpr double kSqrtHalf = 0.707106781186547524400844362104849039;
constexpr DoubleDouble kLnSqrtTwoPi = {0x1.d67f1c864beb5p-1, -0x1.65b5a1b7ff5dfp-55};
// Beyond this |z| both the density and the smaller tail are far beneath every double.
constexpr double kNormalReach = 40;

DoubleDouble Deviance(double x, DoubleDouble mean);

}  // namespace

// ½·e^(−z²/2)·erfcx(|z|/√2) for the smaller tail, z² in double-double, and 1 minus it for the
// other. Error below 3 ulp for every z.
Tails StandardNormal(DoubleDouble z) {
  if (std::isnan(z.hi)) return {z.hi, z.hi};
  const double magnitude = std::fabs(z.hi);
  const double smaller =
      magnitude > kNormalReach ? 0 : 0.5 * Exp(z * z * -0.5) * Erfcx(magnitude * kSqrtHalf);
  if (z.hi < 0) return {smaller, 1 - smaller};
  return {1 - smaller, smaller};
}

double StandardNormalDensity(DoubleDouble z) {
  if (!(std::fabs(z.hi) <= kNormalReach)) return std::isnan(z.hi) ? z.hi : 0;
  return Exp(z * z * -0.5 - kLnSqrtTwoPi);
}

// Loader's saddle-point form: Stirling corrections and deviances, no large cancelling logarithms,
// the exponent in double-double. Relative error below 2e-15.
double BinomialTerm(double k, double n, double p, double q) {
  if (p == 0) return k == 0 ? 1 : 0;
  if (q == 0) return k == n ? 1 : 0;
  // ln q and ln p from whichever of p and q is the smaller, which holds the digits.
  const auto logQ = [&] { return q <= 0.5 ? LogDoubleDouble(q) : LogOneMinus(p); };
  const auto logP = [&] { return p <= 0.5 ? LogDoubleDouble(p) : LogOneMinus(q); };
  if (k == 0) return Exp(logQ() * n);
  if (k == n) return Exp(logP() * n);
  // n·p and n·q, the larger as n less the smaller.
  const DoubleDouble np = p <= q ? TwoProduct(n, p) : n - TwoProduct(n, q);
  const DoubleDouble nq = p <= q ? n - np : TwoProduct(n, q);
  const DoubleDouble exponent =
      (StirlingCorrection(n) - StirlingCorrection(k) - StirlingCorrection(n - k)) -
      Deviance(k, np) - Deviance(n - k, nq);
  return Exp(exponent) / std::sqrt(2 * kPi * k * ((n - k) / n));
}

// Loader's saddle-point form, as for BinomialTerm. Relative error below 2e-15.
double PoissonTerm(double k, double mean) {
  if (k == 0) return Exp(-mean);
  return Exp(-Deviance(k, {mean, 0}) - StirlingCorrection(k)) / std::sqrt(2 * kPi * k);
}

namespace {

// x ln(x/mean) + mean − x (Loader's bd0) in double-double: near the mean as
// x·(ln(1 + e) − e) + (x − mean)·e with e = x/mean − 1, which cancels nothing; farther out
// directly. Relative error below 1e-30 for x, mean > 0.
DoubleDouble Deviance(double x, DoubleDouble mean) {
  const DoubleDouble difference = x - mean;
  const DoubleDouble e = difference / mean;
  if (std::fabs(e.hi) > 0.5) return LogDoubleDouble(e + 1) * x - difference;
  return LogRatioExcess(e) * x + difference * e;
}

}  // namespace
}  // namespace kavel
