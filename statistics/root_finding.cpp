// FindRoot: widening to a bracket, then Brent's method.
#include "statistics/root_finding.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kavel {
namespace {

constexpr int kWideningSteps = 64;  // a first step of a tenth grows past any double in fewer
constexpr int kBrentSteps = 200;    // Brent needs at most a few times the bisection's 64 halvings
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

struct Point {
  double x;
  double fx;
};

bool SignsDiffer(double a, double b) {
  return (a < 0 && b > 0) || (a > 0 && b < 0);
}

bool SameSign(double a, double b) {
  return (a < 0 && b < 0) || (a > 0 && b > 0);
}

// Counts the evaluations and turns a value that is not finite into none.
class Counted {
 public:
  explicit Counted(const RootFunction& f) : f_(f) {}
  std::optional<double> operator()(double x) {
    ++count;
    const std::optional<double> y = f_(x);
    if (!y || !std::isfinite(*y)) return std::nullopt;
    return y;
  }
  int count = 0;

 private:
  const RootFunction& f_;
};

// Brent's method on a bracket whose ends have values of opposite signs.
RootResult Brent(Counted& f, Point a, Point b, RootResult result) {
  Point c = a;
  double step = b.x - a.x;
  double previousStep = step;
  for (int i = 0; i < kBrentSteps; ++i) {
    if (SameSign(b.fx, c.fx)) {
      c = a;
      step = previousStep = b.x - a.x;
    }
    if (std::fabs(c.fx) < std::fabs(b.fx)) {
      a = b;
      b = c;
      c = a;
    }
    const double tolerance = 2 * kEpsilon * std::fabs(b.x) + std::numeric_limits<double>::min();
    const double half = (c.x - b.x) / 2;
    if (b.fx == 0 || std::fabs(half) <= tolerance) break;
    if (std::fabs(previousStep) >= tolerance && std::fabs(a.fx) > std::fabs(b.fx)) {
      // Interpolation: the secant through a and b, or the inverse quadratic through a, b, c.
      const double s = b.fx / a.fx;
      double p;
      double q;
      if (a.x == c.x) {
        p = 2 * half * s;
        q = 1 - s;
      } else {
        const double qa = a.fx / c.fx;
        const double r = b.fx / c.fx;
        p = s * (2 * half * qa * (qa - r) - (b.x - a.x) * (r - 1));
        q = (qa - 1) * (r - 1) * (s - 1);
      }
      if (p > 0) q = -q;
      p = std::fabs(p);
      // Taken only when it stays well inside the bracket and shrinks faster than bisection.
      if (2 * p < std::min(3 * half * q - std::fabs(tolerance * q), std::fabs(previousStep * q))) {
        previousStep = step;
        step = p / q;
      } else {
        step = previousStep = half;
      }
    } else {
      step = previousStep = half;
    }
    a = b;
    b.x += std::fabs(step) > tolerance ? step : (half > 0 ? tolerance : -tolerance);
    const std::optional<double> y = f(b.x);
    if (!y) {
      result.outcome = RootOutcome::Undefined;
      result.x = b.x;
      return result;
    }
    b.fx = *y;
  }
  result.outcome = RootOutcome::Found;
  result.x = b.x;
  result.fx = b.fx;
  return result;
}

// The side's direction is its own: once the start is clamped onto a bound, the limit and the
// last point coincide and no longer tell which way is outward.
struct Side {
  Point last;
  double limit;
  bool upward;
  bool open = true;  // neither at its limit nor stopped by a point without a value
};

// One widening step on one side: the new point, and a bracket when the sign changed since the
// side's last point. A point without a value ends the side: what lies beyond is not searched.
std::optional<std::pair<Point, Point>> Widen(Counted& f, Side& side, double target) {
  if (!side.open) return std::nullopt;
  const bool reachesLimit = side.upward ? target >= side.limit : target <= side.limit;
  const double x = reachesLimit ? side.limit : target;
  if (reachesLimit) side.open = false;
  if (x == side.last.x) return std::nullopt;
  const std::optional<double> y = f(x);
  if (!y) {
    side.open = false;
    return std::nullopt;
  }
  const Point reached{x, *y};
  const Point before = side.last;
  side.last = reached;
  if (reached.fx == 0 || SignsDiffer(reached.fx, before.fx)) return std::pair(before, reached);
  return std::nullopt;
}

}  // namespace

RootResult FindRoot(const RootFunction& function, const RootSearch& search) {
  Counted f(function);
  RootResult result;
  const double start = std::clamp(search.start, search.lowest, search.highest);
  result.low = result.high = start;
  const auto finish = [&f](RootResult r) {
    r.evaluations = f.count;
    return r;
  };
  const std::optional<double> f0 = f(start);
  if (!f0) {
    result.outcome = RootOutcome::Undefined;
    result.x = start;
    return finish(result);
  }
  if (*f0 == 0) {
    result.outcome = RootOutcome::Found;
    result.x = start;
    return finish(result);
  }
  Side below{{start, *f0}, search.lowest, false};
  Side above{{start, *f0}, search.highest, true};
  double width = start != 0 ? std::fabs(start) / 10 : 0.1;
  for (int i = 0; i < kWideningSteps && (below.open || above.open); ++i, width *= 2) {
    for (Side* side : {&above, &below}) {
      const double target = side == &above ? start + width : start - width;
      const auto bracket = Widen(f, *side, target);
      result.low = below.last.x;
      result.high = above.last.x;
      if (!bracket) continue;
      if (bracket->second.fx == 0) {
        result.outcome = RootOutcome::Found;
        result.x = bracket->second.x;
        return finish(result);
      }
      return finish(Brent(f, bracket->first, bracket->second, result));
    }
  }
  return finish(result);
}

}  // namespace kavel
