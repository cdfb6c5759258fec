// The quantile kernels: the inverses of the standard normal distribution and of the
// regularized incomplete gamma and beta functions, and Student's two-tailed quantile built on
// the last. Each starts close and refines the start with Halley's method.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "statistics/kernels.h"

namespace kavel {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The largest step of a quantile search on the logarithm of its variable; the bracket catches
// any overshoot.
constexpr double kLargestStep = 64;
// Where the Cornish-Fisher start of Student's quantile puts w = ν/(ν + t²) below this, the power
// law of the far tail may be the closer start; it is worked out only there.
constexpr double kDeepStudentTail = 0.05;
// A root x of I_x(a, b) = p or P(a, x) = p beneath 2^-60/(1 + |1 − b|) or 2^-60 is the root of
// its tail's first term, x^a/(a·B(a, b)) or x^a/Γ(a + 1): the terms after it move the root by
// less than x·|1 − b| or x of itself. Found from its logarithm in double-double, it keeps every
// digit where a small shape a would magnify a search's by 1/a (Gammainv(0.12, 0.016, …) lost
// two). A start beneath 2^-40 is close enough to one for it to be worked out; and beneath
// 2^-900 (ln −623.83) a root of Student's quantile is no double.
constexpr double kPowerLawReach = 0x1p-60;
constexpr double kPowerLawStart = 0x1p-40;
constexpr double kFarLogRoot = -623.83;

// 1/n! for the series of e^d.
constexpr std::array<double, 26> kInverseFactorials = [] {
  std::array<double, 26> table{};
  double factorial = 1;
  for (int n = 0; n < 26; ++n) {
    if (n > 0) factorial *= n;
    table[n] = 1 / factorial;
  }
  return table;
}();

DoubleDouble LowerNormalQuantile(double p, bool precise);
DoubleDouble CentralNormalMiss(double z, double p);
double NormalDeviateStart(double p, double q);
template <class Sample>
double SolveTail(double target, bool increasing, double guess, double lo, double hi, Sample sample);
double LogRatio(double x, double y);
double ExpNearZero(double s);
double ExpMinusOneNearZero(double s);
double GammaGuess(double a, double p, double q);
BetaPoint SolveBeta(double a, double b, double p, double q, BetaPoint guess);
BetaPoint Exchanged(BetaPoint point);
BetaPoint PowerRoot(double a, double p, double q);
BetaPoint BetaGuess(double a, double b, double p, double q);
double StudentGuess(double nu, double p);

}  // namespace

// Wichura's AS241 (PPND16) rational approximations, refined by one Halley step against the
// normal kernel. Relative error below 1e-15 for 0 <= p <= 1 (subnormal p included).
double InverseStandardNormal(double p) {
  if (p > 0.5) return -LowerNormalQuantile(1 - p, false).Value();
  return LowerNormalQuantile(p, false).Value();
}

DoubleDouble InverseStandardNormalDoubleDouble(double p) {
  if (p > 0.5) return -LowerNormalQuantile(1 - p, true);
  return LowerNormalQuantile(p, true);
}

// Wichura's AS241 (PPND16) rational approximations, above ½ by symmetry. Relative error about
// 1e-16.
double NormalQuantileStart(double p) {
  if (std::isnan(p)) return p;
  if (p <= 0) return -kInfinity;
  if (p > 0.5) return -NormalQuantileStart(1 - p);
  const double q = p - 0.5;
  double z;
  if (std::fabs(q) <= 0.425) {
    const double r = 0.180625 - q * q;
    z = q *
        (((((((2509.0809287301226727 * r + 33430.575583588128105) * r +
              67265.770927008700853) * r + 45921.953931549871457) * r +
            13731.693765509461125) * r + 1971.5909503065514427) * r +
          133.14166789178437745) * r + 3.387132872796366608) /
        (((((((5226.495278852854561 * r + 28729.085735721942674) * r +
              39307.89580009271061) * r + 21213.794301586595867) * r +
            5394.1960214247511077) * r + 687.1870074920579083) * r +
          42.313330701600911252) * r + 1);
  } else {
    double r = std::sqrt(-Log(p));
    if (r <= 5) {
      r -= 1.6;
      z = (((((((7.7454501427834140764e-4 * r + 0.0227238449892691845833) * r +
                0.24178072517745061177) * r + 1.27045825245236838258) * r +
              3.64784832476320460504) * r + 5.7694972214606914055) * r +
            4.6303378461565452959) * r + 1.42343711074968357734) /
          (((((((1.05075007164441684324e-9 * r + 5.475938084995344946e-4) * r +
                0.0151986665636164571966) * r + 0.14810397642748007459) * r +
              0.68976733498510000455) * r + 1.6763848301838038494) * r +
            2.05319162663775882187) * r + 1);
    } else {
      r -= 5;
      z = (((((((2.01033439929228813265e-7 * r + 2.71155556874348757815e-5) * r +
                0.0012426609473880784386) * r + 0.026532189526576123093) * r +
              0.29656057182850489123) * r + 1.7848265399172913358) * r +
            5.4637849111641143699) * r + 6.6579046435011037772) /
          (((((((2.04426310338993978564e-15 * r + 1.4215117583164458887e-7) * r +
                1.8463183175100546818e-5) * r + 7.868691311456132591e-4) * r +
              0.0148753612908506148525) * r + 0.13692988092273580531) * r +
            0.59983220655588793769) * r + 1);
    }
    z = -z;
  }
  return z;
}

