// Financial functions: the annuity functions Fv, Pv, Pmt, Nper, IPmt, PPmt and Rate over the
// cash-flow equation, the net present value Npv, the internal rates of return Irr and Mirr, and
// the depreciations Sln, Syd and Ddb.
// Money paid out is negative, money received positive; every result is a Number. Fv, Pv, Pmt,
// IPmt, PPmt and Npv take the closed forms of the cash flows in double-double arithmetic, so
// their results are the true values rounded; Rate polishes its root on the same exact balance.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "engine/evaluator_shapes.h"
#include "engine/ranges.h"
#include "engine/stack_ops.h"
#include "functions/double_double.h"
#include "functions/families.h"
#include "statistics/root_finding.h"

namespace kavel {
namespace {

// The cash-flow equation in its fixed order of operations, which decides the last digits: the
// results at a rate of 0, where the closed forms below divide 0 by 0, and where those leave
// double's range, so that what overflows gives what it always gave.

double FutureValueInOrder(double r, double n, double pmt, double pv, double t) {
  if (r == 0) return -(n * pmt + pv);
  const double w = std::pow(1 + r, n);
  return -((((r * t + 1) * (pmt / r)) * (w - 1)) + w * pv);
}

double PresentValueInOrder(double r, double n, double pmt, double fv, double t) {
  if (r == 0) return (-fv) - n * pmt;
  const double w = std::pow(1 + r, n);
  return -(((((r * t + 1) * (pmt / r)) * (w - 1)) + fv) / w);
}

double PaymentInOrder(double r, double n, double pv, double fv, double t) {
  if (r == 0) return -((pv + fv) / n);
  const double w = std::pow(1 + r, n);
  return -(((w * pv + fv) * r) / ((r * t + 1) * (w - 1)));
}

// The rate times the balance after per + t - 1 periods.
double InterestPaymentInOrder(double r, double per, double n, double pv, double fv, double t) {
  const double payment = PaymentInOrder(r, n, pv, fv, t);
  return FutureValueInOrder(r, (per + t) - 1, payment, pv, t) * r;
}

double PrincipalPaymentInOrder(double r, double per, double n, double pv, double fv, double t) {
  return PaymentInOrder(r, n, pv, fv, t) - InterestPaymentInOrder(r, per, n, pv, fv, t);
}

// (1 + r)^m and (1 + r)^m - 1, each to about 30 significant digits whatever the rate.
struct Growth {
  DoubleDouble power, minusOne;
};

// (1 + a)(1 + b) - 1 is a + (1 + a) b, two terms of one sign.
Growth Compose(const Growth& a, const Growth& b) {
  return {a.power * b.power, a.minusOne + a.power * b.minusOne};
}

inline constexpr double kExponentLimit = 710;  // e^z overflows beyond it, and falls to 0 below -it
inline constexpr int kSeriesTerms = 10;        // w^10 / 10! is below 1e-33 w for |w| <= 2^-10
inline constexpr double kNegligible = 1e-33;

// e^z and e^z - 1 (continuous growth at the rate z) without the C library, whose last bits
// differ from one platform to another: the series of e^w - 1 at w = z / 2^k, |w| <= 2^-10, then
// k doublings e^2w - 1 = (e^w - 1)(e^w - 1 + 2), which cancel nothing; below -1 from e^-z.
Growth ContinuousGrowth(DoubleDouble z) {
  if (!(std::fabs(z.hi) < kExponentLimit)) return {{std::exp(z.hi)}, {std::expm1(z.hi)}};
  if (z.hi < -1) {
    const Growth opposite = ContinuousGrowth(-z);
    return {DoubleDouble{1} / opposite.power, -opposite.minusOne / opposite.power};
  }
  const int halvings = std::max(0, std::ilogb(z.hi) + 11);
  const DoubleDouble w{std::ldexp(z.hi, -halvings), std::ldexp(z.lo, -halvings)};
  DoubleDouble term = w;
  DoubleDouble minusOne = w;
  for (int j = 2; j <= kSeriesTerms && std::fabs(term.hi) > kNegligible * std::fabs(w.hi); ++j) {
    term = term * w / j;
    minusOne = minusOne + term;
  }
  for (int i = 0; i < halvings; ++i) minusOne = minusOne * (minusOne + 2);
  return {minusOne + 1, minusOne};
}

// ln y from y and y - 1, the rate of continuous growth that gives y: the C library's log1p as an
// estimate L, then one Newton step on e^L = y with the exact e^-L, which leaves none of the
// library's bits: ln y = L + ln(1 + d) with 1 + d = y e^-L within 1e-15 of 1.
DoubleDouble ContinuousRate(const Growth& y) {
  const double estimate = std::log1p(y.minusOne.hi);
  const Growth back = ContinuousGrowth(DoubleDouble{-estimate});
  const DoubleDouble d = std::fabs(y.minusOne.hi) < 1 ? y.minusOne + back.minusOne * y.power
                                                      : y.power * back.power + -1;
  return DoubleDouble{estimate} + (d - d * d * 0.5);
}

// For the fraction of a period, and for counts of periods beyond any whole double.
Growth GrowthByLogarithm(double r, DoubleDouble m) {
  return ContinuousGrowth(ContinuousRate({TwoSum(1, r), {r}}) * m);
}

// (1 + r)^k for a whole count k, by square and multiply from its highest bit over 1 + r as an
// exact double-double. Where the power stays near 1, its distance from 1 is carried instead,
// as (1 + a)^2 - 1 = a (a + 2) and (1 + a)(1 + r) - 1 = a + r (a + 1): subtracting 1 at the
// end would leave 1.1e-16 / |r| of relative error, four digits at 1e-12.
Growth WholeGrowth(double r, std::uint64_t k) {
  const int highestBit = std::bit_width(k) - 1;
  if (std::fabs(static_cast<double>(k) * r) < 1) {
    DoubleDouble a;
    for (int bit = highestBit; bit >= 0; --bit) {
      a = a * (a + 2);
      if (((k >> bit) & 1) != 0) a = a + (a + 1) * r;
    }
    return {a + 1, a};
  }
  const DoubleDouble onePeriod = TwoSum(1, r);
  DoubleDouble power{1};
  for (int bit = highestBit; bit >= 0; --bit) {
    power = power * power;
    if (((k >> bit) & 1) != 0) power = power * onePeriod;
  }
  return {power, power + -1};
}

inline constexpr double kWholeDoubles = 0x1p53;  // from here on every double is whole

// Over m periods, m given as a double-double so that a difference of two counts is exact.
Growth GrowthOver(double r, DoubleDouble m) {
  const double whole = std::trunc(m.hi);
  if (!(std::fabs(whole) < kWholeDoubles)) return GrowthByLogarithm(r, m);
  Growth growth = WholeGrowth(r, static_cast<std::uint64_t>(std::fabs(whole)));
  if (whole < 0) growth = {DoubleDouble{1} / growth.power, -growth.minusOne / growth.power};
  const DoubleDouble fraction = TwoSum(m.hi - whole, m.lo);
  return fraction.hi == 0 ? growth : Compose(growth, GrowthByLogarithm(r, fraction));
}

Growth GrowthOver(double r, double m) {
  return GrowthOver(r, DoubleDouble{m});
}

// 1 + r t: the payments of each period are made a period earlier with t = 1.
DoubleDouble TimingFactor(double r, double t) {
  return t == 0 ? DoubleDouble{1} : TwoSum(1, r);
}

// The closed forms, with W = (1 + r)^n and M = W - 1; M / r, the annuity factor, stays near n as
// the rate goes to 0.

double ExactFutureValue(double r, double n, double pmt, double pv, double t) {
  const Growth w = GrowthOver(r, n);
  return (-(TimingFactor(r, t) * pmt * (w.minusOne / r) + w.power * pv)).hi;
}

double ExactPresentValue(double r, double n, double pmt, double fv, double t) {
  const Growth w = GrowthOver(r, n);
  return (-((TimingFactor(r, t) * pmt * (w.minusOne / r) + fv) / w.power)).hi;
}

double ExactPayment(double r, double n, double pv, double fv, double t) {
  const Growth w = GrowthOver(r, n);
  return (-((w.power * pv + fv) / (TimingFactor(r, t) * (w.minusOne / r)))).hi;
}

// The periods before the balance that a period's interest is taken on, k = per + t - 1, and the
// n - k after it. With them the payment never needs rounding: the balance after k periods is
// (fv M_k - pv W_k M_{n-k}) / M_n, which keeps its digits in the last periods where the fixed
// order takes a small balance as the difference of two large ones.
struct PeriodSplit {
  Growth before, after;
  DoubleDouble annuityFactor;  // M_n / r
};

// M_n = W_k M_{n-k} + M_k adds two terms of one sign for a period within the term; for one
// outside it they cancel, and M_n is worked out on its own.
PeriodSplit SplitAtPeriod(double r, double per, double n, double t) {
  const double k = (per + t) - 1;
  const Growth before = GrowthOver(r, k);
  const Growth after = GrowthOver(r, TwoSum(n, -k));
  const DoubleDouble allMinusOne = k >= 0 && k <= n
                                       ? before.power * after.minusOne + before.minusOne
                                       : GrowthOver(r, n).minusOne;
  return {before, after, allMinusOne / r};
}

double ExactInterestPayment(double r, double per, double n, double pv, double fv, double t) {
  const PeriodSplit split = SplitAtPeriod(r, per, n, t);
  const DoubleDouble balanceTimesM =
      split.before.minusOne * fv - split.before.power * split.after.minusOne * pv;
  return (balanceTimesM / split.annuityFactor).hi;
}

// The payment less the interest, worked into one fraction so that nothing cancels where the
// principal is a tiny part of the payment (the first periods of a long loan):
// -(pv W_k (1 - r t M_{n-k}) + fv (1 + (1 + r t) M_k)) / ((1 + r t) M_n / r).
double ExactPrincipalPayment(double r, double per, double n, double pv, double fv, double t) {
  const PeriodSplit split = SplitAtPeriod(r, per, n, t);
  const DoubleDouble timing = TimingFactor(r, t);
  const DoubleDouble onPresent =
      split.before.power * (DoubleDouble{1} - split.after.minusOne * (r * t)) * pv;
  const DoubleDouble onFuture = (timing * split.before.minusOne + 1) * fv;
  return (-((onPresent + onFuture) / (timing * split.annuityFactor))).hi;
}

template <class... Args>
double ExactOrInOrder(double (*exact)(double, Args...), double (*inOrder)(double, Args...),
                      double r, Args... args) {
  if (r != 0) {
    const double result = exact(r, args...);
    if (std::isfinite(result)) return result;
  }
  return inOrder(r, args...);
}

double FutureValue(double r, double n, double pmt, double pv, double t) {
  return ExactOrInOrder(ExactFutureValue, FutureValueInOrder, r, n, pmt, pv, t);
}

double PresentValue(double r, double n, double pmt, double fv, double t) {
  return ExactOrInOrder(ExactPresentValue, PresentValueInOrder, r, n, pmt, fv, t);
}

double Payment(double r, double n, double pv, double fv, double t) {
  return ExactOrInOrder(ExactPayment, PaymentInOrder, r, n, pv, fv, t);
}

double InterestPayment(double r, double per, double n, double pv, double fv, double t) {
  return ExactOrInOrder(ExactInterestPayment, InterestPaymentInOrder, r, per, n, pv, fv, t);
}

double PrincipalPayment(double r, double per, double n, double pv, double fv, double t) {
  return ExactOrInOrder(ExactPrincipalPayment, PrincipalPaymentInOrder, r, per, n, pv, fv, t);
}

// Below this rate Nper's fixed order loses digits: 1 + r keeps r only to half a unit in the last
// place of 1 (1.1e-16), about 1.1e-16 / |r| relative to r. From 1 % up that is 1.1e-14 or less,
// and Nper keeps its fixed order and its results bit for bit; below, it takes log1p of the rate
// and of its ratio's distance from 1. Npv switches its form of the discounts at the same rate.
inline constexpr double kTinyRate = 0.01;

bool IsTiny(double r) {
  return std::fabs(r) < kTinyRate;
}

// At a tiny rate z is tiny too, and the logarithms take their arguments' distance from 1:
// (1 - z fv) / (z pv + 1) is 1 - z (pv + fv) / (z pv + 1).
double PeriodCount(double r, double pmt, double pv, double fv, double t) {
  if (r == 0) return -((pv + fv) / pmt);
  const double u = (r * t + 1) * (pmt / r);
  const double z = 1 / u;
  if (IsTiny(r)) return std::log1p(-(z * (pv + fv)) / (z * pv + 1)) / std::log1p(r);
  return std::log((1 - z * fv) / (z * pv + 1)) / std::log(1 + r);
}

struct Annuity {
  double n, pmt, pv, fv, t;
};

// The cash-flow equation at the trial rate x; Rate looks for its root.
double AnnuityBalance(double x, const Annuity& a) {
  const double u = std::pow(1 + x, a.n);
  return ((((u - 1) / x) * (x * a.t + 1)) * a.pmt + u * a.pv) + a.fv;
}

// The derivative of AnnuityBalance with respect to x.
double AnnuitySlope(double x, const Annuity& a) {
  const double q = std::pow(1 + x, a.n - 1);
  const double u = (1 + x) * q;
  const double h = ((((q * x) * a.n - u) + 1) * (x * a.t + 1)) * a.pmt / (x * x);
  const double k = (((u - 1) / x) * a.pmt) * a.t;
  return (h + k) + (q * a.n) * a.pv;
}

struct RateEstimate {
  double rate;
  bool settled;
};

inline constexpr double kRateTolerance = 1e-7;
inline constexpr int kRateSteps = 21;  // Newton steps after the first estimate

// Newton's method from the guess: settles when two successive estimates come within the
// tolerance. An estimate that is not a number (a zero slope) also ends the search, and is
// returned as the rate.
RateEstimate SolveRate(const Annuity& a, double guess) {
  const auto step = [&a](double x) { return x - AnnuityBalance(x, a) / AnnuitySlope(x, a); };
  double previous = guess;
  double current = step(guess);
  for (int i = 0; i < kRateSteps; ++i) {
    if (!(std::fabs(current - previous) > kRateTolerance)) return {current, true};
    previous = current;
    current = step(current);
  }
  return {current, false};
}

// The cash-flow equation continued to x = 0 by its limit, where AnnuityBalance divides 0 by 0.
double BalanceAt(double x, const Annuity& a) {
  if (x == 0) return (a.n * a.pmt + a.pv) + a.fv;
  return AnnuityBalance(x, a);
}

// Trial rates for bracketing a root, from losing almost everything each period to 1000 %.
inline constexpr double kTrialRates[] = {
    -0.999, -0.99, -0.9,  -0.5, -0.2, -0.1, -0.05, -0.02, -0.01, -0.001, -1e-4, 0, 1e-4,
    0.001,  0.002, 0.005, 0.01, 0.02, 0.05, 0.1,   0.2,   0.5,   1,      2,     5, 10};
inline constexpr int kBisectionSteps = 200;  // far more than halving a double's range needs

struct Bracket {
  double low, high;  // the balance differs in sign at the two ends, or is 0 where they meet
};

double DistanceTo(double guess, const Bracket& bracket) {
  if (guess < bracket.low) return bracket.low - guess;
  return std::max(0.0, guess - bracket.high);
}

// Of the trial rates where the balance is 0 and the adjacent pairs across which it changes sign,
// the one nearest the guess; rates where the balance is not finite are passed over.
std::optional<Bracket> BracketRoot(const Annuity& a, double guess) {
  std::optional<Bracket> nearest;
  const auto consider = [&](const Bracket& bracket) {
    if (!nearest || DistanceTo(guess, bracket) < DistanceTo(guess, *nearest)) nearest = bracket;
  };
  std::optional<double> last;
  double lastBalance = 0;
  for (const double x : kTrialRates) {
    const double balance = BalanceAt(x, a);
    if (!std::isfinite(balance)) continue;
    if (balance == 0) consider({x, x});
    if (last && lastBalance != 0 && balance != 0 && (lastBalance < 0) != (balance < 0)) {
      consider({*last, x});
    }
    last = x;
    lastBalance = balance;
  }
  return nearest;
}

// Halves the bracket until no double lies between its ends, or the balance is 0.
double Bisect(const Annuity& a, Bracket bracket) {
  const bool lowIsNegative = BalanceAt(bracket.low, a) < 0;
  for (int i = 0; i < kBisectionSteps; ++i) {
    const double middle = bracket.low + (bracket.high - bracket.low) / 2;
    if (middle <= bracket.low || middle >= bracket.high) break;
    const double balance = BalanceAt(middle, a);
    if (balance == 0) return middle;
    (balance < 0) == lowIsNegative ? bracket.low = middle : bracket.high = middle;
  }
  return std::fabs(BalanceAt(bracket.low, a)) <= std::fabs(BalanceAt(bracket.high, a))
             ? bracket.low
             : bracket.high;
}

// The cash-flow equation at x in double-double arithmetic: at a root its terms cancel, and
// AnnuityBalance's own rounding would decide the root's last digits.
double ExactBalance(double x, const Annuity& a) {
  if (x == 0) return ((TwoProduct(a.n, a.pmt) + a.pv) + a.fv).hi;
  const Growth u = GrowthOver(x, a.n);
  return (TimingFactor(x, a.t) * a.pmt * (u.minusOne / x) + u.power * a.pv + a.fv).hi;
}

// Each Newton step doubles the correct digits; a settled estimate needs two or three.
inline constexpr int kPolishSteps = 8;

// Newton steps on the exact balance while they bring it closer to 0: the root to the last bit.
// A step that does not (at the root, or where the slope has lost its digits) ends the polish.
double PolishRoot(const Annuity& a, double x) {
  double balance = ExactBalance(x, a);
  for (int i = 0; i < kPolishSteps && balance != 0; ++i) {
    const double next = x - balance / AnnuitySlope(x, a);
    const double nextBalance = ExactBalance(next, a);
    if (!(std::fabs(nextBalance) < std::fabs(balance))) break;
    x = next;
    balance = nextBalance;
  }
  return x;
}

// Newton's method first; where it does not settle, a root bracketed between trial rates and
// bisected, when there is one. Whether a rate is found is theirs to decide; the rate found is
// then polished.
RateEstimate FindRate(const Annuity& a, double guess) {
  RateEstimate estimate = SolveRate(a, guess);
  if (!estimate.settled) {
    const std::optional<Bracket> bracket = BracketRoot(a, guess);
    if (!bracket) return estimate;
    estimate = {Bisect(a, *bracket), true};
  }
  return {PolishRoot(a, estimate.rate), true};
}

// Any timing other than 0 means payments at the start of each period.
double Timing(double type) {
  return type != 0 ? 1 : 0;
}

// Pops the call's arguments with PopNumber, the last one first, into the leading slots of
// `args`; the slots of optional arguments not given keep their defaults. A count beyond the
// function's arguments (only a damaged block can carry one) is dropped unread.
template <std::size_t N>
std::array<double, N> PopNumbers(std::array<double, N> args) {
  const int count = std::min<int>(ArgCount(), N);
  DropValues(ArgCount() - count);
  for (int i = count - 1; i >= 0; --i) args[i] = PopNumber();
  return args;
}

// Fv, Pv, Pmt, Nper, IPmt and PPmt: numeric arguments whose optional ones default to 0 and
// whose last one is the payment timing.
template <auto Formula, std::size_t N>
void AnnuityEvaluator() {
  std::array<double, N> args = PopNumbers<N>({});
  if (!CheckPendingError()) return;
  args[N - 1] = Timing(args[N - 1]);
  PushNumber(std::apply(Formula, args));
}

void Rate() {
  const auto [n, pmt, pv, fv, type, guess] = PopNumbers<6>({0, 0, 0, 0, 0, 0.1});
  const RateEstimate estimate = FindRate({n, pmt, pv, fv, Timing(type)}, guess);
  if (!CheckPendingError()) return;
  if (estimate.settled) {
    PushNumber(estimate.rate);
  } else {
    PushError(ErrNum);
  }
}

// The k-th value divided by (1 + rate)^k, the factor built up period by period: in the fixed
// order where the exact sums leave double's range.
double DiscountedSum(double rate, std::span<const double> values) {
  double factor = 1;
  double sum = 0;
  for (const double value : values) {
    factor = (rate + 1) * factor;
    sum = value / factor + sum;
  }
  return sum;
}

// The same sum in double-double arithmetic, so values of alternating sign keep their digits.
double ExactDiscountedSum(double rate, std::span<const double> values) {
  const DoubleDouble growth = TwoSum(1, rate);
  DoubleDouble factor{1};
  DoubleDouble sum;
  for (const double value : values) {
    factor = factor * growth;
    sum = sum + DoubleDouble{value} / factor;
  }
  return sum.hi;
}

// At a tiny rate, the values plus their discounts value * ((1 + rate)^-k - 1), summed apart: values
// that cancel leave the discounts, which keep their digits. The discount is carried from period to
// period as d' = (d - rate) / (1 + rate), never as a difference from 1.
double ExactDiscountedSumAtTinyRate(double rate, std::span<const double> values) {
  const DoubleDouble growth = TwoSum(1, rate);
  DoubleDouble discount;
  DoubleDouble sumOfValues;
  DoubleDouble sumOfDiscounts;
  for (const double value : values) {
    discount = (discount + -rate) / growth;
    sumOfValues = sumOfValues + value;
    sumOfDiscounts = sumOfDiscounts + discount * value;
  }
  return (sumOfValues + sumOfDiscounts).hi;
}

double NetPresentValue(double rate, std::span<const double> values) {
  const double exact =
      IsTiny(rate) ? ExactDiscountedSumAtTinyRate(rate, values) : ExactDiscountedSum(rate, values);
  return std::isfinite(exact) ? exact : DiscountedSum(rate, values);
}

// The values lie above the rate and are visited in argument order, the deepest first. Only
// Number cells count as periods (read in place: a Number needs no conversion); every other
// cell, an error included, is dropped unread, so only the rate can record an error.
void Npv() {
  const int valueCount = ArgCount() - 1;
  std::vector<double> values;
  std::int32_t rangeError = 0;
  for (int fromTop = valueCount - 1; fromTop >= 0; --fromTop) {
    const ValueCell& cell = StackCell(fromTop);
    if (cell.type == ValueType::Number) values.push_back(cell.Double());
    if (cell.type != ValueType::RangeRef) continue;
    // A range gives its numbers and dates in reading order; its first error is the result.
    const RangeArgument range(cell);
    range.ForEach([&](const ValueCell& inRange) {
      if (inRange.IsNumeric()) values.push_back(inRange.Double());
      if (inRange.type == ValueType::Error && rangeError == 0) rangeError = inRange.Int32();
    });
    if (PendingError() != 0 && rangeError == 0) rangeError = PendingError();
    if (rangeError != 0) break;
  }
  DropValues(valueCount);
  if (rangeError != 0) SetPendingError(rangeError);
  const double rate = PopNumber();
  if (!CheckPendingError()) return;
  if (rate == -1) {
    PushError(ErrDiv0);
    return;
  }
  PushNumber(NetPresentValue(rate, values));
}

// The net present value of the cash flows at periods 0, 1, ... at rate r, and its derivative.
struct PresentValueAt {
  double value = 0;
  double slope = 0;
};

PresentValueAt DiscountAt(std::span<const double> flows, double r) {
  PresentValueAt at;
  double discount = 1;
  for (std::size_t i = 0; i < flows.size(); ++i) {
    at.value += flows[i] * discount;
    at.slope -= static_cast<double>(i) * flows[i] * discount / (1 + r);
    discount /= 1 + r;
  }
  return at;
}

// Newton's method from the guess, to the last digit; where it does not settle, the root the
// search widening from the guess brackets (statistics/root_finding.h). None without a root.
std::optional<double> InternalRate(std::span<const double> flows, double guess) {
  double r = guess;
  for (int step = 0; step < 60 && r > -1; ++step) {
    const PresentValueAt at = DiscountAt(flows, r);
    if (at.value == 0) return r;
    if (at.slope == 0 || !std::isfinite(at.value) || !std::isfinite(at.slope)) break;
    const double next = r - at.value / at.slope;
    if (std::fabs(next - r) <= 4e-16 * std::max(1.0, std::fabs(r))) return next;
    r = next;
  }
  const RootFunction balance = [&](double x) -> std::optional<double> {
    if (!(x > -1)) return std::nullopt;
    const double value = DiscountAt(flows, x).value;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
  };
  RootSearch search;
  search.start = guess > -1 ? guess : 0;
  search.lowest = std::nextafter(-1.0, 0.0);
  const RootResult root = FindRoot(balance, search);
  if (root.outcome != RootOutcome::Found) return std::nullopt;
  return root.x;
}

// The flows of a range: its numbers and dates; its first error is the result, and a flow in
// and a flow out are needed.
bool PopFlows(std::vector<double>& flows) {
  const RangeArgument range;
  RangeNumbers numbers = NumbersOf(range);
  if (numbers.error != 0) SetPendingError(numbers.error);
  flows = std::move(numbers.values);
  return CheckPendingError();
}

bool HasFlowsBothWays(std::span<const double> flows) {
  return std::ranges::any_of(flows, [](double v) { return v > 0; }) &&
         std::ranges::any_of(flows, [](double v) { return v < 0; });
}

void Irr() {
  const double guess = ArgCount() == 2 ? PopNumber() : 0.1;
  std::vector<double> flows;
  if (!PopFlows(flows)) return;
  if (!HasFlowsBothWays(flows)) return PushError(ErrNum);
  const std::optional<double> rate = InternalRate(flows, guess);
  if (!rate) return PushError(ErrNum);
  PushNumber(*rate);
}

// The payments out discounted at the finance rate, the receipts grown to the last period at the
// reinvestment rate: (receipts / -payments)^(1 / (n - 1)) - 1.
void Mirr() {
  const double reinvestRate = PopNumber();
  const double financeRate = PopNumber();
  std::vector<double> flows;
  if (!PopFlows(flows)) return;
  if (!HasFlowsBothWays(flows) || flows.size() < 2) return PushError(ErrDiv0);
  const auto last = static_cast<double>(flows.size() - 1);
  double payments = 0;
  double receipts = 0;
  for (std::size_t i = 0; i < flows.size(); ++i) {
    const auto period = static_cast<double>(i);
    if (flows[i] < 0) payments += flows[i] / std::pow(1 + financeRate, period);
    else receipts += flows[i] * std::pow(1 + reinvestRate, last - period);
  }
  PushNumber(std::pow(receipts / -payments, 1 / last) - 1);
}

void Sln() {
  const auto [cost, salvage, life] = PopNumbers<3>({});
  if (!CheckPendingError()) return;
  if (life == 0) {
    PushError(ErrDiv0);
    return;
  }
  PushNumber((cost - salvage) / life);
}

// per is not rounded, and per = 0 is accepted.
void Syd() {
  const auto [cost, salvage, life, per] = PopNumbers<4>({});
  if (!CheckPendingError()) return;
  if (!(life > 0 && per <= life && per >= 0 && salvage >= 0)) {
    PushError(ErrNum);
    return;
  }
  PushNumber(((((life - per) + 1) * (cost - salvage)) * 2) / ((life + 1) * life));
}

// The depreciation is walked year by year; a period beyond this many years (reachable only
// with a huge or infinite life) gives ErrNum rather than a walk without practical end.
inline constexpr double kMaxDepreciationYears = 1'000'000;

// Declining balance: each year takes factor / life of the book value, never going below the
// salvage; the result is the depreciation of year floor(period), 0 before the first year.
void Ddb() {
  const auto [cost, salvage, life, period, factor] = PopNumbers<5>({0, 0, 0, 0, 2});
  if (!CheckPendingError()) return;
  if (!(factor > 0 && period > 0 && life > 0 && salvage >= 0 && cost >= 0 && life >= period) ||
      period > kMaxDepreciationYears) {
    PushError(ErrNum);
    return;
  }
  const int years = static_cast<int>(period);
  const double rate = 1 / life;
  double book = cost;
  double result = 0;
  for (int year = 1; year <= years; ++year) {
    double dep = (rate * book) * factor;
    book = book - dep;
    if (book < salvage) {
      dep = dep - (salvage - book);
      book = salvage;
    }
    if (dep < 0) dep = 0;
    result = dep;
  }
  PushNumber(result);
}

constexpr EvaluatorBinding kFinancialEvaluators[] = {
    {u"Fv", &AnnuityEvaluator<FutureValue, 5>},
    {u"Pmt", &AnnuityEvaluator<Payment, 5>},
    {u"IPmt", &AnnuityEvaluator<InterestPayment, 6>},
    {u"Nper", &AnnuityEvaluator<PeriodCount, 5>},
    {u"PPmt", &AnnuityEvaluator<PrincipalPayment, 6>},
    {u"Rate", &Rate},
    {u"Pv", &AnnuityEvaluator<PresentValue, 5>},
    {u"Npv", &Npv},
    {u"Irr", &Irr},
    {u"Mirr", &Mirr},
    {u"Syd", &Syd},
    {u"Sln", &Sln},
    {u"Ddb", &Ddb},
};

}  // namespace

std::span<const EvaluatorBinding> FinancialEvaluators() {
  return kFinancialEvaluators;
}

}  // namespace kavel
