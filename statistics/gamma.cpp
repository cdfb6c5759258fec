// The regularized incomplete gamma function P(a, x), Q(a, x) and its prefix x^a e^-x / Γ(a).
// Works in Wide; the comments state method, accuracy (relative, against the exact function)
// and domain.
#include <array>
#include <cmath>
#include <span>

#include "statistics/kernel_support.h"
#include "statistics/kernels.h"

namespace kavel {
namespace {

// Shapes from which the uniform asymptotic expansion replaces the slowly converging fraction.
constexpr Wide kTemmeShape = 20;

Tails GammaTails(Wide a, Wide x, const Wide* knownPrefix);
Wide GammaSeries(Wide a, Wide x);
Wide GammaContinuedFraction(Wide a, Wide x);
Wide SmallShapeUpperGamma(Wide a, Wide x);
Wide LogGammaOnePlus(Wide a);
Tails GammaUniformAsymptotic(Wide a, Wide x);

}  // namespace

// Series for x < a + 1, Legendre's continued fraction above, Temme's uniform expansion for
// a >= 20 and 0.7a <= x <= 1.4a, erf for a = ½; for a < 0.1, Q on its own where P is near 1.
// Relative error below 5e-17 for any a > 0 and x >= 0.
Tails RegularizedGamma(Wide a, Wide x) { return GammaTails(a, x, nullptr); }

Tails RegularizedGamma(Wide a, Wide x, Wide prefix) { return GammaTails(a, x, &prefix); }

// Directly for small a; for a >= 10 by Stirling's series with ln(x/a) − (x/a − 1) formed
// without cancellation. Relative error below 1e-17 wherever the result is a normal double.
Wide GammaPrefix(Wide a, Wide x) {
  if (x == 0 || std::isinf(x)) return 0;
  if (a < kStirlingShape) {
    if (IsHalfWhole(a)) return PowerOfHalfWhole(x, a) * std::exp(-x) / GammaOfHalfWhole(a);
    return std::exp(a * std::log(x) - x - std::lgamma(a));
  }
  const Wide exponent = a * LogRatioExcess(x / a, (x - a) / a) - StirlingCorrection(a);
  return std::sqrt(a / (2 * kPi)) * std::exp(exponent);
}

namespace {

Tails GammaTails(Wide a, Wide x, const Wide* knownPrefix) {
  if (std::isnan(a) || std::isnan(x)) return {x + a, x + a};
  if (x <= 0) return {0, 1};
  if (std::isinf(x)) return {1, 0};
  if (a == 0.5L) {  // P(½, x) = erf(√x): chi-square with one degree of freedom, t with huge ones
    const Wide root = std::sqrt(x);
    const Wide upper = std::erfc(root);
    return {upper < 0.5L ? 1 - upper : std::erf(root), upper};
  }
  if (a >= kTemmeShape && x >= 0.7L * a && x <= 1.4L * a) return GammaUniformAsymptotic(a, x);
  const Wide prefix = knownPrefix != nullptr ? *knownPrefix : GammaPrefix(a, x);
  if (x < a + 1) {
    const Wide lower = prefix * GammaSeries(a, x);
    if (lower > 0.5L && a < kTinyShape) return {lower, SmallShapeUpperGamma(a, x)};
    return {lower, 1 - lower};
  }
  const Wide upper = prefix * GammaContinuedFraction(a, x);
  return {1 - upper, upper};
}

// P(a, x) / (x^a e^-x / Γ(a)) = Σ x^n / (a (a + 1) … (a + n)), for x < a + 1 or x < 0.7a.
Wide GammaSeries(Wide a, Wide x) {
  Wide term = 1 / a;
  Wide sum = term;
  for (int n = 1; n <= kMaxTerms; ++n) {
    term *= x / (a + n);
    sum += term;
    if (term <= sum * kSeriesTolerance) break;
  }
  return sum;
}

// Q(a, x) for a < 0.1 and x < a + 1, where P is near 1, as DiDonato and Morris form it:
// Q = u + (1 − u)·a·S with u = 1 − x^a/Γ(1 + a) and S = Σ (−1)^(n+1) x^n/(n!·(a + n)), so that
// nothing cancels against 1. At most 40 terms; below 30 for x < 1.1.
Wide SmallShapeUpperGamma(Wide a, Wide x) {
  const Wide u = -std::expm1(a * std::log(x) - LogGammaOnePlus(a));
  Wide sum = 0;
  Wide power = 1;  // (−x)^n / n!
  for (int n = 1; n <= 40; ++n) {
    power *= -x / n;
    const Wide term = power / (a + n);
    sum -= term;
    if (std::fabs(term) <= kEpsilon * std::fabs(sum)) break;
  }
  return u + (1 - u) * a * sum;
}

// ln Γ(1 + a) for |a| <= 0.1 by its Taylor series −γa + Σ (−1)^k ζ(k)/k · a^k, to k = 20.
// Relative error below 1e-19.
Wide LogGammaOnePlus(Wide a) {
  constexpr Wide kEulerGamma = 0.577215664901532860606512090082402431L;
  // (−1)^k ζ(k)/k for k = 20 down to 2.
  static constexpr std::array<Wide, 19> kCoefficients = {
      0.0500000476981016936398057L,  -0.0526316793796166607336277L, 0.0555557676274036111022142L,
      -0.0588239786586845823389573L, 0.0625009551412130407419833L,  -0.0666687058824204680329034L,
      0.0714329462953613360592328L,  -0.0769325164113521914728271L, 0.0833538405461090040248865L,
      -0.0909540171458290422326093L, 0.100099457512781808533715L,   -0.111334265869564690490873L,
      0.125509669524743042422336L,   -0.144049896768846118119971L,  0.16955717699740818995242L,
      -0.207385551028673985266273L,  0.270580808427784547879001L,   -0.400685634386531428466579L,
      0.822467033424113218236208L};
  Wide sum = 0;
  for (const Wide c : kCoefficients) sum = sum * a + c;
  return a * (sum * a - kEulerGamma);
}

// Q(a, x) / (x^a e^-x / Γ(a)) = 1/(x + 1 − a − 1·(1 − a)/(x + 3 − a − …)) by the modified Lentz
// method, for x >= a + 1.
Wide GammaContinuedFraction(Wide a, Wide x) {
  Wide b = x + 1 - a;
  Wide c = 1 / kTiny;
  Wide d = 1 / b;
  Wide h = d;
  for (int i = 1; i <= kMaxTerms; ++i) {
    const Wide an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const Wide delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1) <= kSeriesTolerance) break;
  }
  return h;
}