// Closed forms for a = 1 and the upper tail of a = ½; otherwise Halley's method on ln P against
// ln x, guarded by a bracket, from Wilson and Hilferty's or the small-x power-law start. The
// forward kernel's error, divided by the slope: below 4e-15 relative for 0 <= p <= 1.
double InverseRegularizedGamma(double a, double p, double q) {
  if (p <= 0) return 0;
  if (q <= 0) return kInfinity;
  const bool lowerTail = p <= q;
  // The exponential distribution (chi-square with two degrees of freedom) in closed form, and
  // the upper tail of a = ½ (one degree of freedom), erfc(√x) = q, from the normal quantile.
  if (a == 1) return lowerTail ? -Log1p(-p) : -Log(q);
  if (a == 0.5 && q <= p) {
    const double z = InverseStandardNormal(q / 2);
    return z * z / 2;
  }
  const GammaShape shape = GammaShapeOf(a);
  const auto sample = [&](double x) {
    const DoubleDouble prefix = GammaPrefix(shape, x);  // x·|dP/dx|
    const Tails tails = RegularizedGamma(a, x, prefix);
    const double tail = lowerTail ? tails.lower : tails.upper;
    const double slope = prefix.hi / tail;
    return std::array<double, 3>{tail, lowerTail ? slope : -slope, a - x};
  };
  double guess = GammaGuess(a, p, q);
  if (guess < kPowerLawStart) {  // whichever tail is the smaller: p itself is exact there
    const DoubleDouble logRoot = (LogDoubleDouble(p) + LogGammaDoubleDouble(a) +
                                  LogDoubleDouble(a)) / a;  // ln(p·Γ(a + 1))/a
    const double root = Exp(logRoot);
    if (root < kPowerLawReach) return root;
    guess = root;
  }
  return SolveTail(lowerTail ? p : q, lowerTail, guess, 0, kInfinity, sample);
}

// Halley's method on ln I against ln x (or ln y for a root above ½), guarded by a bracket, from
// the gamma limit, the normal or the power-law start, or a root of the tail's first term. The
// forward kernel's error, divided by the slope: below 4e-15 relative in x and in y for
// a, b >= 1e-3.
BetaPoint InverseRegularizedBeta(double a, double b, double p, double q) {
  if (p <= 0) return {0, 1};
  if (q <= 0) return {1, 0};
  // I_x(a, 1) = x^a and I_x(1, b) = 1 − y^b in closed form, and the median of a symmetric
  // distribution.
  if (b == 1) return PowerRoot(a, p, q);
  if (a == 1) return Exchanged(PowerRoot(b, q, p));
  if (a == b && p == q) return {0.5, 0.5};
  BetaPoint guess = BetaGuess(a, b, p, q);
  if (guess.x < kPowerLawStart) {
    const DoubleDouble logRoot = (LogDoubleDouble(p) + LogDoubleDouble(a) + LogBeta(a, b)) / a;
    const double x = Exp(logRoot);
    if (x < kPowerLawReach / (1 + std::fabs(1 - b))) return {x, 1};
    guess = {x, 1 - x};
  }
  if (guess.y < kPowerLawStart) {
    const DoubleDouble logRoot = (LogDoubleDouble(q) + LogDoubleDouble(b) + LogBeta(a, b)) / b;
    const double y = Exp(logRoot);
    if (y < kPowerLawReach / (1 + std::fabs(1 - a))) return {1, y};
    guess = {1 - y, y};
  }
  return SolveBeta(a, b, p, q, guess);
}

