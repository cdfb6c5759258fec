// What the kernel files share: the working constants, Stirling's series for ln Γ, and the
// logarithms that the saddle-point and asymptotic forms build on without cancellation.
#pragma once

#include <limits>
#include <numbers>

#include "statistics/kernels.h"

namespace kavel {

inline constexpr Wide kPi = std::numbers::pi_v<Wide>;
inline constexpr Wide kSqrtPi = 1.77245385090551602729816748334114518L;
inline constexpr Wide kLnSqrtTwoPi = 0.918938533204672741780329736405617639L;
inline constexpr Wide kEpsilon = std::numeric_limits<Wide>::epsilon();
// Where a series or continued fraction stops: its next term, relative to the sum, below a tenth
// of the double rounding the result still goes through. Sums that end in an exponent, where a
// large factor would magnify the error, run to kEpsilon instead.
inline constexpr Wide kSeriesTolerance = 1e-17L;
// Lentz's substitute for a vanishing denominator.
inline constexpr Wide kTiny = std::numeric_limits<Wide>::min() / kEpsilon;
// Bound on the terms of every series and continued fraction. Each converges within a few
// hundred terms on the domain where it is used; at the bound the partial result is returned.
inline constexpr int kMaxTerms = 2000;
// Shapes from which Stirling's series gives ln Γ to full precision.
inline constexpr Wide kStirlingShape = 10;
// Shapes below which a tail near 1 is not taken for its complement's sake: the small tail is
// formed on its own, since 1 minus the other would lose digits.
inline constexpr Wide kTinyShape = 0.1L;

Wide StirlingCorrection(Wide a);
bool IsHalfWhole(Wide z);
// Γ(z) for whole or half-whole z below 20.
Wide GammaOfHalfWhole(Wide z);
// x^z for whole or half-whole z >= 0 by products and one square root, with no logarithm.
Wide PowerOfHalfWhole(Wide x, Wide z);
// ln(ratio) − excess, with excess = ratio − 1 given to more digits than the subtraction gives.
Wide LogRatioExcess(Wide ratio, Wide excess);

}  // namespace kavel
