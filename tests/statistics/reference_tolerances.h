// The accuracy the statistical functions promise, as the tests hold them to it, and how a
// failing value is shown. Every bound is the kernels' stated accuracy plus the rounding of the
// compared value, with no further slack; 4e-15 keeps every one of the 14 digits shown with a
// third of a digit to spare.
#pragma once

#include <charconv>
#include <string>

namespace kavel::testing {

// The kernels' error: at most 4e-15 relative, the rounding of their double arithmetic in series
// and fractions of up to a few hundred terms (the normal kernel and the counting terms stay
// within a few units in the last place).
inline constexpr double kKernelAccuracy = 4e-15;
// Rounding a result to double: half a unit in the last place.
inline constexpr double kDoubleRounding = 0x1p-53;

// A double result against its high-precision reference, in the body of a distribution.
inline constexpr double kBodyTolerance = kKernelAccuracy + kDoubleRounding;
// In the far tails the double-double exponents leave their rounding (below 2^-100 relative),
// magnified by exponents of up to 745: nothing that shows against the kernels' own error.
inline constexpr double kTailTolerance = kBodyTolerance + 1e-15;
// A kernel's result against Boost.Math in long double at the same arguments: the kernel's error
// and Boost's own, which reaches 5e-16 (its 1 − I_x(½, ½) at x = 5e-31 is 1).
inline constexpr double kBoostTolerance = kKernelAccuracy + 5e-16;
// x → p → x through a quantile: the error of p, magnified at most a few times by the
// well-conditioned quantiles of the round trips, plus the rounding of x.
inline constexpr double kRoundTripTolerance = 2 * kKernelAccuracy;

enum class Region { Body, Tail };

inline double ToleranceFor(Region region) {
  return region == Region::Body ? kBodyTolerance : kTailTolerance;
}

// The shortest text that reads back as x.
inline std::string Digits(double x) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
}

}  // namespace kavel::testing
