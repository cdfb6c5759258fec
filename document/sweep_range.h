// SweepRange: the points at which a sweep evaluates its input, shared by the sweep command and
// the app's plot and table so that both evaluate the very same numbers.
#pragma once

#include <cmath>

namespace kavel {

// FROM + (TO - FROM) * i / STEPS for i from 0 to STEPS, as std::lerp computes it: both ends
// exact, in order, no error carried from point to point, and finite between finite ends however
// far apart they are (TO - FROM itself may overflow).
struct SweepRange {
  double from = 0;
  double to = 0;
  long steps = 1;

  double At(long i) const {
    return std::lerp(from, to, static_cast<double>(i) / static_cast<double>(steps));
  }
};

}  // namespace kavel
