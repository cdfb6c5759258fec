// The statistics of ranges: the order statistics Large, Small, Percentile, Percentrank, Rank and
// Trimmean; the two-series statistics Correl, Pearson, Rsq, Covar, Slope, Intercept, Steyx and
// Forecast (over the pairs whose cells both hold numbers); the tests Chitest, Ftest and Ztest;
// and Prob. A range gives its numbers and dates, and its first error is the result; any value
// that is not a range is a range of one cell.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "engine/evaluator_shapes.h"
#include "engine/ranges.h"
#include "engine/shown_digits.h"
#include "engine/stack_ops.h"
#include "statistics/families.h"
#include "statistics/kernels.h"
#include "statistics/samples.h"

namespace kavel {
namespace {

// Pops a range and gives its numbers; false when its error, or one pending, is the result.
bool PopRangeNumbers(std::vector<double>& values) {
  const RangeArgument range;
  RangeNumbers numbers = NumbersOf(range);
  if (numbers.error != 0) SetPendingError(numbers.error);
  values = std::move(numbers.values);
  return CheckPendingError();
}

// ---- Order statistics ----

// The k-th largest or smallest, k rounded up to a whole count: 1 to the number of values.
template <class Order>
void Nth(Order before) {
  const double k = std::ceil(PopNumber());
  std::vector<double> values;
  if (!PopRangeNumbers(values)) return;
  if (!(k >= 1 && k <= static_cast<double>(values.size()))) return PushError(ErrNum);
  const auto nth = values.begin() + static_cast<std::ptrdiff_t>(k - 1);
  std::ranges::nth_element(values, nth, before);
  PushNumber(*nth);
}

void Large() { Nth(std::ranges::greater{}); }
void Small() { Nth(std::ranges::less{}); }

// Between the values around the rank p·(n − 1), counted from 0, linearly.
void Percentile() {
  const double p = PopNumber();
  std::vector<double> values;
  if (!PopRangeNumbers(values)) return;
  if (values.empty() || !(p >= 0 && p <= 1)) return PushError(ErrNum);
  std::ranges::sort(values);
  const double rank = p * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(rank));
  const double fraction = rank - static_cast<double>(below);
  const double low = values[below];
  PushNumber(fraction == 0 ? low : low + fraction * (values[below + 1] - low));
}

// The share of the values below x, (values below) / (n − 1), linear between two values; cut to
// `significance` decimals as the value shows, so that 0.29 stays 0.29.
void Percentrank() {
  const double significance = ArgCount() == 3 ? std::trunc(PopNumber()) : 3;
  const double x = PopNumber();
  std::vector<double> values;
  if (!PopRangeNumbers(values)) return;
  if (values.empty() || significance < 1) return PushError(ErrNum);
  std::ranges::sort(values);
  if (x < values.front() || x > values.back()) return PushError(ErrNA);
  if (values.size() == 1) return PushNumber(1);
  const auto below = std::ranges::lower_bound(values, x);
  const auto rank = static_cast<double>(below - values.begin());
  double share = rank;
  if (*below != x) {
    const double low = *(below - 1);
    share = rank - 1 + (x - low) / (*below - low);
  }
  share /= static_cast<double>(values.size() - 1);
  PushNumber(RoundedAsShown(share, static_cast<int>(std::min(significance, 300.0)),
                            Rounding::TowardZero));
}

// 1 for the largest (order 0, the default) or the smallest; equal values share the first rank.
// A number that is not among the values has no rank: !!NA.
void Rank() {
  const bool ascending = ArgCount() == 3 && PopNumber() != 0;
  const RangeArgument range;
  const RangeNumbers numbers = NumbersOf(range);
  if (numbers.error != 0) SetPendingError(numbers.error);
  const double number = PopNumber();
  if (!CheckPendingError()) return;
  if (std::ranges::find(numbers.values, number) == numbers.values.end()) return PushError(ErrNA);
  const auto before = std::ranges::count_if(numbers.values, [&](double value) {
    return ascending ? value < number : value > number;
  });
  PushNumber(static_cast<double>(before + 1));
}

// The mean without the highest and lowest values: n·percent of them, rounded down to an even
// count, half at each end.
void Trimmean() {
  const double percent = PopNumber();
  std::vector<double> values;
  if (!PopRangeNumbers(values)) return;
  if (values.empty() || !(percent >= 0 && percent < 1)) return PushError(ErrNum);
  std::ranges::sort(values);
  const auto cut = static_cast<std::size_t>(std::floor(static_cast<double>(values.size()) * percent / 2));
  double sum = 0;
  for (std::size_t i = cut; i < values.size() - cut; ++i) sum += values[i];
  PushNumber(sum / static_cast<double>(values.size() - 2 * cut));
}

// ---- Two series ----

// Double-double numbers: a double and the rounding error beneath it, by the error-free sum and
// Dekker's product (no fused multiply-add, so every build gives the same bits).
struct Twofold {
  double hi = 0;
  double lo = 0;
};

Twofold TwoSum(double a, double b) {
  const double sum = a + b;
  const double b1 = sum - a;
  return {sum, (a - (sum - b1)) + (b - b1)};
}

Twofold FastTwoSum(double a, double b) {
  const double sum = a + b;
  return {sum, b - (sum - a)};
}

Twofold TwoProduct(double a, double b) {
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const auto split = [](double x) {
    const double t = kSplit * x;
    const double high = t - (t - x);
    return Twofold{high, x - high};
  };
  const double product = a * b;
  const Twofold sa = split(a);
  const Twofold sb = split(b);
  return {product, ((sa.hi * sb.hi - product) + sa.hi * sb.lo + sa.lo * sb.hi) + sa.lo * sb.lo};
}

Twofold operator+(Twofold a, Twofold b) {
  const Twofold sum = TwoSum(a.hi, b.hi);
  return FastTwoSum(sum.hi, sum.lo + a.lo + b.lo);
}
Twofold operator-(Twofold a) { return {-a.hi, -a.lo}; }
Twofold operator-(Twofold a, Twofold b) { return a + (-b); }
Twofold operator*(Twofold a, Twofold b) {
  const Twofold product = TwoProduct(a.hi, b.hi);
  return FastTwoSum(product.hi, product.lo + a.hi * b.lo + a.lo * b.hi);
}
Twofold operator/(Twofold a, Twofold b) {
  const double q = a.hi / b.hi;
  const Twofold rest = a - Twofold{q} * b;
  return FastTwoSum(q, rest.hi / b.hi);
}

// The means of the pairs and the sums of their deviations' products, in double-double: the
// intercept and the standard error subtract nearly equal terms, and keep every digit the
// doubles hold this way.
struct PairSums {
  std::size_t n = 0;
  Twofold meanX, meanY;
  Twofold xx, yy, xy;

