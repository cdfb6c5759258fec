// The inverses as the evaluators call them: double arguments and result, each the exact inverse
// of its forward distribution.
#include <algorithm>
#include <cmath>

#include "statistics/kernels.h"

namespace kavel {

double BetaInverse(double p, double alpha, double beta, double lo, double hi) {
  const BetaPoint root = InverseRegularizedBeta(alpha, beta, p, 1 - p);
  const double width = hi - lo;
  return root.x <= 0.5 ? lo + width * root.x : hi - width * root.y;
}

double ChiSquareInverse(double p, double k) {
  return 2 * InverseRegularizedGamma(k / 2, 1 - p, p);
}

double FInverse(double p, double d1, double d2) {
  // FUpperTail(x) = I_w(d2/2, d1/2) with w = d2/(d2 + d1·x)
  const BetaPoint root = InverseRegularizedBeta(d2 / 2, d1 / 2, p, 1 - p);
  return d2 * root.y / (d1 * root.x);
}

double GammaInverse(double p, double alpha, double beta) {
  return beta * InverseRegularizedGamma(alpha, p, 1 - p);
}

double StudentTwoTailInverse(double p, double nu) {
  return InverseStudentTwoTail(nu, p);
}

// The cumulative probability grows with k, so a search that brackets the answer around the
// skewed normal approximation and then bisects finds the k the step-by-step search from 0 finds, in a
// few steps whatever the number of trials (at most about 2100). Its last steps go to a neighbour
// of a count already worked out, whose cumulative probability is that count's plus or minus one
// term: a term costs a third of a cumulative sum, and decides wherever the sum it gives lies
// clear of alfa by far more than any rounding; elsewhere the neighbour's own sum decides.
double CriticalBinomial(double trials, double p, double alfa) {
  const bool wholeTrials = trials == std::floor(trials);
  double knownCount = -2;  // the last count whose cumulative probability was worked out
  double knownSum = 0;
  const auto reaches = [&](double k) {
    if (wholeTrials && std::fabs(k - knownCount) == 1) {
      const double term = BinomialProbability(std::max(k, knownCount), trials, p, false);
      const double sum = k > knownCount ? knownSum + term : knownSum - term;
      if (std::fabs(sum - alfa) > 1e-13 * (knownSum + term)) return sum >= alfa;
    }
    knownCount = k;
    knownSum = BinomialProbability(k, trials, p, true);
    return knownSum >= alfa;
  };
  const double none = std::floor(trials) + 1;  // the answer when no count reaches alfa
  const double mean = std::floor(trials) * p;
  const double spread = std::sqrt(mean * (1 - p));
  const double z = NormalQuantileStart(alfa);  // ±∞ at 0 and 1
  // The normal approximation with Cornish and Fisher's skewness term: within a count or two of
  // the answer even far out in the tails, where the plain one is off by many.
  const double skewed = mean + z * spread + (1 - 2 * p) * (z * z - 1) / 6;
  const double guess = std::clamp(std::floor(skewed), 0.0, none - 1);
  double below = -1;        // does not reach alfa (−1: before the first count)
  double atOrAbove = none;  // reaches it, or is `none`
  double k = guess;
  for (double step = 1; k > below && k < atOrAbove && step < 0x1p1000; step *= 2) {
    if (reaches(k)) {
      atOrAbove = k;
      k = std::max(k - step, below);
    } else {
      below = k;
      k = std::min(k + step, atOrAbove);
    }
  }
  for (int step = 0; step < 1100 && atOrAbove - below > 1; ++step) {
    const double middle = std::floor(below / 2 + atOrAbove / 2);
    if (middle <= below || middle >= atOrAbove) break;
    (reaches(middle) ? atOrAbove : below) = middle;
  }
  return atOrAbove;
}

}  // namespace kavel
