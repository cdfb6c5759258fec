#include "statistics/samples.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/evaluator_shapes.h"
#include "engine/stack_ops.h"

namespace kavel {
namespace {

bool NumericallyBefore(double a, double b) {
  return a < b || (!std::isnan(a) && std::isnan(b));
}

}  // namespace

std::vector<double> CollectNumbers() {
  std::vector<double> values;
  values.reserve(ArgCount());
  WalkList(ListCells::All, [&](double x, ValueType) { values.push_back(x); });
  if (values.empty() && PendingError() == 0) SetPendingError(ErrNum);
  return values;
}

double MedianOf(std::span<const double> values) {
  if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
  if (values.size() == 1) return values.front();
  std::vector<double> sorted(values.begin(), values.end());
  std::ranges::sort(sorted, NumericallyBefore);
  const std::size_t count = sorted.size();
  if (count % 2 == 1) return sorted[count / 2];
  return (sorted[count / 2 - 1] + sorted[count / 2]) * 0.5;
}

double StableVariance(std::span<const double> values, VarianceOf kind) {
  const std::size_t count = values.size();
  const std::size_t degrees = kind == VarianceOf::Sample ? count - 1 : count;
  if (count == 0 || degrees == 0) return std::numeric_limits<double>::quiet_NaN();
  // The mean is taken relative to the first value, so equal values have a mean of exactly
  // that value and no spread.
  const double shift = values.front();
  double shiftedSum = 0;
  for (const double x : values) shiftedSum += x - shift;
  const double mean = shift + shiftedSum / static_cast<double>(count);
  double squares = 0;
  double deviations = 0;
  for (const double x : values) {
    const double deviation = x - mean;
    squares += deviation * deviation;
    deviations += deviation;
  }
  // The deviations sum to the mean's rounding error times n; removing its square keeps the
  // result exact for data far from zero.
  const double squaredDeviations = squares - deviations * deviations / static_cast<double>(count);
  return (squaredDeviations < 0 ? 0 : squaredDeviations) / static_cast<double>(degrees);
}

}  // namespace kavel
