// The regularized incomplete beta function I_x(a, b), 1 − I_x(a, b) and its prefix
// x^a y^b / B(a, b). Works in Wide; the comments state method, accuracy (relative, against the
// exact function) and domain.
#include <algorithm>
#include <array>
#include <cmath>

#include "statistics/kernel_support.h"
#include "statistics/kernels.h"

namespace kavel {
namespace {

// Shapes from which the asymptotic expansion near the mean replaces the fraction.
constexpr Wide kBetaAsymptoticShape = 100;

Tails BetaTails(Wide a, Wide b, Wide x, Wide y, const Wide* knownPrefix);
Wide LogInverseBeta(Wide a, Wide b);
Wide BetaContinuedFraction(Wide a, Wide b, Wide x, Wide y, Wide lambda);
bool UsesGammaExpansion(Wide large, Wide small, Wide distance);
Wide BetaGammaExpansion(Wide a, Wide b, Wide x, Wide y);
bool UsesPowerSeries(Wide a, Wide small, Wide x);
Wide BetaPowerSeries(Wide a, Wide b, Wide x, Wide y);
Wide BetaUniformAsymptotic(Wide a, Wide b, Wide lambda);

}  // namespace

// DiDonato and Morris's continued fraction on the side of the mean where it converges, their
// asymptotic expansion near the mean when a, b >= 100, their expansion in incomplete gamma
// functions beside a large shape when the other is at most 1, and the power series beside a
// shape below 0.1, so that no tail is found as 1 minus a value near 1. Relative error below
// 1e-16 for a, b > 0 and 0 <= x <= 1.
Tails RegularizedBeta(Wide a, Wide b, Wide x, Wide y) { return BetaTails(a, b, x, y, nullptr); }

Tails RegularizedBeta(Wide a, Wide b, Wide x, Wide y, Wide prefix) {
  return BetaTails(a, b, x, y, &prefix);
}

// Directly when both shapes are below 10; otherwise Stirling's series for the large ones, the
// logarithms taken relative to the mean so that nothing cancels. Relative error below 1e-17
// wherever the result is a normal double.
Wide BetaPrefix(Wide a, Wide b, Wide x, Wide y) {
  if (x == 0 || y == 0) return 0;
  const bool largeA = a >= kStirlingShape;
  const bool largeB = b >= kStirlingShape;
  const Wide sum = a + b;
  if (largeA && largeB) {
    // x/(a/sum) − 1 = (x·b − y·a)/a, and likewise for y.
    const Wide exponent = a * LogRatioExcess(x * sum / a, (x * b - y * a) / a) +
                          b * LogRatioExcess(y * sum / b, (y * a - x * b) / b) +
                          StirlingCorrection(sum) - StirlingCorrection(a) - StirlingCorrection(b);
    return std::sqrt(a * b / (2 * kPi * sum)) * std::exp(exponent);
  }
  if (!largeA && !largeB && IsHalfWhole(a) && IsHalfWhole(b)) {
    return PowerOfHalfWhole(x, a) * PowerOfHalfWhole(y, b) * GammaOfHalfWhole(sum) /
           (GammaOfHalfWhole(a) * GammaOfHalfWhole(b));
  }
  const Wide logX = x <= 0.5L ? std::log(x) : std::log1p(-y);
  const Wide logY = y <= 0.5L ? std::log(y) : std::log1p(-x);
  if (!largeA && !largeB) return std::exp(a * logX + b * logY + LogInverseBeta(a, b));
  // One large shape L and one small l: ln Γ(L + l)/Γ(L) by Stirling, ln Γ(l) directly.
  const Wide large = largeA ? a : b;
  const Wide small = largeA ? b : a;
  const Wide exponent = a * logX + b * logY - std::lgamma(small) +
                        (large - 0.5L) * std::log1p(small / large) + small * (std::log(sum) - 1) +
                        StirlingCorrection(sum) - StirlingCorrection(large);
  return std::exp(exponent);
}

namespace {

Tails BetaTails(Wide a, Wide b, Wide x, Wide y, const Wide* knownPrefix) {
  if (std::isnan(a + b + x + y)) return {a + b + x + y, a + b + x + y};
  if (x <= 0) return {0, 1};
  if (y <= 0) return {1, 0};
  const Wide smaller = std::min(a, b);
  const Wide lambda = a * y - b * x;  // (a + b)·(y − b/(a + b)): how far x lies below the mean
  if (smaller >= kBetaAsymptoticShape && std::fabs(lambda) <= 0.03L * smaller) {
    if (lambda >= 0) {
      const Wide lower = BetaUniformAsymptotic(a, b, lambda);
      return {lower, 1 - lower};
    }
    const Wide upper = BetaUniformAsymptotic(b, a, -lambda);
    return {1 - upper, upper};
  }
  if (UsesGammaExpansion(a, b, y)) {
    const Wide lower = BetaGammaExpansion(a, b, x, y);
    return {lower, 1 - lower};
  }
  if (UsesGammaExpansion(b, a, x)) {
    const Wide upper = BetaGammaExpansion(b, a, y, x);
    return {1 - upper, upper};
  }
  if (UsesPowerSeries(a, b, x)) {
    const Wide lower = BetaPowerSeries(a, b, x, y);
    return {lower, 1 - lower};
  }
  if (UsesPowerSeries(b, a, y)) {
    const Wide upper = BetaPowerSeries(b, a, y, x);
    return {1 - upper, upper};
  }
  const Wide prefix = knownPrefix != nullptr ? *knownPrefix : BetaPrefix(a, b, x, y);
  if (x < (a + 1) / (a + b + 2)) {
    const Wide lower = prefix * BetaContinuedFraction(a, b, x, y, lambda);
    return {lower, 1 - lower};
  }
  const Wide upper = prefix * BetaContinuedFraction(b, a, y, x, -lambda);
  return {1 - upper, upper};
}

// ln(Γ(a + b)/(Γ(a)·Γ(b))) for shapes below 10: each argument is raised to 10 or more by
// Γ(z + 1) = z·Γ(z), taken by Stirling's series there, and the products of the recurrence share
// one logarithm; four logarithms instead of three lgamma calls. Absolute error below 1e-18.
Wide LogInverseBeta(Wide a, Wide b) {
  Wide numerator = 1, denominator = 1;  // z (z + 1) … for a and b, and for a + b
  const auto raised = [](Wide z, Wide& product) {
    for (; z < kStirlingShape; z += 1) product *= z;
    return (z - 0.5L) * std::log(z) - z + kLnSqrtTwoPi + StirlingCorrection(z);
  };
  const Wide stirling = raised(a + b, denominator) - raised(a, numerator) - raised(b, numerator);
  return stirling + std::log(numerator / denominator);
}

// The continued fraction of I_x(a, b) / (x^a y^b / B(a, b)) in the form of DiDonato and Morris
// (ACM TOMS 708, BFRAC), whose terms use λ = a·y − b·x so that nothing cancels when a or b is
// large; renormalized at each step. Converges for x < (a + 1)/(a + b + 2), where λ > −1.
Wide BetaContinuedFraction(Wide a, Wide b, Wide x, Wide y, Wide lambda) {
  const Wide c = 1 + lambda;
  const Wide c1 = 1 + 1 / a;
  // Step n scales its partial numerator by k(n)·k(n − 1) and its partial denominator by k(n),
  // with k(n) = s(s + 2) and k(0) = 1: the convergents keep their values and the only division
  // left in the loop is the renormalization.
  Wide s = a + 1;
  Wide previousScaleOverS = 1 / s;  // k(n − 1)/s
  // The previous convergent's numerator and denominator over the current denominator, whose
  // numerator is then the ratio itself.
  Wide ratio = c1 / c;
  Wide an = 0, bn = ratio;
  for (int n = 1; n <= kMaxTerms; ++n) {
    const Wide nextS = s + 2;
    const Wide w = n * (b - n) * x;
    const Wide shifted = a + (n - 1);
    const Wide alpha = shifted * (shifted + b) * (w * x) * nextS * previousScaleOverS;
    const Wide beta = (n * s + w) * nextS + (a + n) * (c + n * (y + 1)) * s;
    previousScaleOverS = s;
    s = nextS;
    const Wide nextA = alpha * an + beta * ratio;
    const Wide inverseB = 1 / (alpha * bn + beta);
    an = ratio * inverseB;
    bn = inverseB;
    const Wide previous = ratio;
    ratio = nextA * inverseB;
    if (std::fabs(ratio - previous) <= kSeriesTolerance * ratio) break;
  }
  return ratio;
}

// Shapes from which the gamma expansion applies directly; smaller ones beside a tiny shape are
// raised to it first.
constexpr Wide kGammaExpansionShape = 15;

// Whether I_x(a, b) with a = large, b = small and y = distance is the gamma expansion's: a shape of
// at least 15 beside one of at most 1 (or any larger shape beside one below 0.1, whose tail
// 1 − I would lose digits), x within 0.3 of the large shape's end, and the tail on the small shape's side the
// smaller one ((large·distance)^small > 0.7, as DiDonato and Morris choose). There the continued
// fraction needs up to a hundred steps near the mean, the expansion a few.
bool UsesGammaExpansion(Wide large, Wide small, Wide distance) {
  constexpr Wide kDistance = 0.3L;
  constexpr Wide kLogSmallerTail = -0.356674943938732378912L;  // ln 0.7
  return small <= 1 && (large >= kGammaExpansionShape || (small < kTinyShape && small <= large)) &&
         distance < kDistance && small * std::log(large * distance) > kLogSmallerTail;
}

// I_x(a, b) for b <= 1 and y < 0.3 by the expansion of DiDonato and Morris (ACM TOMS 708, BGRAT)
// in incomplete gamma functions of b at z = −T ln x, T = a + (b − 1)/2. Its terms fall roughly as
// (n/T)²; at most 30 of them. A shape a below 15 is first raised by twenty, through
// I_x(a, b) = I_x(a + 1, b) + x^a y^b/(a·B(a, b)), whose terms are all positive.
Wide BetaGammaExpansion(Wide a, Wide b, Wide x, Wide y) {
  if (a < kGammaExpansionShape) {
    constexpr int kShift = 20;
    Wide term = BetaPrefix(a, b, x, y) / a;
    Wide steps = 0;
    for (int i = 0; i < kShift; ++i) {
      steps += term;
      term *= x * (a + b + i) / (a + i + 1);
    }
    return steps + BetaGammaExpansion(a + kShift, b, x, y);
  }
  constexpr int kTerms = 30;
  const Wide logX = std::log1p(-y);
  const Wide t = a + (b - 1) / 2;
  const Wide z = -t * logX;
  const Wide prefix = GammaPrefix(b, z);  // z^b e^-z / Γ(b)
  if (prefix == 0) return 0;              // so is the result, far beneath every double
  const Wide upper = RegularizedGamma(b, z, prefix).upper;
  // ln(Γ(a + b) / (Γ(a) T^b)) by Stirling's series, every logarithm near 1.
  const Wide logScale = (a - 0.5L) * std::log1p(b / a) + b * std::log1p((b + 1) / (2 * t)) - b +
                        StirlingCorrection(a + b) - StirlingCorrection(a);
  const Wide v = 1 / (4 * t * t);
  const Wide quarterLogSquare = logX * logX / 4;
  std::array<Wide, kTerms + 1> c{}, d{};
  Wide j = upper / prefix;  // J_0; then J_n by its recurrence
  Wide sum = j;
  Wide power = 1;  // (ln x / 2)^(2n − 2)
  Wide cn = 1;     // 1/(2n + 1)!
  for (int n = 1; n <= kTerms; ++n) {
    const Wide shape = b + 2 * (n - 1);
    j = (shape * (shape + 1) * j + (z + shape + 1) * power) * v;
    power *= quarterLogSquare;
    cn /= (2 * n) * (2 * n + 1);
    c[n] = cn;
    Wide convolution = 0;
    Wide factor = b - n;
    for (int i = 1; i < n; ++i) {
      convolution += factor * c[i] * d[n - i];
      factor += b;
    }
    d[n] = (b - 1) * cn + convolution / n;
    const Wide term = d[n] * j;
    sum += term;
    if (std::fabs(term) <= kSeriesTolerance * sum) break;
  }
  return std::exp(logScale) * prefix * sum;
}

// Whether I_x(a, b) with b = small is the power series': b below 0.1 and at most a, x at most 0.7.
// There the continued fraction would give the tail near 1, whose complement loses digits.
bool UsesPowerSeries(Wide a, Wide small, Wide x) {
  constexpr Wide kLargestX = 0.7L;
  return small < kTinyShape && small <= a && x <= kLargestX;
}

// I_x(a, b) = x^a/B(a, b) · (1/a + Σ c_j x^j/(a + j)), c_j = (1 − b)(2 − b)…(j − b)/j!: every term
// is positive for b < 1 and falls at least as x, so at most 130 of them for x <= 0.7.
Wide BetaPowerSeries(Wide a, Wide b, Wide x, Wide y) {
  Wide sum = 1 / a;
  Wide coefficient = 1;  // c_j x^j
  for (int j = 1; j <= kMaxTerms; ++j) {
    coefficient *= (j - b) / j * x;
    const Wide term = coefficient / (a + j);
    sum += term;
    if (term <= kSeriesTolerance * sum) break;
  }
  return BetaPrefix(a, b, x, y) / std::pow(y, b) * sum;
}

// I_x(a, b) for a, b >= 100 and 0 <= λ = a·y − b·x <= 0.03·min(a, b), by the asymptotic expansion
// of DiDonato and Morris (ACM TOMS 708, BASYM) in erfc and powers of 1/√min(a, b); at most 20
// terms, which reach full precision for shapes of 100 and more.
Wide BetaUniformAsymptotic(Wide a, Wide b, Wide lambda) {
  constexpr int kTerms = 20;
  constexpr Wide kTwoOverSqrtPi = 1.12837916709551257389615890312154517L;
  constexpr Wide kInverseSqrtEight = 0.353553390593273762200422181052424520L;
  const bool aSmaller = a < b;
  const Wide h = aSmaller ? a / b : b / a;
  const Wide r0 = 1 / (1 + h);
  const Wide r1 = (b - a) / (aSmaller ? b : a);
  const Wide w0 = 1 / std::sqrt((aSmaller ? a : b) * (1 + h));
  // f = a·(−λ/a − ln(1 − λ/a)) + b·(λ/b − ln(1 + λ/b)) >= 0
  const Wide f = -a * LogRatioExcess(1 - lambda / a, -lambda / a) -
                 b * LogRatioExcess(1 + lambda / b, lambda / b);
  if (f > 11000) return 0;  // below e^-11000: far beneath every double
  const Wide z0 = std::sqrt(f);
  const Wide z = z0 / kInverseSqrtEight / 2;
  const Wide z2 = 2 * f;

  // The coefficients depend only on the ratio of the shapes and are bounded; in double they
  // move the result by less than 1e-17 and take a third less time.
  std::array<double, kTerms + 2> a0, b0, c, d;  // each entry written before it is read
  a0[0] = r1 * 2 / 3;
  c[0] = -a0[0] / 2;
  d[0] = -c[0];
  Wide j0 = 0.5L / kTwoOverSqrtPi * std::exp(f) * std::erfc(z0);
  Wide j1 = kInverseSqrtEight;
  Wide sum = j0 + r1 / 3 * w0 * j1;  // the first correction, d[0], to full precision
  Wide s = 1, hn = 1, w = w0, znm1 = z, zn = z2;
  for (int n = 2; n <= kTerms; n += 2) {
    hn *= h * h;
    a0[n - 1] = 2 * r0 * (1 + h * hn) / (n + 2);
    s += hn;
    a0[n] = 2 * r1 * s / (n + 3);
    for (int i = n; i <= n + 1; ++i) {
      const double r = -(i + 1) / 2.0;
      b0[0] = r * a0[0];
      for (int m = 2; m <= i; ++m) {
        double bsum = 0;
        double factor = r + 1 - m;  // j·r − (m − j) at j = 1
        for (int j = 1; j < m; ++j) {
          bsum += factor * a0[j - 1] * b0[m - j - 1];
          factor += r + 1;
        }
        b0[m - 1] = r * a0[m - 1] + bsum / m;
      }
      c[i - 1] = b0[i - 1] / (i + 1);
      double dsum = 0;
      for (int j = 1; j < i; ++j) dsum += d[i - j - 1] * c[j - 1];
      d[i - 1] = -(dsum + c[i - 1]);
    }
    j0 = kInverseSqrtEight * znm1 + (n - 1) * j0;
    j1 = kInverseSqrtEight * zn + n * j1;
    znm1 *= z2;
    zn *= z2;
    w *= w0;
    const Wide t0 = d[n - 1] * w * j0;
    w *= w0;
    const Wide t1 = d[n] * w * j1;
    sum += t0 + t1;
    if (std::fabs(t0) + std::fabs(t1) <= kSeriesTolerance * sum) break;
  }
  const Wide correction =
      StirlingCorrection(a) + StirlingCorrection(b) - StirlingCorrection(a + b);
  return kTwoOverSqrtPi * std::exp(-f - correction) * sum;
}

}  // namespace
}  // namespace kavel