  double Slope() const { return (xy / xx).hi; }
  double Intercept() const { return (meanY - xy / xx * meanX).hi; }
  double At(double x) const { return (meanY + xy / xx * (Twofold{x} - meanX)).hi; }
};

PairSums SumsOf(const NumberPairs& pairs) {
  PairSums sums;
  sums.n = pairs.x.size();
  if (sums.n == 0) return sums;
  for (std::size_t i = 0; i < sums.n; ++i) {
    sums.meanX = sums.meanX + Twofold{pairs.x[i]};
    sums.meanY = sums.meanY + Twofold{pairs.y[i]};
  }
  const Twofold n{static_cast<double>(sums.n)};
  sums.meanX = sums.meanX / n;
  sums.meanY = sums.meanY / n;
  for (std::size_t i = 0; i < sums.n; ++i) {
    const Twofold dx = Twofold{pairs.x[i]} - sums.meanX;
    const Twofold dy = Twofold{pairs.y[i]} - sums.meanY;
    sums.xx = sums.xx + dx * dx;
    sums.yy = sums.yy + dy * dy;
    sums.xy = sums.xy + dx * dy;
  }
  return sums;
}

// Pops the two series, the second on top; a series of y values comes first where the argument
// text says seriesY, seriesX. compute(sums) gives the result.
template <class Compute>
void OverPairs(bool yFirst, Compute compute) {
  const RangeArgument second;
  const RangeArgument first;
  if (!CheckPendingError()) return;
  const NumberPairs pairs = yFirst ? CollectPairs(second, first) : CollectPairs(first, second);
  if (pairs.error != 0) return PushError(pairs.error);
  PushResult(compute(SumsOf(pairs)));
}

NumberResult Correlation(const PairSums& s) {
  if (s.n == 0 || s.xx.hi == 0 || s.yy.hi == 0) return NumberResult::Error(ErrDiv0);
  return s.xy.hi / std::sqrt(s.xx.hi * s.yy.hi);
}

NumberResult SlopeOf(const PairSums& s) {
  if (s.n == 0 || s.xx.hi == 0) return NumberResult::Error(ErrDiv0);
  return s.Slope();
}

NumberResult InterceptOf(const PairSums& s) {
  if (s.n == 0 || s.xx.hi == 0) return NumberResult::Error(ErrDiv0);
  return s.Intercept();
}

void Correl() { OverPairs(false, Correlation); }
void Rsq() {
  OverPairs(true, [](const PairSums& s) {
    NumberResult r = Correlation(s);
    if (r.error == 0) r.value *= r.value;
    return r;
  });
}
void Covar() {
  OverPairs(false, [](const PairSums& s) {
    if (s.n == 0) return NumberResult::Error(ErrDiv0);
    return NumberResult(s.xy.hi / static_cast<double>(s.n));
  });
}
void Slope() { OverPairs(true, SlopeOf); }
void Intercept() { OverPairs(true, InterceptOf); }
void Steyx() {
  OverPairs(true, [](const PairSums& s) {
    if (s.n < 3 || s.xx.hi == 0) return NumberResult::Error(ErrDiv0);
    const double residual = std::max(0.0, (s.yy - s.xy * s.xy / s.xx).hi);
    return NumberResult(std::sqrt(residual / static_cast<double>(s.n - 2)));
  });
}

void Forecast() {
  const RangeArgument xs;
  const RangeArgument ys;
  const double x = PopNumber();
  if (!CheckPendingError()) return;
  const NumberPairs pairs = CollectPairs(xs, ys);
  if (pairs.error != 0) return PushError(pairs.error);
  const PairSums sums = SumsOf(pairs);
  if (sums.n == 0 || sums.xx.hi == 0) return PushError(ErrDiv0);
  PushNumber(sums.At(x));
}

// ---- Tests ----

// Σ (observed − expected)² / expected over the pairs; the ranges must have one shape. The degrees
// of freedom are (rows − 1)(columns − 1), or n − 1 for a single row or column.
void Chitest() {
  const RangeArgument expected;
  const RangeArgument observed;
  if (!CheckPendingError()) return;
  if (observed.Rows() != expected.Rows() || observed.Columns() != expected.Columns())
    return PushError(ErrNA);
  const NumberPairs pairs = CollectPairs(observed, expected);
  if (pairs.error != 0) return PushError(pairs.error);
  double statistic = 0;
  for (std::size_t i = 0; i < pairs.x.size(); ++i) {
    if (pairs.y[i] == 0) return PushError(ErrDiv0);
    statistic += (pairs.x[i] - pairs.y[i]) * (pairs.x[i] - pairs.y[i]) / pairs.y[i];
  }
  const int rows = observed.Rows();
  const int columns = observed.Columns();
  const double degrees = rows > 1 && columns > 1 ? static_cast<double>(rows - 1) * (columns - 1)
                                                 : static_cast<double>(rows * columns - 1);
  if (degrees < 1) return PushError(ErrNA);
  PushNumber(ChiSquareUpperTail(statistic, degrees));
}

// Whether the two samples' variances differ: twice the smaller tail of F = s₁²/s₂².
void Ftest() {
  std::vector<double> second;
  std::vector<double> first;
  if (!PopRangeNumbers(second)) return;
  if (!PopRangeNumbers(first)) return;
  if (first.size() < 2 || second.size() < 2) return PushError(ErrDiv0);
  const double v1 = StableVariance(first, VarianceOf::Sample);
  const double v2 = StableVariance(second, VarianceOf::Sample);
  if (v1 == 0 || v2 == 0) return PushError(ErrDiv0);
  const double upper = FUpperTail(v1 / v2, static_cast<double>(first.size() - 1),
                                  static_cast<double>(second.size() - 1));
  PushNumber(2 * std::min(upper, 1 - upper));
}

// The upper tail of the standard normal at (mean − x) / (σ / √n); σ is the sample's standard
// deviation unless given.
void Ztest() {
  const bool sigmaGiven = ArgCount() == 3;
  double sigma = sigmaGiven ? PopNumber() : 0;
  const double x = PopNumber();
  std::vector<double> values;
  if (!PopRangeNumbers(values)) return;
  if (values.empty()) return PushError(ErrDiv0);
  if (!sigmaGiven) {
    if (values.size() < 2) return PushError(ErrDiv0);
    sigma = std::sqrt(StableVariance(values, VarianceOf::Sample));
  }
  if (!(sigma > 0)) return PushError(ErrDiv0);
  double sum = 0;
  for (const double value : values) sum += value;
  const double mean = sum / static_cast<double>(values.size());
  const double z = (mean - x) / (sigma / std::sqrt(static_cast<double>(values.size())));
  PushNumber(NormalDistribution(-z, 0, 1, true));
}

// The sum of the probabilities of the values from low to high (high defaults to low). The
// probabilities lie between 0 and 1 and sum to 1.
void Prob() {
  const bool highGiven = ArgCount() == 4;
  const double highValue = highGiven ? PopNumber() : 0;
  const double low = PopNumber();
  const double high = highGiven ? highValue : low;
  const RangeArgument probabilities;
  const RangeArgument values;
  if (!CheckPendingError()) return;
  const NumberPairs pairs = CollectPairs(values, probabilities);
  if (pairs.error != 0) return PushError(pairs.error);
  double total = 0;
  double inside = 0;
  for (std::size_t i = 0; i < pairs.x.size(); ++i) {
    const double p = pairs.y[i];
    if (!(p >= 0 && p <= 1)) return PushError(ErrNum);
    total += p;
    if (pairs.x[i] >= low && pairs.x[i] <= high) inside += p;
  }
  if (std::fabs(total - 1) > 1e-12) return PushError(ErrNum);
  PushNumber(inside);
}

constexpr EvaluatorBinding kSeriesEvaluators[] = {
    {u"Large", &Large},         {u"Small", &Small},         {u"Percentile", &Percentile},
    {u"Percentrank", &Percentrank}, {u"Rank", &Rank},       {u"Trimmean", &Trimmean},
    {u"Correl", &Correl},       {u"Pearson", &Correl},      {u"Rsq", &Rsq},
    {u"Covar", &Covar},         {u"Slope", &Slope},         {u"Intercept", &Intercept},
    {u"Steyx", &Steyx},         {u"Forecast", &Forecast},   {u"Chitest", &Chitest},
    {u"Ftest", &Ftest},         {u"Ztest", &Ztest},         {u"Prob", &Prob},
};

}  // namespace

std::span<const EvaluatorBinding> SeriesEvaluators() { return kSeriesEvaluators; }

}  // namespace kavel
