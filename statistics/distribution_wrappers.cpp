// The distributions as the evaluators call them: double arguments and result. Where an argument
// is a quotient or a product that a far tail would magnify, it goes to the kernel as a
// double-double.
#include <cmath>
#include <limits>

#include "statistics/combinations.h"
#include "statistics/kernels.h"

namespace kavel {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool IsWhole(double x) { return x == std::floor(x); }

// Where 1/(1 + r) falls below 2^-900: beyond it the beta kernels take the logarithm instead.
// Arguments above kFarArgument make r far larger without forming it (which would overflow).
constexpr double kFarRatio = 0x1p900;
constexpr double kFarArgument = 0x1p450;

// I_w(a, b) with w = 1/(1 + r) and 1 − w = r/(1 + r) for r in [0, ∞], both from the
// double-double r; for r beyond kFarRatio (infinity included) the far tail
// from ln w = −ln r − ln(1 + 1/r), where logRatio gives ln r to double-double precision.
template <class LogRatio>
double BetaOfRatio(double a, double b, DoubleDouble r, LogRatio logRatio) {
  if (!(r.hi <= kFarRatio)) {
    return std::isnan(r.hi) ? r.hi : BetaFarLowerTail(a, b, -logRatio());
  }
  const DoubleDouble y = r / (r + 1);
  const DoubleDouble x = DoubleDouble{1, 0} / (r + 1);
  return RegularizedBeta(a, b, x, y).lower;
}

}  // namespace

double NormalDistribution(double x, double mean, double deviation, bool cumulative) {
  const DoubleDouble z = TwoSum(x, -mean) / deviation;
  return cumulative ? StandardNormal(z).lower : StandardNormalDensity(z) / deviation;
}

double LogNormalCumulative(double x, double mean, double deviation) {
  return StandardNormal((LogDoubleDouble(x) - mean) / deviation).lower;
}

double ExponentialDistribution(double x, double lambda, bool cumulative) {
  const DoubleDouble exponent = -TwoProduct(x, lambda);
  return cumulative ? -Expm1(exponent.hi) : lambda * Exp(exponent);
}

// (x/β)^α as a double-double from ln x − ln β: e^−(x/β)^α magnifies the rounding of the power.
double WeibullDistribution(double x, double alpha, double beta, bool cumulative) {
  if (x == 0) return cumulative ? 0 : alpha == 1 ? 1 / beta : Pow(0.0, alpha - 1);
  const DoubleDouble power = ExpDoubleDouble((LogDoubleDouble(x) - LogDoubleDouble(beta)) * alpha);
  if (cumulative) return -Expm1(-power.hi);
  // Beyond 800 the density power·e^-power lies beneath every double (and power may be infinite).
  return power.hi > 800 ? 0 : Exp(-power) * (alpha / x) * power.hi;
}

double BetaCumulative(double x, double alpha, double beta, double lo, double hi) {
  if (lo == hi) return 0;
  const DoubleDouble width = TwoSum(hi, -lo);
  return RegularizedBeta(alpha, beta, TwoSum(x, -lo) / width, TwoSum(hi, -x) / width).lower;
}

// ν/(ν + t²) = 1/(1 + r) with r = t²/ν.
double StudentTwoTail(double t, double nu) {
  const double magnitude = std::fabs(t);
  const DoubleDouble r = magnitude > kFarArgument ? DoubleDouble{kInfinity, 0}
                                                  : TwoProduct(magnitude, magnitude) / nu;
  return BetaOfRatio(nu / 2, 0.5, r, [&] {
    return LogDoubleDouble(magnitude) * 2 - LogDoubleDouble(nu);
  });
}

// d2/(d2 + d1·x) = 1/(1 + r) with r = d1·x/d2.
double FUpperTail(double x, double d1, double d2) {
  d1 = std::floor(d1);
  d2 = std::floor(d2);
  const DoubleDouble r =
      x > kFarArgument ? DoubleDouble{kInfinity, 0} : TwoProduct(d1, x) / d2;
  return BetaOfRatio(d2 / 2, d1 / 2, r, [&] {
    return (LogDoubleDouble(d1) + LogDoubleDouble(x)) - LogDoubleDouble(d2);
  });
}

double ChiSquareUpperTail(double x, double k) { return RegularizedGamma(k / 2, x / 2).upper; }

// The density as the prefix e^(α ln u − u − ln Γ(α)) over x, u = x/β, taken inside the exponent
// so that it does not underflow before the division.
double GammaDistribution(double x, double alpha, double beta, bool cumulative) {
  if (x < 0) return 0;
  const DoubleDouble scaled = Quotient(x, beta);
  if (cumulative) return RegularizedGamma(alpha, scaled).lower;
  if (x == 0) return alpha == 1 ? 1 / beta : Pow(0.0, alpha - 1);
  const ScaledPrefix prefix = GammaPrefixParts(alpha, scaled);
  return prefix.factor * Exp(prefix.exponent - LogDoubleDouble(x));
}

// With a count that is not whole, Combinations(n, i) for whole i is C(floor(n), i), so the
// cumulative sum is q^(n − floor(n)) times the binomial distribution of floor(n) trials.
double BinomialProbability(double k, double n, double p, bool cumulative) {
  const double q = 1 - p;
  if (!cumulative) {
    if (IsWhole(k) && IsWhole(n)) return BinomialTerm(k, n, p, q);
    if (p == 0 || q == 0) return Combinations(n, k) * Pow(p, k) * Pow(q, n - k);
    // p^k q^(n−k) as one exponential, rounded once, with the binary exponent of the count taken
    // into it: the power alone may lie among the subnormals where the product does not.
    int binaryExponent = 0;
    const double count = std::frexp(Combinations(n, k), &binaryExponent);
    if (!std::isfinite(count)) return count;
    constexpr DoubleDouble kLn2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
    return count * Exp(LogDoubleDouble(p) * k + LogDoubleDouble(TwoSum(1, -p)) * (n - k) +
                       kLn2 * binaryExponent);
  }
  const double last = std::floor(k);
  const double trials = std::floor(n);
  if (last < 0) return 0;
  const double within = last >= trials ? 1 : RegularizedBeta(trials - last, last + 1, q, p).lower;
  return n == trials ? within : Pow(q, n - trials) * within;
}

double PoissonProbability(double k, double mean, bool cumulative) {
  const double last = std::floor(k);
  return cumulative ? RegularizedGamma(last + 1, mean).upper : PoissonTerm(last, mean);
}

double HypergeometricProbability(double s, double n, double m, double N) {
  if (!IsWhole(s) || !IsWhole(n) || !IsWhole(m) || !IsWhole(N)) {
    return Combinations(N - m, n - s) / Combinations(N, n) * Combinations(m, s);
  }
  if (N == 0) return 1;
  // The three binomial terms share p = n/N, so their powers of p and q cancel.
  const double p = n / N;
  const double q = (N - n) / N;
  return BinomialTerm(s, m, p, q) * BinomialTerm(n - s, N - m, p, q) / BinomialTerm(n, N, p, q);
}

double NegativeBinomialProbability(double f, double r, double p) {
  const double failures = std::floor(f);
  const double successes = std::floor(r);
  if (failures < 0 || successes < 1) {
    return Pow(1 - p, failures) * Pow(p, successes) *
           Combinations(failures + successes - 1, successes - 1);
  }
  const double trials = failures + successes;
  return successes / trials * BinomialTerm(successes, trials, p, 1 - p);
}

}  // namespace kavel