// Rows c_k of Temme's expansion, each a power series in η: kTemmeRows.
#include "statistics/temme_coefficients.inc"

// Q(a, x) = ½ erfc(η √(a/2)) + e^(−aη²/2) / √(2πa) · Σ c_k(η) / a^k, with ½η² = λ − 1 − ln λ and
// λ = x/a; the larger tail is 1 minus the smaller. For a >= 20 and 0.7 <= λ <= 1.4.
Tails GammaUniformAsymptotic(Wide a, Wide x) {
  const Wide excess = (x - a) / a;
  const Wide logTerm = LogRatioExcess(x / a, excess);  // −½η²
  const Wide eta = std::copysign(std::sqrt(-2 * logTerm), excess);
  Wide sum = 0;
  Wide scale = 1;
  for (const std::span<const Wide> row : kTemmeRows) {
    Wide c = 0;
    for (auto d = row.rbegin(); d != row.rend(); ++d) c = c * eta + *d;
    sum += c * scale;
    scale /= a;
  }
  const Wide remainder = std::exp(a * logTerm) / std::sqrt(2 * kPi * a) * sum;
  const Wide root = eta * std::sqrt(a / 2);
  if (eta >= 0) {
    const Wide upper = std::erfc(root) / 2 + remainder;
    return {1 - upper, upper};
  }
  const Wide lower = std::erfc(-root) / 2 - remainder;
  return {lower, 1 - lower};
}

}  // namespace
}  // namespace kavel
