// The regularized incomplete beta function I_x(a, b), 1 − I_x(a, b) and its prefix
// x^a y^b / B(a, b). The comments state method, accuracy (relative, against the exact function at
// the double arguments) and domain.
#include <algorithm>
#include <array>
#include <cmath>

#include "statistics/double_double.h"
#include "statistics/elementary.h"
#include "statistics/kernel_support.h"
#include "statistics/kernels.h"

namespace kavel {
namespace {

// Shapes from which the asymptotic expansion near the mean replaces the fraction.
constexpr double kBetaAsymptoticShape = 100;

Tails BetaTails(double a, double b, DoubleDouble x, DoubleDouble y, const double* knownPrefix);
double PrefixOf(double a, double b, DoubleDouble x, DoubleDouble y);
DoubleDouble LogInverseBeta(double a, double b);
double Digamma(double s);
DoubleDouble DistanceBelowMean(double a, double b, DoubleDouble x, DoubleDouble y);
double BetaContinuedFraction(double a, double b, double x, double y, double lambda);
bool UsesGammaExpansion(double large, double small, double distance);
double BetaGammaExpansion(double a, double b, DoubleDouble x, DoubleDouble y,
                          const double* knownPrefix);
bool UsesPowerSeries(double a, double small, double x);
double BetaPowerSeries(double a, double b, DoubleDouble x, DoubleDouble y);
double BetaUniformAsymptotic(double a, double b, DoubleDouble lambda);

}  // namespace

// DiDonato and Morris's continued fraction on the side of the mean where it converges, their
// asymptotic expansion near the mean when a, b >= 100, their expansion in incomplete gamma
// functions beside a large shape when the other is at most 1, and the power series beside a
// shape below 0.1, so that no tail is found as 1 minus a value near 1. Relative error below
// 4e-15 for a, b > 0 and 0 <= x <= 1: a few units in the last place, up to about twenty after
// the slowest continued fractions and expansions near the mean.
Tails RegularizedBeta(double a, double b, double x, double y) {
  return BetaTails(a, b, {x, 0}, {y, 0}, nullptr);
}

Tails RegularizedBeta(double a, double b, DoubleDouble x, DoubleDouble y) {
  return BetaTails(a, b, x, y, nullptr);
}

Tails RegularizedBeta(double a, double b, double x, double y, double prefix) {
  return BetaTails(a, b, {x, 0}, {y, 0}, &prefix);
}

// Directly when both shapes are below 10; otherwise Stirling's series for the large ones, the
// logarithms taken relative to the mean so that nothing cancels. The exponent in double-double.
// Relative error below 1e-15 wherever the result is a normal double.
double BetaPrefix(double a, double b, double x, double y) {
  return PrefixOf(a, b, {x, 0}, {y, 0});
}

namespace {

double PrefixOf(double a, double b, DoubleDouble x, DoubleDouble y) {
  if (x.hi == 0 || y.hi == 0) return 0;
  const bool largeA = a >= kStirlingShape;
  const bool largeB = b >= kStirlingShape;
  const double sum = a + b;
  if (largeA && largeB) {
    // x/(a/sum) − 1 = −λ/a and y/(b/sum) − 1 = λ/b.
    const DoubleDouble lambda = DistanceBelowMean(a, b, x, y);
    const DoubleDouble exponent = LogRatioExcess(-lambda / a) * a + LogRatioExcess(lambda / b) * b +
                                  (StirlingCorrection(sum) - StirlingCorrection(a) -
                                   StirlingCorrection(b));
    return std::sqrt(a * b / (2 * kPi * sum)) * Exp(exponent);
  }
  const DoubleDouble logX = LogDoubleDouble(x.hi <= 0.5 ? x : 1 - y);
  const DoubleDouble logY = LogDoubleDouble(y.hi <= 0.5 ? y : 1 - x);
  return Exp((logX * a + logY * b) + LogInverseBeta(a, b));
}

}  // namespace

DoubleDouble LogBeta(double a, double b) { return -LogInverseBeta(a, b); }

// I_x(a, b) ≈ x^a/(a·B(a, b)): the next term is below x·b/(a + 1) of it, far beneath the last
// digit for x < 2^-900.
double BetaFarLowerTail(double a, double b, DoubleDouble logX) {
  return Exp(logX * a + LogInverseBeta(a, b) - LogDoubleDouble(a));
}

namespace {

Tails BetaTails(double a, double b, DoubleDouble exactX, DoubleDouble exactY,
                const double* knownPrefix) {
  const double x = exactX.hi;
  const double y = exactY.hi;
  if (std::isnan(a + b + x + y)) return {a + b + x + y, a + b + x + y};
  if (x <= 0) return {0, 1};
  if (y <= 0) return {1, 0};
  const double smaller = std::min(a, b);
  const DoubleDouble exactLambda = DistanceBelowMean(a, b, exactX, exactY);
  const double lambda = exactLambda.hi;
  if (smaller >= kBetaAsymptoticShape && std::fabs(lambda) <= 0.03 * smaller) {
    if (lambda >= 0) {
      const double lower = BetaUniformAsymptotic(a, b, exactLambda);
      return {lower, 1 - lower};
    }
    const double upper = BetaUniformAsymptotic(b, a, -exactLambda);
    return {1 - upper, upper};
  }
  if (UsesGammaExpansion(a, b, y)) {
    const double lower = BetaGammaExpansion(a, b, exactX, exactY, knownPrefix);
    return {lower, 1 - lower};
  }
  if (UsesGammaExpansion(b, a, x)) {
    const double upper = BetaGammaExpansion(b, a, exactY, exactX, knownPrefix);
    return {1 - upper, upper};
  }
  if (UsesPowerSeries(a, b, x)) {
    const double lower = BetaPowerSeries(a, b, exactX, exactY);
    return {lower, 1 - lower};
  }
  if (UsesPowerSeries(b, a, y)) {
    const double upper = BetaPowerSeries(b, a, exactY, exactX);
    return {1 - upper, upper};
  }
  const double prefix =
      knownPrefix != nullptr ? *knownPrefix : PrefixOf(a, b, exactX, exactY);
  if (x < (a + 1) / (a + b + 2)) {
    const double lower = prefix * BetaContinuedFraction(a, b, x, y, lambda);
    return {lower, 1 - lower};
  }
  const double upper = prefix * BetaContinuedFraction(b, a, y, x, -lambda);
  return {1 - upper, upper};
}

// ln(Γ(a + b)/(Γ(a)·Γ(b))) in double-double; a + b is formed exactly where it is not a double.
// Beside a shape of 10 or more, the ratio Γ(L + l)/Γ(L) by Stirling's series.
DoubleDouble LogInverseBeta(double a, double b) {
  const DoubleDouble sum = TwoSum(a, b);
  const double large = std::max(a, b);
  const double small = std::min(a, b);
  if (large >= kStirlingShape) {
    // ln Γ(L + l)/Γ(L) = (L − ½) ln(1 + l/L) + l (ln(L + l) − 1) + μ(L + l) − μ(L): the two
    // logarithms of Γ, each as large as L ln L, would cancel to it.
    const DoubleDouble ratio = LogDoubleDouble(Quotient(small, large) + 1) * (large - 0.5);
    const DoubleDouble rise = ratio + (LogDoubleDouble(sum) - 1) * small +
                              (StirlingCorrection(sum.hi) - StirlingCorrection(large));
    return rise - LogGammaDoubleDouble(small);
  }
  DoubleDouble logGammaSum = LogGammaDoubleDouble(sum.hi);
  // ln Γ(s + δ) = ln Γ(s) + δ·ψ(s) to first order, for the sums that round.
  if (sum.lo != 0) logGammaSum = logGammaSum + sum.lo * Digamma(sum.hi);
  return (logGammaSum - LogGammaDoubleDouble(a)) - LogGammaDoubleDouble(b);
}

// ψ(s) to about 1e-12 relative: ψ(s) = ψ(s + 1) − 1/s up to 10, then its asymptotic series to
// s^-8. The rounding δ of a sum of shapes may reach 1e-9 and be divided by a shape of 1e-3.
double Digamma(double s) {
  double shift = 0;
  for (; s < 10; s += 1) shift -= 1 / s;
  const double inverseSquare = 1 / (s * s);
  const double series =
      inverseSquare * (1.0 / 12 - inverseSquare * (1.0 / 120 - inverseSquare * (1.0 / 252 -
                       inverseSquare * (1.0 / 240))));
  return shift + Log(s) - 0.5 / s - series;
}

// λ = a·y − b·x, (a + b) times how far x lies below the mean a/(a + b), in double-double: the
// larger of x and y as 1 minus the smaller, so a large shape magnifies no rounding of it.
DoubleDouble DistanceBelowMean(double a, double b, DoubleDouble x, DoubleDouble y) {
  if (x.hi <= y.hi) return (1 - x) * a - x * b;
  return y * a - (1 - y) * b;
}

// The continued fraction of I_x(a, b) / (x^a y^b / B(a, b)) in the form of DiDonato and Morris
// (ACM TOMS 708, BFRAC), whose terms use λ = a·y − b·x so that nothing cancels when a or b is
// large; renormalized at each step. Converges for x < (a + 1)/(a + b + 2), where λ > −1.
double BetaContinuedFraction(double a, double b, double x, double y, double lambda) {
  const double c = 1 + lambda;
  const double c1 = 1 + 1 / a;
  // Step n scales its partial numerator by k(n)·k(n − 1) and its partial denominator by k(n),
  // with k(n) = s(s + 2) and k(0) = 1: the convergents keep their values and the only division
  // left in the loop is the renormalization.
  double s = a + 1;
  double previousScaleOverS = 1 / s;  // k(n − 1)/s
  // The previous convergent's numerator and denominator over the current denominator, whose
  // numerator is then the ratio itself.
  double ratio = c1 / c;
  double an = 0, bn = ratio;
  for (int n = 1; n <= kMaxTerms; ++n) {
    const double nextS = s + 2;
    const double w = n * (b - n) * x;
    const double shifted = a + (n - 1);
    const double alpha = shifted * (shifted + b) * (w * x) * nextS * previousScaleOverS;
    const double beta = (n * s + w) * nextS + (a + n) * (c + n * (y + 1)) * s;
    previousScaleOverS = s;
    s = nextS;
    const double nextA = alpha * an + beta * ratio;
    const double inverseB = 1 / (alpha * bn + beta);
    an = ratio * inverseB;
    bn = inverseB;
    const double previous = ratio;
    ratio = nextA * inverseB;
    if (std::fabs(ratio - previous) <= kSeriesTolerance * ratio) break;
  }
  return ratio;
}

// Shapes from which the gamma expansion applies directly; smaller ones beside a tiny shape are
// raised to it first.
constexpr double kGammaExpansionShape = 15;

// Whether I_x(a, b) with a = large, b = small and y = distance is the gamma expansion's: a shape of
// at least 15 beside one of at most 1 (or any larger shape beside one below 0.1, whose tail
// 1 − I would lose digits), x within 0.3 of the large shape's end, and the tail on the small shape's side the
// smaller one ((large·distance)^small > 0.7, as DiDonato and Morris choose). There the continued
// fraction needs up to a hundred steps near the mean, the expansion a few.
bool UsesGammaExpansion(double large, double small, double distance) {
  constexpr double kDistance = 0.3;
  constexpr double kLogSmallerTail = -0.356674943938732378912;  // ln 0.7
  return small <= 1 && (large >= kGammaExpansionShape || (small < kTinyShape && small <= large)) &&
         distance < kDistance && small * Log(large * distance) > kLogSmallerTail;
}

// I_x(a, b) for b <= 1 and y < 0.3 by the expansion of DiDonato and Morris (ACM TOMS 708, BGRAT)
// in incomplete gamma functions of b at z = −T ln x, T = a + (b − 1)/2. Its terms fall roughly as
// (n/T)²; at most 30 of them. A shape a below 15 is first raised by twenty, through
// I_x(a, b) = I_x(a + 1, b) + x^a y^b/(a·B(a, b)), whose terms are all positive.
double BetaGammaExpansion(double a, double b, DoubleDouble exactX, DoubleDouble exactY,
                          const double* knownPrefix) {
  const double x = exactX.hi;
  if (a < kGammaExpansionShape) {
    constexpr int kShift = 20;
    // x^a y^b/B(a, b) is the same with the shapes and the points exchanged: a caller's prefix
    // serves either way round.
    double term = (knownPrefix != nullptr ? *knownPrefix : PrefixOf(a, b, exactX, exactY)) / a;
    double steps = 0;
    for (int i = 0; i < kShift; ++i) {
      steps += term;
      term *= x * (a + b + i) / (a + i + 1);
    }
    return steps + BetaGammaExpansion(a + kShift, b, exactX, exactY, nullptr);
  }
  constexpr int kTerms = 30;
  const DoubleDouble exactLogX = LogDoubleDouble(1 - exactY);
  const double logX = exactLogX.hi;
  const double t = a + (b - 1) / 2;
  // z in double-double: the prefix e^-z magnifies its rounding by z.
  const DoubleDouble exactZ = -(exactLogX * TwoSum(a, (b - 1) / 2));
  const double z = exactZ.hi;
  const ScaledPrefix parts = GammaPrefixParts(b, exactZ);
  const double prefix = parts.factor * Exp(parts.exponent);  // z^b e^-z / Γ(b)
  if (prefix == 0) return 0;  // so is the result, far beneath every double
  const double upper = RegularizedGamma(b, z, prefix).upper;
  // ln(Γ(a + b) / (Γ(a) T^b)) by Stirling's series, every logarithm near 1.
  const double logScale = (a - 0.5) * Log1p(b / a) + b * Log1p((b + 1) / (2 * t)) - b +
                          StirlingCorrection(a + b) - StirlingCorrection(a);
  const double v = 1 / (4 * t * t);
  const double quarterLogSquare = logX * logX / 4;
  std::array<double, kTerms + 1> c{}, d{};
  double j = upper / prefix;  // J_0; then J_n by its recurrence
  double sum = j;
  double power = 1;  // (ln x / 2)^(2n − 2)
  double cn = 1;     // 1/(2n + 1)!
  for (int n = 1; n <= kTerms; ++n) {
    const double shape = b + 2 * (n - 1);
    j = (shape * (shape + 1) * j + (z + shape + 1) * power) * v;
    power *= quarterLogSquare;
    cn /= (2 * n) * (2 * n + 1);
    c[n] = cn;
    double convolution = 0;
    double factor = b - n;
    for (int i = 1; i < n; ++i) {
      convolution += factor * c[i] * d[n - i];
      factor += b;
    }
    d[n] = (b - 1) * cn + convolution / n;
    const double term = d[n] * j;
    sum += term;
    if (std::fabs(term) <= kSeriesTolerance * sum) break;
  }
  return Exp(logScale) * prefix * sum;
}

// Whether I_x(a, b) with b = small is the power series': b below 0.1 and at most a, x at most 0.7.
// There the continued fraction would give the tail near 1, whose complement loses digits.
bool UsesPowerSeries(double a, double small, double x) {
  constexpr double kLargestX = 0.7;
  return small < kTinyShape && small <= a && x <= kLargestX;
}

// I_x(a, b) = x^a/B(a, b) · (1/a + Σ c_j x^j/(a + j)), c_j = (1 − b)(2 − b)…(j − b)/j!: every term
// is positive for b < 1 and falls at least as x, so at most 130 of them for x <= 0.7.
double BetaPowerSeries(double a, double b, DoubleDouble exactX, DoubleDouble exactY) {
  const double x = exactX.hi;
  double sum = 1 / a;
  double coefficient = 1;  // c_j x^j
  for (int j = 1; j <= kMaxTerms; ++j) {
    coefficient *= (j - b) / j * x;
    const double term = coefficient / (a + j);
    sum += term;
    if (term <= kSeriesTolerance * sum) break;
  }
  return PrefixOf(a, b, exactX, exactY) / Pow(exactY.hi, b) * sum;
}

// I_x(a, b) for a, b >= 100 and 0 <= λ = a·y − b·x <= 0.03·min(a, b), by the asymptotic expansion
// of DiDonato and Morris (ACM TOMS 708, BASYM) in erfc and powers of 1/√min(a, b); at most 20
// terms, which reach full precision for shapes of 100 and more.
double BetaUniformAsymptotic(double a, double b, DoubleDouble lambda) {
  constexpr int kTerms = 20;
  constexpr double kTwoOverSqrtPi = 1.12837916709551257389615890312154517;
  constexpr double kSqrtPiOverFour = 0.443113462726379106605274680686190732;
  constexpr double kInverseSqrtEight = 0.353553390593273762200422181052424520;
  const bool aSmaller = a < b;
  const double h = aSmaller ? a / b : b / a;
  const double r0 = 1 / (1 + h);
  const double r1 = (b - a) / (aSmaller ? b : a);
  const double w0 = 1 / std::sqrt((aSmaller ? a : b) * (1 + h));
  // f = a·(−λ/a − ln(1 − λ/a)) + b·(λ/b − ln(1 + λ/b)) >= 0, in double-double since e^-f
  // magnifies its rounding by f
  const DoubleDouble exactF = -(LogRatioExcess(-lambda / a) * a + LogRatioExcess(lambda / b) * b);
  const double f = exactF.hi;
  if (f > 11000) return 0;  // below e^-11000: far beneath every double
  const double z0 = std::sqrt(f);
  const double z = z0 / kInverseSqrtEight / 2;
  const double z2 = 2 * f;

  // The coefficients depend only on the ratio of the shapes and are bounded; in double they
  // move the result by less than 1e-17 and take a third less time.
  std::array<double, kTerms + 2> a0, b0, c, d;  // each entry written before it is read
  a0[0] = r1 * 2 / 3;
  c[0] = -a0[0] / 2;
  d[0] = -c[0];
  double j0 = kSqrtPiOverFour * Erfcx(z0);  // √π/4·e^f·erfc(√f)
  double j1 = kInverseSqrtEight;
  double sum = j0 + r1 / 3 * w0 * j1;  // the first correction, d[0], to full precision
  double s = 1, hn = 1, w = w0, znm1 = z, zn = z2;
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
    const double t0 = d[n - 1] * w * j0;
    w *= w0;
    const double t1 = d[n] * w * j1;
    sum += t0 + t1;
    if (std::fabs(t0) + std::fabs(t1) <= kSeriesTolerance * sum) break;
  }
  const double correction =
      StirlingCorrection(a) + StirlingCorrection(b) - StirlingCorrection(a + b);
  return kTwoOverSqrtPi * Exp(-exactF - correction) * sum;
}

}  // namespace
}  // namespace kavel
