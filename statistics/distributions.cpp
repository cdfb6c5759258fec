// The probability distributions: Betadist, Binomdist, Chidist, Expondist, Fdist, Fisher,
// Fisherinv, Gammadist, Gammaln, Hypgeomdist, Lognormdist, Negbinomdist, Normdist, Normsdist,
// Poisson, Standardize, Tdist and Weibull. Prob, which takes ranges, is statistics/series.cpp.
#include <cmath>
#include <span>

#include "engine/evaluator_shapes.h"
#include "engine/stack_ops.h"
#include "engine/value_cell.h"
#include "statistics/families.h"
#include "statistics/kernels.h"

namespace kavel {
namespace {

// Each evaluator pops its arguments (last first), lets an argument error be the result, refuses
// values outside the domain with ErrNum, and pushes the number. Checks written "requires c" fail
// for NaN; the few written as rejections let NaN through.

void Betadist() {
  const double hi = PopOptionalNumber(4, 1);
  const double lo = PopOptionalNumber(3, 0);
  const double beta = PopNumber();
  const double alpha = PopNumber();
  const double x = PopNumber();
  if (!CheckPendingError()) return;
  if (!(alpha > 0 && beta > 0 && x >= lo && x <= hi)) return PushError(ErrNum);
  PushNumber(BetaCumulative(x, alpha, beta, lo, hi));
}

void Binomdist() {
  const double cumulative = PopNumber();
  const double p = PopNumber();
  const double trials = PopNumber();
  const double successes = PopNumber();
  if (!CheckPendingError()) return;
  if (!(successes >= 0 && successes <= trials && p >= 0 && p <= 1)) return PushError(ErrNum);
  PushNumber(BinomialProbability(successes, trials, p, cumulative != 0));
}

void Chidist() {
  const double degrees = PopNumber();
  const double x = PopNumber();
  if (!CheckPendingError()) return;
  if (!(x >= 0 && AcceptsDegrees(degrees))) return PushError(ErrNum);
  PushNumber(ChiSquareUpperTail(x, std::floor(degrees)));
}

void Expondist() {
  const double cumulative = PopNumber();
  const double lambda = PopNumber();
  const double x = PopNumber();
  if (!CheckPendingError()) return;
  if (!(x >= 0 && lambda > 0)) return PushError(ErrNum);
  PushNumber(ExponentialDistribution(x, lambda, cumulative != 0));
}

void Fdist() {
  const double d2 = PopNumber();
  const double d1 = PopNumber();
  const double x = PopNumber();
  if (!CheckPendingError()) return;
  if (!(x >= 0 && AcceptsDegrees(d1) && AcceptsDegrees(d2))) {
    return PushError(ErrNum);
  }
  PushNumber(FUpperTail(x, d1, d2));
}

// ½ ln((1 + x)/(1 − x)) and its inverse are atanh and tanh, which keep their digits near 0 and
// give ±1 for large arguments.
void Fisher() {
  EvaluateOneNumber([](double x) { return Atanh(x); });
}

void Fisherinv() {
  EvaluateOneNumber([](double x) { return Tanh(x); });
}

void Gammadist() {
  const double cumulative = PopNumber();
  const double beta = PopNumber();
  const double alpha = PopNumber();
  const double x = PopNumber();
  if (!CheckPendingError()) return;
  if (!(x >= 0 && alpha > 0 && beta > 0)) return PushError(ErrNum);
  PushNumber(GammaDistribution(x, alpha, beta, cumulative != 0));
}

void Gammaln() {
  EvaluateOneNumber([](double x) {
    if (x <= 0) return NumberResult::Error(ErrNum);
    return NumberResult(LogGamma(x));
  });
}

void Hypgeomdist() {
  const double population = PopNumber();
  const double populationSuccesses = PopNumber();
  const double size = PopNumber();
  const double successes = PopNumber();
  if (!CheckPendingError()) return;
  const double most = size < populationSuccesses ? size : populationSuccesses;
  const double least = 0 > size - population + populationSuccesses
                           ? 0
                           : size - population + populationSuccesses;
  if (!(successes >= 0 && successes <= most && successes >= least && size >= 0 &&
        size <= population && populationSuccesses >= 0 && populationSuccesses <= population &&
        population >= 0)) {
    return PushError(ErrNum);
  }
  PushNumber(HypergeometricProbability(successes, size, populationSuccesses, population));
}

void Lognormdist() {
  const double deviation = PopNumber();
  const double mean = PopNumber();
  const double x = PopNumber();
  if (!CheckPendingError()) return;
  if (!(x > 0 && deviation > 0)) return PushError(ErrNum);
  PushNumber(LogNormalCumulative(x, mean, deviation));
}

// The first argument counts the failures, the second the successes.
void Negbinomdist() {
  const double p = PopNumber();
  const double successes = PopNumber();
  const double failures = PopNumber();
  if (!CheckPendingError()) return;
  if (!(p >= 0 && p <= 1 && failures + successes - 1 > 0)) return PushError(ErrNum);
  PushNumber(NegativeBinomialProbability(failures, successes, p));
}

// The flag is truncated toward zero, so any value strictly between −1 and 1 gives the density.
void Normdist() {
  const double cumulative = PopNumber();
  const double deviation = PopNumber();
  const double mean = PopNumber();
  const double x = PopNumber();
  if (!CheckPendingError()) return;
  if (deviation <= 0) return PushError(ErrNum);
  PushNumber(NormalDistribution(x, mean, deviation, std::trunc(cumulative) != 0));
}

void Normsdist() {
  EvaluateOneNumber([](double z) { return StandardNormal({z, 0}).lower; });
}

// x = 0 is refused, as x > 0 is required.
void Poisson() {
  const double cumulative = PopNumber();
  const double mean = PopNumber();
  const double x = PopNumber();
  if (!CheckPendingError()) return;
  if (!(x > 0 && mean > 0)) return PushError(ErrNum);
  PushNumber(PoissonProbability(x, mean, cumulative != 0));
}

void Standardize() {
  const double deviation = PopNumber();
  const double mean = PopNumber();
  const double x = PopNumber();
  if (!CheckPendingError()) return;
  if (deviation <= 0) return PushError(ErrNum);
  PushNumber((TwoSum(x, -mean) / deviation).Value());
}

// Only the degrees are checked before the type; any type other than exactly 1 or 2 is refused.
void Tdist() {
  const double type = PopNumber();
  const double degrees = PopNumber();
  const double t = PopNumber();
  if (!CheckPendingError()) return;
  if (degrees < 1 || (type != 1 && type != 2)) return PushError(ErrNum);
  const double twoTail = StudentTwoTail(t, std::floor(degrees));
  PushNumber(type == 1 ? twoTail / 2 : twoTail);
}

void Weibull() {
  const double cumulative = PopNumber();
  const double beta = PopNumber();
  const double alpha = PopNumber();
  const double x = PopNumber();
  if (!CheckPendingError()) return;
  if (!(x >= 0 && beta > 0 && alpha > 0)) return PushError(ErrNum);
  PushNumber(WeibullDistribution(x, alpha, beta, cumulative != 0));
}

constexpr EvaluatorBinding kDistributionEvaluators[] = {
    {u"Betadist", &Betadist},       {u"Binomdist", &Binomdist},
    {u"Chidist", &Chidist},         {u"Expondist", &Expondist},
    {u"Fdist", &Fdist},             {u"Fisher", &Fisher},
    {u"Fisherinv", &Fisherinv},     {u"Gammadist", &Gammadist},
    {u"Gammaln", &Gammaln},         {u"Hypgeomdist", &Hypgeomdist},
    {u"Lognormdist", &Lognormdist}, {u"Negbinomdist", &Negbinomdist},
    {u"Normdist", &Normdist},       {u"Normsdist", &Normsdist},
    {u"Poisson", &Poisson},         {u"Standardize", &Standardize},
    {u"Tdist", &Tdist},             {u"Weibull", &Weibull},
};

}  // namespace

std::span<const EvaluatorBinding> DistributionEvaluators() { return kDistributionEvaluators; }

}  // namespace kavel
