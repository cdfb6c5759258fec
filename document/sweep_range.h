// SweepRange: the points at which a sweep evaluates its input, shared by the sweep command and
// the app's plot and table so that both evaluate the very same numbers.
#pragma once

namespace kavel {

// FROM + (TO - FROM) * i / STEPS for i from 0 to STEPS: both ends exact, no error carried from
// point to point.
struct SweepRange {
  double from = 0;
  double to = 0;
  long steps = 1;

  double At(long i) const {
    return i == steps ? to
                      : from + (to - from) * static_cast<double>(i) / static_cast<double>(steps);
  }
};

}  // namespace kavel
