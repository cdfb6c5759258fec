// Special functions and the forward distributions built on them. Each kernel works in Wide and
// rounds once at the end; its comment states the method, the accuracy (relative, against the
// exact function of the double arguments) and the domain.
#include "statistics/kernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "functions/math.h"

namespace kavel {
namespace {

constexpr Wide kPi = std::numbers::pi_v<Wide>;
constexpr Wide kSqrtHalf = 0.707106781186547524400844362104849039L;
constexpr Wide kSqrtPi = 1.77245385090551602729816748334114518L;
constexpr Wide kLnSqrtTwoPi = 0.918938533204672741780329736405617639L;
constexpr Wide kEpsilon = std::numeric_limits<Wide>::epsilon();
// Where a series or continued fraction stops: its next term, relative to the sum, below a tenth
// of the double rounding the result still goes through. Sums that end in an exponent, where a
// large factor would magnify the error, run to kEpsilon instead.
constexpr Wide kSeriesTolerance = 1e-17L;
// Lentz's substitute for a vanishing denominator.
constexpr Wide kTiny = std::numeric_limits<Wide>::min() / kEpsilon;
// Bound on the terms of every series and continued fraction below. Each converges within a few
// hundred terms on the domain where it is used; at the bound the partial result is returned.
constexpr int kMaxTerms = 2000;

// Shapes from which Stirling's series gives ln Γ to full precision.
constexpr Wide kStirlingShape = 10;
// Shapes from which the uniform asymptotic expansions replace the slowly converging fractions.
constexpr Wide kTemmeShape = 20;
constexpr Wide kBetaAsymptoticShape = 100;
// Shapes below which a tail near 1 is not taken for its complement's sake: the small tail is
// formed on its own, since 1 minus the other would lose digits.
constexpr Wide kTinyShape = 0.1L;

bool IsWhole(double x) { return x == std::floor(x); }

Wide StirlingCorrection(Wide a);
Wide LogInverseBeta(Wide a, Wide b);
bool IsHalfWhole(Wide z);
Wide GammaOfHalfWhole(Wide z);
Wide LogRatioExcess(Wide ratio, Wide excess);
Wide Deviance(Wide x, Wide mean);
Tails GammaTails(Wide a, Wide x, const Wide* knownPrefix);
Tails BetaTails(Wide a, Wide b, Wide x, Wide y, const Wide* knownPrefix);
Wide GammaSeries(Wide a, Wide x);
Wide GammaContinuedFraction(Wide a, Wide x);
Wide SmallShapeUpperGamma(Wide a, Wide x);
Wide LogGammaOnePlus(Wide a);
Tails GammaUniformAsymptotic(Wide a, Wide x);
Wide BetaContinuedFraction(Wide a, Wide b, Wide x, Wide y, Wide lambda);
bool UsesGammaExpansion(Wide large, Wide small, Wide distance);
Wide BetaGammaExpansion(Wide a, Wide b, Wide x, Wide y);
bool UsesPowerSeries(Wide a, Wide small, Wide x);
Wide BetaPowerSeries(Wide a, Wide b, Wide x, Wide y);
Wide BetaUniformAsymptotic(Wide a, Wide b, Wide lambda);
// 1/(1 + r) and r/(1 + r) without overflow, for r in [0, ∞].
Tails SplitRatio(Wide r);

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
    if (IsHalfWhole(a)) return std::exp(a * std::log(x) - x) / GammaOfHalfWhole(a);
    return std::exp(a * std::log(x) - x - std::lgamma(a));
  }
  const Wide exponent = a * LogRatioExcess(x / a, (x - a) / a) - StirlingCorrection(a);
  return std::sqrt(a / (2 * kPi)) * std::exp(exponent);
}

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
  const Wide logX = x <= 0.5L ? std::log(x) : std::log1p(-y);
  const Wide logY = y <= 0.5L ? std::log(y) : std::log1p(-x);
  const bool largeA = a >= kStirlingShape;
  const bool largeB = b >= kStirlingShape;
  if (!largeA && !largeB) {
    if (IsHalfWhole(a) && IsHalfWhole(b)) {
      return std::exp(a * logX + b * logY) * GammaOfHalfWhole(a + b) /
             (GammaOfHalfWhole(a) * GammaOfHalfWhole(b));
    }
    return std::exp(a * logX + b * logY + LogInverseBeta(a, b));
  }
  const Wide sum = a + b;
  if (largeA && largeB) {
    // x/(a/sum) − 1 = (x·b − y·a)/a, and likewise for y.
    const Wide exponent = a * LogRatioExcess(x * sum / a, (x * b - y * a) / a) +
                          b * LogRatioExcess(y * sum / b, (y * a - x * b) / b) +
                          StirlingCorrection(sum) - StirlingCorrection(a) - StirlingCorrection(b);
    return std::sqrt(a * b / (2 * kPi * sum)) * std::exp(exponent);
  }
  // One large shape L and one small l: ln Γ(L + l)/Γ(L) by Stirling, ln Γ(l) directly.
  const Wide large = largeA ? a : b;
  const Wide small = largeA ? b : a;
  const Wide exponent = a * logX + b * logY - std::lgamma(small) +
                        (large - 0.5L) * std::log1p(small / large) + small * (std::log(sum) - 1) +
                        StirlingCorrection(sum) - StirlingCorrection(large);
  return std::exp(exponent);
}

