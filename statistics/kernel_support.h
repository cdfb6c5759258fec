// What the kernel files share: the working constants of their series and fractions.
#pragma once

#include <limits>
#include <numbers>

#include "statistics/kernels.h"

namespace kavel {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Where a series or continued fraction stops: its next term, relative to the sum, below a tenth
// of the rounding of the double result.
inline constexpr double kSeriesTolerance = 1e-17;
// Lentz's substitute for a vanishing denominator.
inline constexpr double kTiny = std::numeric_limits<double>::min() / kEpsilon;
// Bound on the terms of every series and continued fraction. Each converges within a few
// hundred terms on the domain where it is used; at the bound the partial result is returned.
inline constexpr int kMaxTerms = 2000;
// Shapes from which Stirling's series gives ln Γ to full precision.
inline constexpr double kStirlingShape = 10;
// Shapes below which a tail near 1 is not taken for its complement's sake: the small tail is
// formed on its own, since 1 minus the other would lose digits.
inline constexpr double kTinyShape = 0.1;

}  // namespace kavel
