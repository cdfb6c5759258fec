// The samples of the aggregates and the descriptive statistics: the values a call offers,
// collected, and their median and variance.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace kavel {

// Pops all ArgCount() arguments, the last first: a direct argument with PopNumber, a range's
// numbers and dates in reading order (its first error is the result, any other cell is skipped).
// Records ErrNum in PendingError when no value was offered; the caller runs CheckPendingError
// afterwards.
std::vector<double> CollectNumbers();

// The median of the values; the caller's array is left as it was. NaN for no values.
double MedianOf(std::span<const double> values);

enum class VarianceOf { Sample, Population };

// Variance by the corrected two-pass method: the squared deviations from the mean, less the
// rounding error of the mean, over n − 1 (Sample) or n (Population). Data with a large
// common offset keeps its digits, where n·Σx² − (Σx)² would cancel them. Never negative;
// NaN when there are too few values (fewer than 2 for Sample, none for Population).
double StableVariance(std::span<const double> values, VarianceOf kind);

}  // namespace kavel
