// Financial functions: the annuity functions Fv, Pv, Pmt, Nper, IPmt, PPmt and Rate over the
// cash-flow equation, the net present value Npv, the internal rates of return Irr and Mirr, and
// the depreciations Sln, Syd and Ddb.
// Money paid out is negative, money received positive; every result is a Number. At tiny rates
// the annuity functions (Rate apart) and Npv take log1p and expm1 where subtraction cancels.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "engine/evaluator_shapes.h"
#include "engine/ranges.h"
#include "engine/stack_ops.h"
#include "functions/families.h"
#include "statistics/root_finding.h"

namespace kavel {
namespace {

// Below this rate the fixed order of operations loses digits. 1 + r keeps r only to half a unit
// in the last place of 1 (1.1e-16), and (1 + r)^n - 1 carries that error relative to r: about
// 1.1e-16 / |r|, ten digits left at 1e-6 and four at 1e-12. From 1 % up it is 1.1e-14 or less,
// no more than the order loses anyway by raising the rounded 1 + r to the n-th power (n times
// 1.1e-16: 4e-14 over 360 periods), so rates from 1 % up keep that order and its results bit for
// bit. Below it, (1 + r)^n - 1 is expm1(n log1p(r)), right to a few units in the last place.
inline constexpr double kTinyRate = 0.01;

bool IsTiny(double r) {
  return std::fabs(r) < kTinyRate;
}

// (1 + r)^n and (1 + r)^n - 1.
struct Growth {
  double power, minusOne;
};

Growth GrowthOver(double r, double n) {
  if (!IsTiny(r)) {
    const double w = std::pow(1 + r, n);
    return {w, w - 1};
  }
  const double exponent = n * std::log1p(r);
  return {std::exp(exponent), std::expm1(exponent)};
}

// The cash-flow helpers. The operations follow a fixed order: it decides the last digits.

double FutureValue(double r, double n, double pmt, double pv, double t) {
  if (r == 0) return -(n * pmt + pv);
  const Growth w = GrowthOver(r, n);
  return -((((r * t + 1) * (pmt / r)) * w.minusOne) + w.power * pv);
}

double PresentValue(double r, double n, double pmt, double fv, double t) {
  if (r == 0) return (-fv) - n * pmt;
  const Growth w = GrowthOver(r, n);
  return -(((((r * t + 1) * (pmt / r)) * w.minusOne) + fv) / w.power);
}

double Payment(double r, double n, double pv, double fv, double t) {
  if (r == 0) return -((pv + fv) / n);
  const Growth w = GrowthOver(r, n);
  return -(((w.power * pv + fv) * r) / ((r * t + 1) * w.minusOne));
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

// The rate times the balance after per + t - 1 periods.
double InterestPayment(double r, double per, double n, double pv, double fv, double t) {
  const double payment = Payment(r, n, pv, fv, t);
  return FutureValue(r, (per + t) - 1, payment, pv, t) * r;
}

double PrincipalPayment(double r, double per, double n, double pv, double fv, double t) {
  return Payment(r, n, pv, fv, t) - InterestPayment(r, per, n, pv, fv, t);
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

// Newton's method first; where it does not settle, a root bracketed between trial rates and
// bisected, when there is one.
RateEstimate FindRate(const Annuity& a, double guess) {
  const RateEstimate newton = SolveRate(a, guess);
  if (newton.settled) return newton;
  const std::optional<Bracket> bracket = BracketRoot(a, guess);
  if (!bracket) return newton;
  return {Bisect(a, *bracket), true};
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

// The k-th value divided by (1 + rate)^k, the factor built up period by period.
double DiscountedSum(double rate, std::span<const double> values) {
  double factor = 1;
  double sum = 0;
  for (const double value : values) {
    factor = (rate + 1) * factor;
    sum = value / factor + sum;
  }
  return sum;
}

// The same sum as the values plus their discounts, value * expm1(-k log1p(rate)), summed apart:
// values that nearly cancel leave the discounts, which keep their digits.
double DiscountedSumAtTinyRate(double rate, std::span<const double> values) {
  const double perPeriod = std::log1p(rate);
  double sumOfValues = 0;
  double sumOfDiscounts = 0;
  double periods = 0;
  for (const double value : values) {
    periods += 1;
    sumOfValues += value;
    sumOfDiscounts += value * std::expm1(-periods * perPeriod);
  }
  return sumOfValues + sumOfDiscounts;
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
  PushNumber(IsTiny(rate) ? DiscountedSumAtTinyRate(rate, values)
                          : DiscountedSum(rate, values));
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
