// Stirling's series and the logarithms formed without cancellation that the kernels share.
#include "statistics/kernel_support.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <span>

namespace kavel {

// μ(a) = ln Γ(a) − (a − ½) ln a + a − ln √(2π): Stirling's series for a >= 10, with as many of
// its ten terms as the size of a needs; directly below. Absolute error below 1e-19 for a > 0.
Wide StirlingCorrection(Wide a) {
  if (a < kStirlingShape) return std::lgamma(a) - (a - 0.5L) * std::log(a) + a - kLnSqrtTwoPi;
  // B(2k) / (2k (2k − 1)) for k = 10 down to 1.
  static constexpr std::array<Wide, 10> kCoefficients = {
      -174611.0L / 125400, 43867.0L / 244188, -3617.0L / 122400, 1.0L / 156,
      -691.0L / 360360,    1.0L / 1188,       -1.0L / 1680,      1.0L / 1260,
      -1.0L / 360,         1.0L / 12};
  // From these shapes on, the first `terms` terms leave an error below 1e-20.
  struct Cut {
    Wide shape;
    std::size_t terms;
  };
  static constexpr std::array<Cut, 6> kCuts = {
      {{1e7L, 1}, {1e5L, 2}, {1000, 3}, {200, 4}, {50, 5}, {20, 7}}};
  std::size_t terms = kCoefficients.size();
  for (const Cut cut : kCuts) {
    if (a >= cut.shape) {
      terms = cut.terms;
      break;
    }
  }
  const Wide inverseSquare = 1 / (a * a);
  Wide sum = 0;
  for (const Wide c : std::span(kCoefficients).last(terms)) sum = sum * inverseSquare + c;
  return sum / a;
}

bool IsHalfWhole(Wide z) { return 2 * z == std::floor(2 * z); }

// Γ(z) for whole or half-whole z below 20, as degrees of freedom and counts give them: by
// Γ(z + 1) = z·Γ(z) from Γ(1) = 1 or Γ(½) = √π. Exact but for the rounding of at most twenty
// products.
Wide GammaOfHalfWhole(Wide z) {
  Wide product = z == std::floor(z) ? 1 : kSqrtPi;
  for (Wide factor = z - 1; factor > 0; factor -= 1) product *= factor;
  return product;
}

// Binary powering of the whole part: one rounding per product, under 1e-18 relative for the
// shapes below 10 that call it; the half is one square root.
Wide PowerOfHalfWhole(Wide x, Wide z) {
  auto whole = static_cast<unsigned long long>(z);
  Wide power = whole == z ? 1 : std::sqrt(x);
  for (Wide factor = x; whole != 0; whole >>= 1, factor *= factor) {
    if ((whole & 1) != 0) power *= factor;
  }
  return power;
}

// ln(ratio) − excess, where excess = ratio − 1 is given to more digits than the subtraction
// would give. Near 1 by the series of 2 artanh(s), s = excess/(2 + excess), at most 40 terms
// (|s| <= 1/3); elsewhere directly. Relative error below 1e-18.
Wide LogRatioExcess(Wide ratio, Wide excess) {
  if (ratio < 0.5L || ratio > 2) return std::log(ratio) - excess;
  const Wide s = excess / (2 + excess);
  const Wide square = s * s;
  Wide power = s * square;
  Wide sum = 0;
  for (int j = 1; j <= 40; ++j) {
    const Wide term = power / (2 * j + 1);
    sum += term;
    if (std::fabs(term) <= std::fabs(sum) * kEpsilon) break;
    power *= square;
  }
  return 2 * sum - excess * s;  // ln(1 + e) = 2 artanh(s), and e − 2s = e·s
}

}  // namespace kavel
