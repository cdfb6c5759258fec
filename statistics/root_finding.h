// FindRoot: a root of a function of one variable that may be undefined in places.
// Method: geometric widening from the start until the sign changes, then Brent's method (inverse
// quadratic interpolation, secant and bisection); the bracket ends within a few units in the last
// place of the root, or f is exactly zero.
#pragma once

#include <functional>
#include <limits>
#include <optional>

namespace kavel {

// The function's value at x, or none where it has no value.
using RootFunction = std::function<std::optional<double>(double)>;

enum class RootOutcome {
  Found,         // f(x) is zero, or the sign changes within a few units in the last place of x
  NoSignChange,  // the widening reached its limits, its step count or points without a value on
                 // both sides, without a sign change
  Undefined,     // f has no value at x: the start, or a point inside a bracket
};

struct RootSearch {
  double start = 0;
  double lowest = -std::numeric_limits<double>::max();  // the search never leaves these
  double highest = std::numeric_limits<double>::max();
};

struct RootResult {
  RootOutcome outcome = RootOutcome::NoSignChange;
  double x = 0;          // the root, or where f had no value
  double fx = 0;         // f(x) when found: zero, or what is left at a jump
  double low = 0;        // the interval searched, where f has values
  double high = 0;
  int evaluations = 0;
};

RootResult FindRoot(const RootFunction& f, const RootSearch& search);

}  // namespace kavel
