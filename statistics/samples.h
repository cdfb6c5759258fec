// The samples of the aggregates and the descriptive statistics: the values a call offers,
// collected, and their median and variance.
#pragma once

#include <cstddef>
#include <span>

namespace kavel {

// The size of the work array a collected walk fills.
inline constexpr std::size_t kCollectCapacity = 8000;

// Pops all ArgCount() arguments with PopNumber into the work array, while it has room, and
// returns how many it stored. Records ErrNum in PendingError when no value was offered or the
// array was filled; the caller runs CheckPendingError afterwards. Size the array with
// kCollectCapacity.
std::size_t CollectNumbers(std::span<double> work);

// The median of the values; the caller's array is left as it was. NaN for no values.
double MedianOf(std::span<const double> values);

enum class VarianceOf { Sample, Population };

// Variance by the corrected two-pass method: the squared deviations from the mean, less the
// rounding error of the mean, over n − 1 (Sample) or n (Population). Data with a large
// common offset keeps its digits, where n·Σx² − (Σx)² would cancel them. Never negative;
// NaN when there are too few values (fewer than 2 for Sample, none for Population).
double StableVariance(std::span<const double> values, VarianceOf kind);

}  // namespace kavel
