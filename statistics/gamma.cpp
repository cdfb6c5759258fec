// The regularized incomplete gamma function P(a, x), Q(a, x) and its prefix x^a e^-x / Γ(a).
// The comments state method, accuracy (relative, against the exact function at the double
// arguments) and domain.
#include <array>
#include <cmath>
#include <span>

#include "statistics/kernel_support.h"
#include "statistics/kernels.h"

namespace kavel {
namespace {

// Shapes from which the uniform asymptotic expansion replaces the slowly converging fraction.
constexpr double kTemmeShape = 20;

Tails GammaTails(double a, DoubleDouble x, const double* knownPrefix);
double GammaSeries(double a, double x);
double GammaContinuedFraction(double a, double x);
double SmallShapeUpperGamma(double a, double x);
bool UsesFiniteSum(double a, double x);
double FiniteSumUpperGamma(double a, DoubleDouble x);
Tails GammaUniformAsymptotic(double a, DoubleDouble x);

}  // namespace

// Series for x < a + 1, Legendre's continued fraction above, Temme's uniform expansion for
// a >= 20 and 0.7a <= x <= 1.4a, finite sums for whole and half-whole a up to 40 (the degrees
// of freedom and counts) from x = a on; for a < 0.1, Q on its own where P is near 1.
// Relative error below 4e-15 for any a > 0 and x >= 0: a few units in the last place, up to
// about twenty after the slowest continued fractions (x near a + 1 with a below 1).
Tails RegularizedGamma(double a, double x) { return GammaTails(a, {x, 0}, nullptr); }

Tails RegularizedGamma(double a, DoubleDouble x) { return GammaTails(a, x, nullptr); }

Tails RegularizedGamma(double a, double x, double prefix) {
  return GammaTails(a, {x, 0}, &prefix);
}

// Directly for small a; for a >= 10 by Stirling's series with ln(x/a) − (x/a − 1) formed
// without cancellation, the exponent in double-double. Relative error below 1e-15 wherever the
// result is a normal double.
ScaledPrefix GammaPrefixParts(double a, DoubleDouble x) {
  if (a < kStirlingShape) return {1, (LogDoubleDouble(x) * a - x) - LogGammaDoubleDouble(a)};
  const DoubleDouble excess = (x - a) / a;  // x/a − 1
  return {std::sqrt(a / (2 * kPi)), LogRatioExcess(excess) * a - StirlingCorrection(a)};
}

double GammaPrefix(double a, double x) {
  if (x == 0 || std::isinf(x)) return 0;
  const ScaledPrefix parts = GammaPrefixParts(a, {x, 0});
  return parts.factor * Exp(parts.exponent);
}

namespace {

Tails GammaTails(double a, DoubleDouble x, const double* knownPrefix) {
  const double value = x.hi;
  if (std::isnan(a) || std::isnan(value)) return {value + a, value + a};
  if (value <= 0) return {0, 1};
  if (std::isinf(value)) return {1, 0};
  if (a == 0.5) {  // Q(½, x) = erfc(√x) = e^-x·erfcx(√x): chi-square with one degree of freedom
    const double root = std::sqrt(value);
    const double upper = Exp(-x) * Erfcx(root);
    return {upper < 0.5 ? 1 - upper : Erf(root), upper};
  }
  if (UsesFiniteSum(a, value)) {
    const double upper = FiniteSumUpperGamma(a, x);
    return {1 - upper, upper};
  }
  if (a >= kTemmeShape && value >= 0.7 * a && value <= 1.4 * a) {
    return GammaUniformAsymptotic(a, x);
  }
  double prefix = 0;
  if (knownPrefix != nullptr) {
    prefix = *knownPrefix;
  } else {
    const ScaledPrefix parts = GammaPrefixParts(a, x);
    prefix = parts.factor * Exp(parts.exponent);
  }
  if (value < a + 1) {
    const double lower = prefix * GammaSeries(a, value);
    if (lower > 0.5 && a < kTinyShape) return {lower, SmallShapeUpperGamma(a, value)};
    return {lower, 1 - lower};
  }
  const double upper = prefix * GammaContinuedFraction(a, value);
  return {1 - upper, upper};
}

// P(a, x) / (x^a e^-x / Γ(a)) = Σ x^n / (a (a + 1) … (a + n)), for x < a + 1 or x < 0.7a.
double GammaSeries(double a, double x) {
  double term = 1 / a;
  double sum = term;
  for (int n = 1; n <= kMaxTerms; ++n) {
    term *= x / (a + n);
    sum += term;
    if (term <= sum * kSeriesTolerance) break;
  }
  return sum;
}

// Whole and half-whole shapes from 1 to 40 (the chi-square of up to 80 degrees of freedom),
// from x = a (where Q <= 0.6, so P = 1 − Q keeps its digits) to where e^-x underflows. (a = ½ is
// erfc's alone.)
constexpr double kLargestFiniteSum = 40;

bool UsesFiniteSum(double a, double x) {
  return a <= kLargestFiniteSum && x >= a && x < 700 && 2 * a == std::floor(2 * a);
}

// Q(n, x) = e^-x Σ x^k/k! over k < n, and Q(n + ½, x) = e^-x (erfcx(√x) + 2√(x/π)·Σ x^k/((3/2)(5/2)
// … (k + ½)) over k < n): at most 40 positive terms, so the error stays within a few units in
// the last place.
double FiniteSumUpperGamma(double a, DoubleDouble x) {
  const bool whole = a == std::floor(a);
  const double first = whole ? 1 : 1.5;  // the first factor of the denominators
  double term = 1;
  double sum = 1;
  for (double k = first; k < a; k += 1) {
    term *= x.hi / k;
    sum += term;
  }
  if (whole) return Exp(-x) * sum;
  constexpr double kTwoOverSqrtPi = 1.12837916709551257389615890312154517;
  const double root = std::sqrt(x.hi);
  return Exp(-x) * (Erfcx(root) + kTwoOverSqrtPi * root * sum);
}

// Q(a, x) for a < 0.1 and x < a + 1, where P is near 1, as DiDonato and Morris form it:
// Q = u + (1 − u)·a·S with u = 1 − x^a/Γ(1 + a) and S = Σ (−1)^(n+1) x^n/(n!·(a + n)), so that
// nothing cancels against 1. At most 40 terms; below 30 for x < 1.1.
double SmallShapeUpperGamma(double a, double x) {
  const double u = -Expm1(a * Log(x) - LogGammaOnePlus(a));
  double sum = 0;
  double power = 1;  // (−x)^n / n!
  for (int n = 1; n <= 40; ++n) {
    power *= -x / n;
    const double term = power / (a + n);
    sum -= term;
    if (std::fabs(term) <= kEpsilon * std::fabs(sum)) break;
  }
  return u + (1 - u) * a * sum;
}

// Q(a, x) / (x^a e^-x / Γ(a)) = 1/(x + 1 − a − 1·(1 − a)/(x + 3 − a − …)) by the modified Lentz
// method, for x >= a + 1.
double GammaContinuedFraction(double a, double x) {
  double b = x + 1 - a;
  double c = 1 / kTiny;
  double d = 1 / b;
  double h = d;
  for (int i = 1; i <= kMaxTerms; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1) <= kSeriesTolerance) break;
  }
  return h;
}