// StudentTwoTail(t) = I_w(ν/2, ½) with w = ν/(ν + t²): in closed form for two degrees of
// freedom; otherwise Halley's method on the beta function from the Cornish-Fisher start, or deep
// in the tail from its power law.
double InverseStudentTwoTail(double nu, double p) {
  if (p >= 1) return 0;
  // Two degrees of freedom in closed form: t² = 2/(p(2 − p)) − 2, with the difference taken
  // out as (1 − p)², which keeps its digits near p = 1.
  if (nu == 2) return (1 - p) * std::sqrt(2 / (p * (2 - p)));
  const double half = nu / 2;
  const double t = StudentGuess(nu, p);
  // w and 1 − w, the latter to its own digits: for a tiny t with huge ν, w rounds to 1.
  const double ratio = t * t / nu;
  BetaPoint guess = {1 / (1 + ratio), ratio / (1 + ratio)};
  if (guess.x < kDeepStudentTail) {
    // There I_w ≈ w^(ν/2) / ((ν/2)·B(ν/2, ½)), where the expansion about the normal is far off.
    const DoubleDouble logPowerLaw = (LogDoubleDouble(p * half) + LogBeta(half, 0.5)) / half;
    // Beneath 2^-900 the power law is the root to the last digit, and w itself no double.
    if (logPowerLaw.hi < kFarLogRoot) return std::sqrt(nu) * Exp(logPowerLaw * -0.5);
    const double powerLaw = Exp(logPowerLaw);
    if (powerLaw < 0.01) guess = {powerLaw, 1 - powerLaw};
  }
  const BetaPoint root = SolveBeta(half, 0.5, p, 1 - p, guess);
  if (root.x == 0) return kInfinity;
  return SquareRoot(ComplementRatio(root) * nu).Value();
}