// erfc in extended precision. Relative error below 1e-18 for every z.
Tails StandardNormal(Wide z) {
  return {std::erfc(-z * kSqrtHalf) / 2, std::erfc(z * kSqrtHalf) / 2};
}

Wide StandardNormalDensity(Wide z) { return std::exp(-z * z / 2 - kLnSqrtTwoPi); }

// Loader's saddle-point form: Stirling corrections and deviances, no large cancelling logarithms.
// Relative error below 1e-17 for every n.
Wide BinomialTerm(Wide k, Wide n, Wide p, Wide q) {
  if (p == 0) return k == 0 ? 1 : 0;
  if (q == 0) return k == n ? 1 : 0;
  if (k == 0) return std::exp(n * (q <= 0.5L ? std::log(q) : std::log1p(-p)));
  if (k == n) return std::exp(n * (p <= 0.5L ? std::log(p) : std::log1p(-q)));
  const Wide exponent = StirlingCorrection(n) - StirlingCorrection(k) -
                        StirlingCorrection(n - k) - Deviance(k, n * p) - Deviance(n - k, n * q);
  return std::exp(exponent) / std::sqrt(2 * kPi * k * (1 - k / n));
}

// Loader's saddle-point form. Relative error below 1e-17 for every mean.
Wide PoissonTerm(Wide k, Wide mean) {
  if (k == 0) return std::exp(-mean);
  return std::exp(-StirlingCorrection(k) - Deviance(k, mean)) / std::sqrt(2 * kPi * k);
}

double NormalDistribution(double x, double mean, double deviation, bool cumulative) {
  const Wide z = (Wide{x} - mean) / deviation;
  return static_cast<double>(cumulative ? StandardNormal(z).lower
                                        : StandardNormalDensity(z) / deviation);
}

double LogNormalCumulative(double x, double mean, double deviation) {
  return static_cast<double>(StandardNormal((std::log(Wide{x}) - mean) / deviation).lower);
}

// lgamma in extended precision: exactly 0 at 1 and 2, and no overflow below 1e4928.
double LogGamma(double x) { return static_cast<double>(std::lgamma(Wide{x})); }

double ExponentialDistribution(double x, double lambda, bool cumulative) {
  const Wide exponent = -Wide{x} * lambda;
  return static_cast<double>(cumulative ? -std::expm1(exponent) : lambda * std::exp(exponent));
}

double WeibullDistribution(double x, double alpha, double beta, bool cumulative) {
  if (x == 0) return cumulative ? 0 : alpha == 1 ? 1 / beta : std::pow(0.0, alpha - 1);
  const Wide scaled = Wide{x} / beta;
  const Wide power = std::exp(alpha * std::log(scaled));  // (x/β)^α
  return static_cast<double>(cumulative ? -std::expm1(-power)
                                        : std::exp(-power) * alpha / beta * power / scaled);
}

