// The accuracy the statistical functions promise, as the tests hold them to it, and how a
// failing value is shown. Every bound is the kernels' stated accuracy plus what lies between
// their working precision and the compared value, with no further slack: a loss of a few units
// in the last place fails.
#pragma once

#include <charconv>
#include <string>

namespace kavel::testing {

// The kernels' error in their working precision: at most 1e-16 relative (incomplete beta;
// the other kernels and the quantiles state less).
inline constexpr double kKernelAccuracy = 1e-16;
// Rounding a result to double: half a unit in the last place.
inline constexpr double kDoubleRounding = 0x1p-53;

// A double result against its high-precision reference, in the body of a distribution.
inline constexpr double kBodyTolerance = kKernelAccuracy + kDoubleRounding;
// In the far tails a steep tail magnifies the rounding of its argument to the working precision
// (5e-20) by its logarithmic slope, up to about 2e4 at the 24-sigma points of the tables.
inline constexpr double kTailTolerance = kBodyTolerance + 2e4 * 5.5e-20;
// A kernel's working-precision result against Boost.Math in long double: Boost's own error
// reaches 5e-16 (its 1 − I_x(½, ½) at x = 5e-31 is 1), and so do the counting terms far out in
// the tails of 12345 trials.
inline constexpr double kBoostTolerance = 1e-15;
// x → p → x through a quantile: the rounding of p, magnified at most a few times by the
// well-conditioned quantiles of the round trips, plus the rounding of x.
inline constexpr double kRoundTripTolerance = 1e-15;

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
