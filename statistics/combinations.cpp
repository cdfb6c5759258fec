#include "statistics/combinations.h"

#include <algorithm>
#include <cmath>

namespace kavel {
namespace {

constexpr double kFactorialLimit = 172;

// The quotients below are formed by running products when the factorials overflow. Every
// factor but a final 1 is at least 2, so a product that does not end by its count overflows,
// and stops, within about 1100 factors.

// n! / (k! · m!) for whole k, m with n − 1 ≤ k + m ≤ n.
double RunningCombinations(double n, double k, double m) {
  const double low = std::min(k, m);
  const double high = std::max(k, m);
  double result = 1;
  // After step j the result is the whole number (high + j)! / (high! · j!).
  for (double j = 1; j <= low && std::isfinite(result); ++j) {
    result = result * (high + j) / j;
  }
  return high + low < n ? result * n : result;
}

// n! / m! for whole m ≤ n.
double RunningPermutations(double n, double m) {
  const double factors = n - m;
  double result = 1;
  for (double j = 0; j < factors && std::isfinite(result); ++j) result *= n - j;
  return result;
}

// An overflowing quotient is formed again only where it has a true value.
bool FiniteCounts(double number, double chosen) {
  return ValidCounts(number, chosen) && std::isfinite(number);
}

}  // namespace

double ClampedFactorial(double x) {
  if (x < 0) return 0;
  const double limit = std::min(x, kFactorialLimit);
  double product = 1;
  for (double k = 2; k <= limit; ++k) product *= k;
  return product;
}

bool ValidCounts(double number, double chosen) {
  return chosen >= 0 && number >= 0 && number >= chosen;
}

double Permutations(double n, double k) {
  const double quotient = ClampedFactorial(n) / ClampedFactorial(n - k);
  if (std::isfinite(quotient) || !FiniteCounts(n, k)) return quotient;
  return RunningPermutations(std::floor(n), std::floor(n - k));
}

double Combinations(double n, double k) {
  const double a = 1 / ClampedFactorial(k);
  const double b = a / ClampedFactorial(n - k);
  const double quotient = b * ClampedFactorial(n);
  if (std::isfinite(quotient) || !FiniteCounts(n, k)) return quotient;
  return RunningCombinations(std::floor(n), std::floor(k), std::floor(n - k));
}

}  // namespace kavel
