// The distributions as the evaluators call them: double arguments and result, each computed
// through the Wide kernels and rounded once.
#include <cmath>

#include "statistics/combinations.h"
#include "statistics/kernels.h"

namespace kavel {
namespace {

bool IsWhole(double x) { return x == std::floor(x); }

// 1/(1 + r) and r/(1 + r) without overflow, for r in [0, ∞].
Tails SplitRatio(Wide r);

}  // namespace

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

}  // namespace
}  // namespace kavel
