// The quantile kernels: the inverses of the standard normal distribution and of the
// regularized incomplete gamma and beta functions, and Student's two-tailed quantile built on
// the last. Each works in Wide from a close start and refines it with Halley's method.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "statistics/kernels.h"

namespace kavel {
namespace {

constexpr Wide kInfinity = std::numeric_limits<Wide>::infinity();
// The largest step of a quantile search on the logarithm of its variable; the bracket catches
// any overshoot.
constexpr Wide kLargestStep = 64;
// Where the Cornish-Fisher start of Student's quantile puts w = ν/(ν + t²) below this, the power
// law of the far tail may be the closer start; it is worked out only there.
constexpr Wide kDeepStudentTail = 0.05L;

Wide LowerNormalQuantile(Wide p);
Wide NormalDeviateStart(Wide p, Wide q);
template <class Sample>
Wide SolveTail(Wide target, bool increasing, Wide guess, Wide lo, Wide hi, Sample sample);
Wide LogRatio(Wide x, Wide y);
Wide Exp(Wide s);
Wide GammaGuess(Wide a, Wide p, Wide q);
BetaPoint SolveBeta(Wide a, Wide b, Wide p, Wide q, BetaPoint guess);
Wide BetaGuess(Wide a, Wide b, Wide p, Wide q);
Wide StudentGuess(Wide nu, Wide p);

}  // namespace

// Wichura's AS241 (PPND16) rational approximations, refined by one Halley step against erfc in
// extended precision. Relative error below 1e-18 for 0 <= p <= 1 (subnormal p included).
Wide InverseStandardNormal(Wide p) {
  if (p > 0.5L) return -LowerNormalQuantile(1 - p);
  return LowerNormalQuantile(p);
}

// Wichura's AS241 (PPND16) rational approximations, above ½ by symmetry. Relative error about
// 1e-16.
Wide NormalQuantileStart(Wide p) {
  if (std::isnan(p)) return p;
  if (p <= 0) return -kInfinity;
  if (p > 0.5L) return -NormalQuantileStart(1 - p);
  const Wide q = p - 0.5L;
  Wide z;
  if (std::fabs(q) <= 0.425L) {
    const Wide r = 0.180625L - q * q;
    z = q *
        (((((((2509.0809287301226727L * r + 33430.575583588128105L) * r +
              67265.770927008700853L) * r + 45921.953931549871457L) * r +
            13731.693765509461125L) * r + 1971.5909503065514427L) * r +
          133.14166789178437745L) * r + 3.387132872796366608L) /
        (((((((5226.495278852854561L * r + 28729.085735721942674L) * r +
              39307.89580009271061L) * r + 21213.794301586595867L) * r +
            5394.1960214247511077L) * r + 687.1870074920579083L) * r +
          42.313330701600911252L) * r + 1);
  } else {
    Wide r = std::sqrt(-std::log(p));
    if (r <= 5) {
      r -= 1.6L;
      z = (((((((7.7454501427834140764e-4L * r + 0.0227238449892691845833L) * r +
                0.24178072517745061177L) * r + 1.27045825245236838258L) * r +
              3.64784832476320460504L) * r + 5.7694972214606914055L) * r +
            4.6303378461565452959L) * r + 1.42343711074968357734L) /
          (((((((1.05075007164441684324e-9L * r + 5.475938084995344946e-4L) * r +
                0.0151986665636164571966L) * r + 0.14810397642748007459L) * r +
              0.68976733498510000455L) * r + 1.6763848301838038494L) * r +
            2.05319162663775882187L) * r + 1);
    } else {
      r -= 5;
      z = (((((((2.01033439929228813265e-7L * r + 2.71155556874348757815e-5L) * r +
                0.0012426609473880784386L) * r + 0.026532189526576123093L) * r +
              0.29656057182850489123L) * r + 1.7848265399172913358L) * r +
            5.4637849111641143699L) * r + 6.6579046435011037772L) /
          (((((((2.04426310338993978564e-15L * r + 1.4215117583164458887e-7L) * r +
                1.8463183175100546818e-5L) * r + 7.868691311456132591e-4L) * r +
              0.0148753612908506148525L) * r + 0.13692988092273580531L) * r +
            0.59983220655588793769L) * r + 1);
    }
    z = -z;
  }
  return z;
}

// Halley's method on ln P against ln x, guarded by a bracket, from Wilson and Hilferty's or the
// small-x power-law start. Relative error below 1e-17 for a >= 1e-3 and 0 <= p <= 1.
Wide InverseRegularizedGamma(Wide a, Wide p, Wide q) {
  if (p <= 0) return 0;
  if (q <= 0) return kInfinity;
  const bool lowerTail = p <= q;
  const auto sample = [&](Wide x) {
    const Wide prefix = GammaPrefix(a, x);  // x·|dP/dx|
    const Tails tails = RegularizedGamma(a, x, prefix);
    const Wide tail = lowerTail ? tails.lower : tails.upper;
    const Wide slope = prefix / tail;
    return std::array<Wide, 3>{tail, lowerTail ? slope : -slope, a - x};
  };
  const Wide guess = GammaGuess(a, p, q);
  // A start beneath the working range puts the root far beneath every double as well.
  if (guess == 0) return 0;
  return SolveTail(lowerTail ? p : q, lowerTail, guess, 0, kInfinity, sample);
}

// Halley's method on ln I against ln x (or ln y for a root above ½), guarded by a bracket, from
// the normal or power-law start. Relative error below 1e-17 in x and in y for a, b >= 1e-3.
BetaPoint InverseRegularizedBeta(Wide a, Wide b, Wide p, Wide q) {
  if (p <= 0) return {0, 1};
  if (q <= 0) return {1, 0};
  const Wide guess = BetaGuess(a, b, p, q);
  return SolveBeta(a, b, p, q, {guess, 1 - guess});
}

// StudentTwoTail(t) = I_w(ν/2, ½) with w = ν/(ν + t²): Halley's method on the beta function
// from the Cornish-Fisher start, or deep in the tail from its power law.
Wide InverseStudentTwoTail(Wide nu, Wide p) {
  if (p >= 1) return 0;
  const Wide half = nu / 2;
  const Wide t = StudentGuess(nu, p);
  // w and 1 − w, the latter to its own digits: for a tiny t with huge ν, w rounds to 1.
  const Wide ratio = t * t / nu;
  BetaPoint guess = {1 / (1 + ratio), ratio / (1 + ratio)};
  if (guess.x < kDeepStudentTail) {
    // There I_w ≈ w^(ν/2) / ((ν/2)·B(ν/2, ½)), where the expansion about the normal is far off.
    const Wide powerLaw = std::exp((std::log(p * half) + std::lgamma(half) + std::lgamma(0.5L) -
                                    std::lgamma(half + 0.5L)) / half);
    if (powerLaw < 0.01L) guess = {powerLaw, 1 - powerLaw};
  }
  const BetaPoint root = SolveBeta(half, 0.5L, p, 1 - p, guess);
  return std::sqrt(nu * root.y / root.x);
}

namespace {

// AS241 for p <= ½, then one Halley step: its cubic convergence takes the approximation's
// 1e-16 to the working precision.
Wide LowerNormalQuantile(Wide p) {
  const Wide z = NormalQuantileStart(p);
  if (!std::isfinite(z)) return z;
  // Halley: u = (Φ(z) − p)/φ(z), z − u/(1 + z·u/2)
  const Wide u = (StandardNormal(z).lower - p) / StandardNormalDensity(z);
  return z - u / (1 + z * u / 2);
}

// The z with Φ(z) = p, or with 1 − Φ(z) = q where q is the smaller, unrefined: the start of the
// other quantiles needs no more than AS241's digits.
Wide NormalDeviateStart(Wide p, Wide q) {
  return p <= q ? NormalQuantileStart(p) : -NormalQuantileStart(q);
}



// Finds u in (lo, hi) with T(u) = target for a tail T that rises (or falls) with u, by Halley's
// method on g = ln T − ln target against ln u. sample(u) gives T(u), the slope
// L = d ln T/d ln u and the bend D = d ln(u·|T'(u)|)/d ln u; then g' = L and g'' = L·(D − L).
// A step that leaves the bracket, or cannot be taken, is replaced by a bisection of the bracket
// (geometric where both ends are finite and positive). Stops after the step taken from |g| < 1e-7:
// cubic convergence leaves an error near 1e-21, so a further step could no longer change the
// result. At most 100 steps; then the last point.
template <class Sample>
Wide SolveTail(Wide target, bool increasing, Wide guess, Wide lo, Wide hi, Sample sample) {
  const auto bisect = [&] {
    if (lo <= 0) return hi / 16;
    return std::isinf(hi) ? lo * 16 : std::sqrt(lo * hi);
  };
  Wide u = guess > lo && guess < hi ? guess : bisect();
  for (int step = 0; step < 100; ++step) {
    const auto [tail, slope, bend] = sample(u);
    if (tail == target) return u;
    const Wide miss = LogRatio(tail, target);
    if ((miss > 0) == increasing) {
      hi = u;
    } else {
      lo = u;
    }
    const Wide shift = miss / (slope - miss * (bend - slope) / 2);
    if (!std::isfinite(shift)) {
      u = bisect();
      continue;
    }
    const Wide next = u * Exp(-std::clamp<Wide>(shift, -kLargestStep, kLargestStep));
    if (std::fabs(miss) < 1e-7L) return next;
    u = next > lo && next < hi ? next : bisect();
  }
  return u;
}

// Where a search has nearly converged, its logarithm and exponential are a few terms of their
// series, exact in the working precision there and a fraction of the cost of the library's.
constexpr Wide kSeriesReach = 1e-4L;

// ln(x/y): for x within 1e-4 of y, ln(1 + e) to e⁴ (relative error below 2e-17).
Wide LogRatio(Wide x, Wide y) {
  const Wide e = (x - y) / y;
  if (!(std::fabs(e) < kSeriesReach)) return std::log(x / y);
  return e * (1 - e * (0.5L - e * (1.0L / 3 - e / 4)));
}

// e^s: for |s| below 1e-4, to s⁴ (relative error below 1e-22).
Wide Exp(Wide s) {
  if (!(std::fabs(s) < kSeriesReach)) return std::exp(s);
  return 1 + s * (1 + s * (0.5L + s * (1.0L / 6 + s / 24)));
}

Wide GammaGuess(Wide a, Wide p, Wide q) {
  if (a < 1) {
    // Lower part x^a/Γ(a + 1)-like, upper part exponential (Numerical Recipes' start).
    const Wide t = 1 - a * (0.253L + a * 0.12L);
    return p < t ? std::pow(p / t, 1 / a) : 1 - std::log(q / (1 - t));
  }
  const Wide root = 1 - 1 / (9 * a) + NormalDeviateStart(p, q) / (3 * std::sqrt(a));
  const Wide wilsonHilferty = a * root * root * root;
  // Wilson and Hilferty's cube fails far down the lower tail, where its root nears 0. There
  // P(a, x) <= x^a/Γ(a + 1) gives a start below the root, safe and closer.
  if (p > q || root > 0.5L) return wilsonHilferty;
  const Wide powerLaw = std::exp((std::log(p) + std::lgamma(a + 1)) / a);
  return std::max(wilsonHilferty, powerLaw);
}

// Solves in x when the root lies at or below ½, otherwise in y with the shapes exchanged, so
// that the variable solved for is the one that keeps its digits.
BetaPoint SolveBeta(Wide a, Wide b, Wide p, Wide q, BetaPoint guess) {
  if (guess.x > 0.5L) {
    const BetaPoint swapped = SolveBeta(b, a, q, p, {guess.y, guess.x});
    return {swapped.y, swapped.x};
  }
  const bool lowerTail = p <= q;
  const auto sample = [&](Wide x) {
    const Wide y = 1 - x;
    const Wide prefix = BetaPrefix(a, b, x, y);  // x·y·|dI/dx|
    const Tails tails = RegularizedBeta(a, b, x, y, prefix);
    const Wide tail = lowerTail ? tails.lower : tails.upper;
    const Wide slope = prefix / (y * tail);
    return std::array<Wide, 3>{tail, lowerTail ? slope : -slope, a - (b - 1) * x / y};
  };
  const Wide x = SolveTail(lowerTail ? p : q, lowerTail, guess.x, 0, 1, sample);
  return {x, 1 - x};
}

// Numerical Recipes' start: a normal approximation for a, b >= 1, power laws at either end
// otherwise.
Wide BetaGuess(Wide a, Wide b, Wide p, Wide q) {
  if (a >= 1 && b >= 1) {
    const Wide deviate = -NormalDeviateStart(p, q);
    const Wide al = (deviate * deviate - 3) / 6;
    const Wide h = 2 / (1 / (2 * a - 1) + 1 / (2 * b - 1));
    const Wide w = deviate * std::sqrt(al + h) / h -
                   (1 / (2 * b - 1) - 1 / (2 * a - 1)) * (al + 5.0L / 6 - 2 / (3 * h));
    return a / (a + b * std::exp(2 * w));
  }
  const Wide t = std::exp(a * std::log(a / (a + b))) / a;
  const Wide u = std::exp(b * std::log(b / (a + b))) / b;
  const Wide w = t + u;
  if (p < t / w) return std::pow(a * w * p, 1 / a);
  return 1 - std::pow(b * w * q, 1 / b);
}

// Exact for one and two degrees of freedom; otherwise the Cornish-Fisher expansion about the
// normal quantile.
Wide StudentGuess(Wide nu, Wide p) {
  if (nu == 1) return std::tan(std::numbers::pi_v<Wide> * (1 - p) / 2);
  if (nu == 2) return std::sqrt(2 / (p * (2 - p)) - 2);
  const Wide z = -NormalQuantileStart(p / 2);
  const Wide z2 = z * z;
  return z + z * (z2 + 1) / (4 * nu) + z * ((5 * z2 + 16) * z2 + 3) / (96 * nu * nu) +
         z * (((3 * z2 + 19) * z2 + 17) * z2 - 15) / (384 * nu * nu * nu);
}

}  // namespace
}  // namespace kavel