double BetaCumulative(double x, double alpha, double beta, double lo, double hi) {
  if (lo == hi) return 0;
  const Wide width = Wide{hi} - lo;
  return static_cast<double>(
      RegularizedBeta(alpha, beta, (Wide{x} - lo) / width, (Wide{hi} - x) / width).lower);
}

double StudentTwoTail(double t, double nu) {
  const Tails split = SplitRatio(Wide{t} * t / nu);  // ν/(ν + t²), t²/(ν + t²)
  return static_cast<double>(RegularizedBeta(Wide{nu} / 2, 0.5L, split.lower, split.upper).lower);
}

double FUpperTail(double x, double d1, double d2) {
  d1 = std::floor(d1);
  d2 = std::floor(d2);
  const Tails split = SplitRatio(Wide{d1} * x / d2);  // d2/(d2 + d1·x), d1·x/(d2 + d1·x)
  return static_cast<double>(
      RegularizedBeta(Wide{d2} / 2, Wide{d1} / 2, split.lower, split.upper).lower);
}

double ChiSquareUpperTail(double x, double k) {
  return static_cast<double>(RegularizedGamma(Wide{k} / 2, Wide{x} / 2).upper);
}

double GammaDistribution(double x, double alpha, double beta, bool cumulative) {
  if (x < 0) return 0;
  if (cumulative) return static_cast<double>(RegularizedGamma(alpha, Wide{x} / beta).lower);
  if (x == 0) return alpha == 1 ? 1 / beta : std::pow(0.0, alpha - 1);
  return static_cast<double>(GammaPrefix(alpha, Wide{x} / beta) / x);
}

// With a count that is not whole, Combinations(n, i) for whole i is C(floor(n), i), so the
// cumulative sum is q^(n − floor(n)) times the binomial distribution of floor(n) trials.
double BinomialProbability(double k, double n, double p, bool cumulative) {
  const Wide q = 1 - Wide{p};
  if (!cumulative) {
    if (IsWhole(k) && IsWhole(n)) return static_cast<double>(BinomialTerm(k, n, p, q));
    return static_cast<double>(Combinations(n, k) * std::pow(Wide{p}, Wide{k}) *
                               std::pow(q, n - Wide{k}));
  }
  const double last = std::floor(k);
  const double trials = std::floor(n);
  if (last < 0) return 0;
  const Wide within = last >= trials ? 1 : RegularizedBeta(trials - last, last + 1, q, p).lower;
  return static_cast<double>(n == trials ? within : std::pow(q, Wide{n} - trials) * within);
}

double PoissonProbability(double k, double mean, bool cumulative) {
  const Wide last = std::floor(k);
  return static_cast<double>(cumulative ? RegularizedGamma(last + 1, mean).upper
                                        : PoissonTerm(last, mean));
}

double HypergeometricProbability(double s, double n, double m, double N) {
  if (!IsWhole(s) || !IsWhole(n) || !IsWhole(m) || !IsWhole(N)) {
    return Combinations(N - m, n - s) / Combinations(N, n) * Combinations(m, s);
  }
  if (N == 0) return 1;
  // The three binomial terms share p = n/N, so their powers of p and q cancel.
  const Wide p = Wide{n} / N;
  const Wide q = (Wide{N} - n) / N;
  return static_cast<double>(BinomialTerm(s, m, p, q) * BinomialTerm(n - s, N - m, p, q) /
                             BinomialTerm(n, N, p, q));
}

double NegativeBinomialProbability(double f, double r, double p) {
  const double failures = std::floor(f);
  const double successes = std::floor(r);
  if (failures < 0 || successes < 1) {
    return std::pow(1 - p, failures) * std::pow(p, successes) *
           Combinations(failures + successes - 1, successes - 1);
  }
  const Wide trials = Wide{failures} + successes;
  return static_cast<double>(successes / trials *
                             BinomialTerm(successes, trials, p, 1 - Wide{p}));
}