// Rows c_k of Temme's expansion, each a power series in η: kTemmeRows.
#include "statistics/temme_coefficients.inc"

// Q(a, x) = ½ erfc(η √(a/2)) + e^(−aη²/2) / √(2πa) · Σ c_k(η) / a^k, with ½η² = λ − 1 − ln λ and
// λ = x/a; the larger tail is 1 minus the smaller. For a >= 20 and 0.7 <= λ <= 1.4. Both parts
// share the factor e^(−aη²/2), taken once from the double-double exponent, so erfc appears as
// erfcx and no rounding of η√(a/2) is magnified.
Tails GammaUniformAsymptotic(double a, DoubleDouble x) {
  const DoubleDouble logTerm = LogRatioExcess((x - a) / a);  // −½η²
  const double eta = std::copysign(std::sqrt(-2 * logTerm.hi), x.hi - a);
  double sum = 0;
  double scale = 1;
  // From k = 1 on |c_k(η)| < 0.05 for |η| <= 0.4: rows scaled beneath 1e-17 change the sum,
  // about ⅓, by less than 1e-18.
  for (const std::span<const double> row : kTemmeRows) {
    if (scale < 1e-17) break;
    double c = 0;
    for (auto d = row.rbegin(); d != row.rend(); ++d) c = c * eta + *d;
    sum += c * scale;
    scale /= a;
  }
  const double common = Exp(logTerm * a);
  const double remainder = sum / std::sqrt(2 * kPi * a);
  const double root = std::fabs(eta) * std::sqrt(a / 2);
  if (eta >= 0) {
    const double upper = common * (Erfcx(root) / 2 + remainder);
    return {1 - upper, upper};
  }
  const double lower = common * (Erfcx(root) / 2 - remainder);
  return {lower, 1 - lower};
}

}  // namespace
}  // namespace kavel