namespace {

// AS241 for p <= ½, then one Halley step: its cubic convergence takes the approximation's
// 1e-16 to the working precision.
DoubleDouble LowerNormalQuantile(double p, bool precise) {
  const double z = NormalQuantileStart(p);
  if (!std::isfinite(z)) return {z, 0};
  // Halley: u = (Φ(z) − p)/φ(z), z − u/(1 + z·u/2). Near the centre Φ(z) − p as
  // erf(z/√2)/2 − (p − ½), both parts to their own digits: Φ(z) would round to ulp(½). The
  // precise form takes it to double-double digits out to |z| = 2.2, for the step it leaves
  // beside z.
  constexpr double kSqrtHalf = 0.707106781186547524400844362104849039;
  // p = 0.0139 is z = −2.2.
  double miss = 0;
  if (precise && p > 0.0139) {
    miss = CentralNormalMiss(z, p).Value();
  } else if (p <= 0.25) {
    miss = StandardNormal({z, 0}).lower - p;
  } else {
    miss = 0.5 * Erf(z * kSqrtHalf) - (p - 0.5);
  }
  const double u = miss / StandardNormalDensity({z, 0});
  return FastTwoSum(z, -u / (1 + z * u / 2));  // the step kept beside z, to more digits than z
}

// Φ(z) − p for |z| <= 2.2 in double-double: ½erf(x) = Σ (−1)^n x^(2n+1)/(n!·(2n + 1))/√π with
// x = z/√2 and every term in double-double, to the one below 2^-110 of the sum (at most 45).
DoubleDouble CentralNormalMiss(double z, double p) {
  constexpr DoubleDouble kSqrtHalf = {0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55};
  constexpr DoubleDouble kInverseSqrtPi = {0x1.20dd750429b6dp-1, 0x1.1ae3a914fed80p-57};
  const DoubleDouble x = kSqrtHalf * z;
  const DoubleDouble minusSquare = -(x * x);
  DoubleDouble power = x;  // (−x²)^n x/n!
  DoubleDouble sum = x;
  for (int n = 1; n <= 45; ++n) {
    power = power * minusSquare / n;
    const DoubleDouble term = power / (2 * n + 1);
    sum = sum + term;
    if (std::fabs(term.hi) < 0x1p-110 * std::fabs(sum.hi)) break;
  }
  return sum * kInverseSqrtPi - TwoSum(p, -0.5);
}

// The z with Φ(z) = p, or with 1 − Φ(z) = q where q is the smaller, unrefined: the start of the
// other quantiles needs no more than AS241's digits.
double NormalDeviateStart(double p, double q) {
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
double SolveTail(double target, bool increasing, double guess, double lo, double hi, Sample sample) {
  const auto bisect = [&] {
    if (lo <= 0) return hi / 16;
    return std::isinf(hi) ? lo * 16 : std::sqrt(lo) * std::sqrt(hi);  // no underflow
  };
  double u = guess > lo && guess < hi ? guess : bisect();
  for (int step = 0; step < 100; ++step) {
    const auto [tail, slope, bend] = sample(u);
    if (tail == target) return u;
    const double miss = LogRatio(tail, target);
    if ((miss > 0) == increasing) {
      hi = u;
    } else {
      lo = u;
    }
    // Halley near the root; far from it, where its correction would stall the step, Newton.
    const double shift =
        std::fabs(miss) > 1 ? miss / slope : miss / (slope - miss * (bend - slope) / 2);
    if (!std::isfinite(shift)) {
      u = bisect();
      continue;
    }
    const double clamped = std::clamp<double>(shift, -kLargestStep, kLargestStep);
    // The last step as a correction to u, rounded once.
    if (std::fabs(miss) < 1e-7) return u + u * ExpMinusOneNearZero(-clamped);
    const double next = u * ExpNearZero(-clamped);
    // A bracket that no double divides any more (in the subnormals, where the tail may never
    // come within the tolerance) holds the root.
    if (!(std::nextafter(lo, hi) < hi)) return u;
    u = next > lo && next < hi ? next : bisect();
  }
  return u;
}

// Where a search has nearly converged, its logarithm and exponential are a few terms of their
// series, exact in the working precision there and a fraction of the cost of the library's.
constexpr double kSeriesReach = 1e-4;

// ln(x/y): for x within 1e-4 of y, ln(1 + e) to e⁴ (relative error below 2e-17).
double LogRatio(double x, double y) {
  const double e = (x - y) / y;
  if (!(std::fabs(e) < kSeriesReach)) return Log(x / y);
  return e * (1 - e * (0.5 - e * (1.0 / 3 - e / 4)));
}

// e^s: for |s| below 1e-4, to s⁴ (relative error below 1e-22).
double ExpNearZero(double s) {
  if (!(std::fabs(s) < kSeriesReach)) return Exp(s);
  return 1 + s * (1 + s * (0.5 + s * (1.0 / 6 + s / 24)));
}

// e^s − 1, the same way.
double ExpMinusOneNearZero(double s) {
  if (!(std::fabs(s) < kSeriesReach)) return Expm1(s);
  return s * (1 + s * (0.5 + s * (1.0 / 6 + s / 24)));
}

double GammaGuess(double a, double p, double q) {
  if (a < 1) {
    // Lower part x^a/Γ(a + 1)-like, upper part exponential (Numerical Recipes' start).
    const double t = 1 - a * (0.253 + a * 0.12);
    return p < t ? Pow(p / t, 1 / a) : 1 - Log(q / (1 - t));
  }
  const double root = 1 - 1 / (9 * a) + NormalDeviateStart(p, q) / (3 * std::sqrt(a));
  const double wilsonHilferty = a * root * root * root;
  // Wilson and Hilferty's cube fails far down the lower tail, where its root nears 0. There
  // P(a, x) <= x^a/Γ(a + 1) gives a start below the root, safe and closer.
  if (p > q || root > 0.5) return wilsonHilferty;
  const double powerLaw = Exp((Log(p) + LogGamma(a + 1)) / a);
  return std::max(wilsonHilferty, powerLaw);
}

// x with I_x(a, b) = p, solved for in x from the start x0.
BetaPoint SolveInX(double a, double b, double p, double q, double x0) {
  const bool lowerTail = p <= q;
  const BetaShapes shapes = BetaShapesOf(a, b);
  const auto sample = [&](double x) {
    const double y = 1 - x;
    const DoubleDouble prefix = BetaPrefix(shapes, x, y);  // x·y·|dI/dx|
    const Tails tails = RegularizedBeta(a, b, x, y, prefix);
    const double tail = lowerTail ? tails.lower : tails.upper;
    const double slope = prefix.hi / (y * tail);
    return std::array<double, 3>{tail, lowerTail ? slope : -slope, a - (b - 1) * x / y};
  };
  const double x = SolveTail(lowerTail ? p : q, lowerTail, x0, 0, 1, sample);
  return {x, 1 - x};
}

BetaPoint Exchanged(BetaPoint point) { return {point.y, point.x}; }

// e^d − 1 for |d| <= 2 to about 2^-60 of itself (absolute where |d| > 1/8): below 1/8 d and the
// rest of its series, which holds the digits d's size does not need, to the power whose term
// falls below 2^-75 (at most the 13th).
DoubleDouble ExpMinusOneDoubleDouble(DoubleDouble d) {
  if (!(std::fabs(d.hi) <= 0.125)) return ExpDoubleDouble(d) - 1;
  const double x = d.hi;
  int last = 2;
  for (double term = x * x / 2; last < 13 && std::fabs(term) > 0x1p-75; ++last) {
    term *= x / (last + 1);
  }
  double rest = kInverseFactorials[last];
  for (int n = last - 1; n >= 2; --n) rest = rest * x + kInverseFactorials[n];
  return d + rest * x * x;
}

// x with x^a = p (and q = 1 − p): e^(ln p/a) with the logarithm from the smaller of p and q in
// double-double; a root above ½ as y = 1 − e^(ln p/a) to double-double digits, rounded once.
BetaPoint PowerRoot(double a, double p, double q) {
  constexpr double kLogHalf = -0.693147180559945309417;
  const DoubleDouble logRoot = (p <= q ? LogDoubleDouble(p) : LogOneMinus(q)) / a;
  if (logRoot.hi < kLogHalf) {
    const double x = Exp(logRoot);
    return {x, 1 - x};
  }
  const double y = -ExpMinusOneDoubleDouble(logRoot).Value();
  return {1 - y, y};
}

// Solves in x when the root lies at or below ½, otherwise in y with the shapes exchanged, so
// that the variable solved for is the one that keeps its digits. The start decides; a root found
// beyond ½ of its variable is solved for once more in the other one, from there.
BetaPoint SolveBeta(double a, double b, double p, double q, BetaPoint guess) {
  if (guess.x <= 0.5) {
    const BetaPoint root = SolveInX(a, b, p, q, guess.x);
    return root.x > 0.5 ? Exchanged(SolveInX(b, a, q, p, root.y)) : root;
  }
  const BetaPoint root = Exchanged(SolveInX(b, a, q, p, guess.y));
  return root.y > 0.5 ? SolveInX(a, b, p, q, root.x) : root;
}

// The gamma limit beside a dominant shape; otherwise Numerical Recipes' start: a normal
// approximation for a, b >= 1, power laws at either end otherwise.
BetaPoint BetaGuess(double a, double b, double p, double q) {
  // Beside a shape of a thousand and more, a thousand times the other, or of 2 and more beside
  // one below 1, I_x(a, b) ≈ P(a, x·(b + (a − 1)/2)) (or the same in y): the gamma quantile is
  // the close start that the normal approximation is not in the tails, nor the power law for
  // the small shape.
  constexpr double kDominance = 1000;
  const auto dominates = [](double large, double small) {
    return large >= kDominance * std::max(small, 1.0) || (small < 1 && large >= 2);
  };
  if (dominates(b, a)) {
    const double x = InverseRegularizedGamma(a, p, q) / (b + (a - 1) / 2);
    if (x < 0.5) return {x, 1 - x};
  }
  if (dominates(a, b)) {
    const double y = InverseRegularizedGamma(b, q, p) / (a + (b - 1) / 2);
    if (y < 0.5) return {1 - y, y};
  }
  if (a >= 1 && b >= 1) {
    const double deviate = -NormalDeviateStart(p, q);
    const double al = (deviate * deviate - 3) / 6;
    const double h = 2 / (1 / (2 * a - 1) + 1 / (2 * b - 1));
    const double w = deviate * std::sqrt(al + h) / h -
                   (1 / (2 * b - 1) - 1 / (2 * a - 1)) * (al + 5.0 / 6 - 2 / (3 * h));
    const double ratio = b * Exp(2 * w);
    return {a / (a + ratio), ratio / (a + ratio)};
  }
  const double t = Exp(a * Log(a / (a + b))) / a;
  const double u = Exp(b * Log(b / (a + b))) / b;
  const double w = t + u;
  if (p < t / w) {
    const double x = Pow(a * w * p, 1 / a);
    return {x, 1 - x};
  }
  const double y = Pow(b * w * q, 1 / b);
  return {1 - y, y};
}

// Close for one degree of freedom, exact for two; otherwise the Cornish-Fisher expansion about the
// normal quantile.
double StudentGuess(double nu, double p) {
  if (nu == 1) {
    // cot(πp/2) to its x⁵ term: within 1% of the root for every p.
    const double x = std::numbers::pi / 2 * p;
    const double square = x * x;
    return 1 / x - x * (1.0 / 3 + square * (1.0 / 45 + square * (2.0 / 945)));
  }
  if (nu == 2) return std::sqrt(2 / (p * (2 - p)) - 2);
  const double z = -NormalQuantileStart(p / 2);
  const double z2 = z * z;
  return z + z * (z2 + 1) / (4 * nu) + z * ((5 * z2 + 16) * z2 + 3) / (96 * nu * nu) +
         z * (((3 * z2 + 19) * z2 + 17) * z2 - 15) / (384 * nu * nu * nu);
}

}  // namespace
}  // namespace kavel