namespace {

Tails SplitRatio(Wide r) {
  if (r <= 1) return {1 / (1 + r), r / (1 + r)};
  const Wide inverse = 1 / r;
  return {inverse / (1 + inverse), 1 / (1 + inverse)};
}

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

// Rows c_k of Temme's expansion, each a power series in η (see
// tests/statistics/reference/temme_coefficients.py, which prints them).
constexpr Wide kTemme0[] = {
    -3.33333333333333333333e-1L, 8.33333333333333333333e-2L, -1.48148148148148148148e-2L,
    1.15740740740740740741e-3L, 3.52733686067019400353e-4L, -1.78755144032921810700e-4L,
    3.91926317852243778170e-5L, -2.18544851067999216147e-6L, -1.85406221071515996070e-6L,
    8.29671134095308600502e-7L, -1.76659527368260793044e-7L, 6.70785354340149858037e-9L,
    1.02618097842403080426e-8L, -4.38203601845335318655e-9L, 9.14769958223679023418e-10L,
    -2.55141939949462497669e-11L, -5.83077213255042506746e-11L, 2.43619480206674162437e-11L,
    -5.02766928011417558909e-12L, 1.10043920319561347708e-13L, 3.37176326240098537883e-13L,
};
constexpr Wide kTemme1[] = {
    -1.85185185185185185185e-3L, -3.47222222222222222222e-3L, 2.64550264550264550265e-3L,
    -9.90226337448559670782e-4L, 2.05761316872427983539e-4L, -4.01877572016460905350e-7L,
    -1.80985503344899778370e-5L, 7.64916091608111008464e-6L, -1.61209008945634460038e-6L,
    4.64712780280743434226e-9L, 1.37863344691572095931e-7L, -5.75254560351770496402e-8L,
    1.19516285997781473243e-8L, -1.75432417197476476238e-11L, -1.00915437106004126275e-9L,
    4.16279299184258263623e-10L, -8.56390702649298063807e-11L, 6.06721510160475861513e-14L,
    7.16249896481148539008e-12L, -2.93318664377143711741e-12L,
};
constexpr Wide kTemme2[] = {
    4.13359788359788359788e-3L, -2.68132716049382716049e-3L, 7.71604938271604938272e-4L,
    2.00938786008230452675e-6L, -1.07366532263651605215e-4L, 5.29234488291201254164e-5L,
    -1.27606351886187277134e-5L, 3.42357873409613807419e-8L, 1.37219573090629332056e-6L,
    -6.29899213838005502291e-7L, 1.42806142060642417916e-7L, -2.04770984219908660149e-10L,
    -1.40925299108675210533e-8L, 6.22897408492202203356e-9L, -1.36704883966171134993e-9L,
    9.42835615901467819548e-13L, 1.28722524000893180596e-10L, -5.56459561343633211465e-11L,
    1.19759355463669810036e-11L,
};
constexpr Wide kTemme3[] = {
    6.49434156378600823045e-4L, 2.29472093621399176955e-4L, -4.69189494395255712128e-4L,
    2.67720632062838852962e-4L, -7.56180167188397641072e-5L, -2.39650511386729665193e-7L,
    1.10826541153473023615e-5L, -5.67495282699159656750e-6L, 1.42309007324358839146e-6L,
    -2.78610802915281422406e-11L, -1.69584040919302772899e-7L, 8.09946490538808236335e-8L,
    -1.91111684859736540607e-8L, 2.39286204398081179686e-12L, 2.06201318154887984370e-9L,
    -9.46049666185513217375e-10L, 2.15410497757749078380e-10L,
};
constexpr Wide kTemme4[] = {
    -8.61888290916711698605e-4L, 7.84039221720066627474e-4L, -2.99072480303190179733e-4L,
    -1.46384525788434181781e-6L, 6.64149821546512218666e-5L, -3.96836504717943466443e-5L,
    1.13757269706784190981e-5L, 2.50749722623753280165e-10L, -1.69541495365583060147e-6L,
    8.90750753220530968883e-7L, -2.29293483400080487057e-7L, 2.95679413754404904697e-11L,
    2.88658297427087836297e-8L, -1.41897394378032193895e-8L, 3.44635804994648970660e-9L,
    -2.30245171745280671320e-13L, -3.94092330280464052751e-10L,
};
constexpr Wide kTemme5[] = {
    -3.36798553366358150309e-4L, -6.97281375836585777429e-5L, 2.77275324495939207873e-4L,
    -1.99325705161888477003e-4L, 6.79778047793720783882e-5L, 1.41906292064396701483e-7L,
    -1.35940481897686932785e-5L, 8.01847025633420153972e-6L, -2.29148117650809517038e-6L,
    -3.25247355129845395166e-10L, 3.46528464910852649559e-7L, -1.84471871911713432765e-7L,
    4.82409670378941807564e-8L, -1.79894667217435153026e-14L, -6.30619450001352343518e-9L,
    3.16241762877456793774e-9L,
};
constexpr Wide kTemme6[] = {
    5.31307936463992223166e-4L, -5.92166437353693882865e-4L, 2.70878209671804482771e-4L,
    7.90235323266032787212e-7L, -8.15396936756196875093e-5L, 5.61168275310624965004e-5L,
    -1.83291165828433755673e-5L, -3.07961345060330478256e-9L, 3.46515536880360908674e-6L,
    -2.02913273960586037270e-6L, 5.78879286314900370890e-7L, 2.33863067382665698934e-13L,
    -8.82860074633048352505e-8L, 4.74359588804081278032e-8L,
};
constexpr Wide kTemme7[] = {
    3.44367606892377671254e-4L, 5.17179090826059219337e-5L, -3.34931610811422363117e-4L,
    2.81269515476323702274e-4L, -1.09765822446847310235e-4L, -1.27410090954844853795e-7L,
    2.77444515115636441571e-5L, -1.82634888057113326614e-5L, 5.78769494973505239894e-6L,
    4.93875893393627039982e-10L, -1.05953670140260427338e-6L, 6.16671437611040747859e-7L,
    -1.75629733590604619379e-7L,
};
constexpr Wide kTemme8[] = {
    -6.52623918595309418922e-4L, 8.39498720672087279993e-4L, -4.38297098541721005061e-4L,
    -6.96909145842055197137e-7L, 1.66448466420675478374e-4L, -1.27835176797692185853e-4L,
    4.62995326369130429061e-5L, 4.55790986792270771163e-9L, -1.05952711258051954718e-5L,
    6.78334290486516662273e-6L, -2.10754766662588042470e-6L,
};
constexpr Wide kTemme9[] = {
    -5.96761290192746250124e-4L, -7.20489541602001055909e-5L, 6.78230883766732836162e-4L,
    -6.40147526026275845100e-4L, 2.77501076343287044992e-4L, 1.81970083804651510462e-7L,
    -8.47950711706850318240e-5L, 6.10519208250153101765e-5L, -2.10739201834048624083e-5L,
};
constexpr Wide kTemme10[] = {
    1.33244544948006563713e-3L, -1.91443849856547752650e-3L, 1.10893691345966373396e-3L,
    9.93240412264229896742e-7L, -5.08745012930931989848e-4L, 4.27350566653928843284e-4L,
    -1.68588537679107988034e-4L, -8.13018939227849979643e-9L, 4.52844023705621471351e-5L,
};
constexpr Wide kTemme11[] = {
    1.57972766073083495909e-3L, 1.62516262783915816899e-4L, -2.06334210355432762645e-3L,
    2.13896861856890981541e-3L, -1.01085593912630031708e-3L, -3.99127055299192009099e-7L,
    3.62350250847646911650e-4L, -2.81439014637121540682e-4L,
};
constexpr Wide kTemme12[] = {
    -4.07251211951401664727e-3L, 6.40336283380806979482e-3L, -4.04101610816766177474e-3L,
    -2.18373280286623298172e-6L, 2.17404418012546386291e-3L, -1.97004405184188915374e-3L,
};
constexpr Wide kTemme13[] = {
    -5.94757793839930028454e-3L, -5.40164767892604515180e-4L, 8.79104135507678981896e-3L,
    -9.85763155878561251612e-3L, 5.01346950310215379062e-3L,
};
constexpr Wide kTemme14[] = {
    1.74020277875227114662e-2L, -2.95278809456991205054e-2L, 2.00458755714027987993e-2L,
};
constexpr std::array<std::span<const Wide>, 15> kTemmeRows = {
    kTemme0, kTemme1, kTemme2,  kTemme3,  kTemme4,  kTemme5,  kTemme6, kTemme7,
    kTemme8, kTemme9, kTemme10, kTemme11, kTemme12, kTemme13, kTemme14};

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
