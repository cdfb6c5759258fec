// The standard normal distribution and the terms of the binomial and Poisson distributions.
#include <cmath>

#include "statistics/kernel_support.h"
#include "statistics/kernels.h"

namespace kavel {
namespace {

constexpr Wide kSqrtHalf = 0.707106781186547524400844362104849039L;

Wide Deviance(Wide x, Wide mean);

}  // namespace

// erfc in extended precision. Relative error below 1e-18 for every z.
Tails StandardNormal(Wide z) {
  return {std::erfc(-z * kSqrtHalf) / 2, std::erfc(z * kSqrtHalf) / 2};
}

Wide StandardNormalDensity(Wide z) { return std::exp(-z * z / 2 - kLnSqrtTwoPi); }

// Loader's saddle-point form: Stirling corrections and deviances, no large cancelling logarithms.
// Relative error below 1e-17 near the mean; far out in the tails of large counts the deviances
// reach hundreds and their logarithms leave up to 5e-16.
Wide BinomialTerm(Wide k, Wide n, Wide p, Wide q) {
  if (p == 0) return k == 0 ? 1 : 0;
  if (q == 0) return k == n ? 1 : 0;
  if (k == 0) return std::exp(n * (q <= 0.5L ? std::log(q) : std::log1p(-p)));
  if (k == n) return std::exp(n * (p <= 0.5L ? std::log(p) : std::log1p(-q)));
  const Wide exponent = StirlingCorrection(n) - StirlingCorrection(k) -
                        StirlingCorrection(n - k) - Deviance(k, n * p) - Deviance(n - k, n * q);
  return std::exp(exponent) / std::sqrt(2 * kPi * k * (1 - k / n));
}

// Loader's saddle-point form. Relative error below 1e-17 near the mean, up to 5e-16 far out in
// the tails of large means, as for BinomialTerm.
Wide PoissonTerm(Wide k, Wide mean) {
  if (k == 0) return std::exp(-mean);
  return std::exp(-StirlingCorrection(k) - Deviance(k, mean)) / std::sqrt(2 * kPi * k);
}

namespace {

// x ln(x/mean) + mean − x (Loader's bd0): a series in v = (x − mean)/(x + mean) when |v| < 0.1,
// at most 40 terms; directly otherwise. Relative error below 1e-18 for x, mean > 0.
Wide Deviance(Wide x, Wide mean) {
  const Wide difference = x - mean;
  if (std::fabs(difference) >= 0.1L * (x + mean)) return x * std::log(x / mean) - difference;
  const Wide v = difference / (x + mean);
  const Wide square = v * v;
  Wide sum = difference * v;
  Wide power = 2 * x * v;
  for (int j = 1; j <= 40; ++j) {
    power *= square;
    const Wide next = sum + power / (2 * j + 1);
    if (next == sum) break;
    sum = next;
  }
  return sum;
}

}  // namespace
}  // namespace kavel
