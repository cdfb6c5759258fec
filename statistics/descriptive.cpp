// The descriptive statistics: Sumsq, Geomean and Harmean (every argument read as a number),
// Devsq, Avedev, Skew, Kurt and Mode (over the collected values), and AverageA, MaxA, MinA,
// StdevA, StdevpA, VarA and VarpA (each argument counted by its kind); with MeanOf, MomentsOf
// and ModeOf.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/evaluator_shapes.h"
#include "engine/stack_ops.h"
#include "engine/value_cell.h"
#include "statistics/double_double.h"
#include "statistics/elementary.h"
#include "statistics/families.h"
#include "statistics/samples.h"

namespace kavel {
namespace {

// ---- Over the collected values ----

// The sum in array order over the count; 0 for no values.
double MeanOf(std::span<const double> values) {
  if (values.empty()) return 0;
  double sum = 0;
  for (const double x : values) sum += x;
  return sum / static_cast<double>(values.size());
}

// The standardized moment sums Σ z^3 and Σ z^4, z = (x − m)/s with the mean m and the sample
// standard deviation s, all in double-double: Kurt subtracts from its sum a constant that can be
// a hundred times its result. The values are first scaled by a power of two that brings the
// largest near 1 (the moments do not depend on it), so that no square overflows or underflows.
struct Moments {
  DoubleDouble third;
  DoubleDouble fourth;
  bool spread;  // false when every value is the same: s = 0
};

// For at least two values.
Moments MomentsOf(std::span<const double> values) {
  double largest = 0;
  for (const double x : values) largest = std::max(largest, std::fabs(x));
  const int scale = largest > 0 && std::isfinite(largest) ? -std::ilogb(largest) : 0;
  const double n = static_cast<double>(values.size());
  DoubleDouble sum;
  for (const double x : values) sum = sum + std::ldexp(x, scale);
  const DoubleDouble mean = sum / n;
  DoubleDouble squares;
  for (const double x : values) {
    const DoubleDouble d = std::ldexp(x, scale) - mean;
    squares = squares + d * d;
  }
  if (squares.hi == 0) return {{}, {}, false};
  const DoubleDouble deviation = SquareRoot(squares / (n - 1));
  DoubleDouble third, fourth;
  for (const double x : values) {
    const DoubleDouble z = (std::ldexp(x, scale) - mean) / deviation;
    const DoubleDouble cube = z * z * z;
    third = third + cube;
    fourth = fourth + cube * z;
  }
  return {third, fourth, true};
}

// The most frequent value; among equally frequent values the largest, so the largest value of
// all when every value occurs once.
double ModeOf(std::span<const double> values) {
  std::vector<double> sorted(values.begin(), values.end());
  // NaN (a value can be one inside a formula) sorts last, keeping the order strict and weak.
  std::ranges::sort(sorted, [](double a, double b) {
    return a < b || (!std::isnan(a) && std::isnan(b));
  });
  double best = 0;
  std::size_t bestCount = 0;
  for (auto run = sorted.rbegin(); run != sorted.rend();) {
    // From the next value on, so every run has at least one value: NaN equals nothing, itself
    // included, and counts once.
    const auto end =
        std::find_if(std::next(run), sorted.rend(), [&](double x) { return !(x == *run); });
    const auto count = static_cast<std::size_t>(end - run);
    if (count > bestCount) {
      best = *run;
      bestCount = count;
    }
    run = end;
  }
  return best;
}

// Collects every argument with PopNumber; an argument's error is the result, otherwise
// statistic(values) is pushed.
template <class Statistic>
void EvaluateCollected(Statistic statistic) {
  const std::vector<double> values = CollectNumbers();
  if (!CheckPendingError()) return;
  PushNumber(statistic(std::span<const double>(values)));
}

void Devsq() {
  EvaluateCollected([](std::span<const double> values) {
    const double mean = MeanOf(values);
    double sum = 0;
    for (const double x : values) sum += (x - mean) * (x - mean);
    return sum;
  });
}

void Avedev() {
  EvaluateCollected([](std::span<const double> values) {
    const double mean = MeanOf(values);
    double sum = 0;
    for (const double x : values) sum += std::fabs(x - mean);
    return sum / static_cast<double>(values.size());
  });
}

void Skew() {
  EvaluateCollected([](std::span<const double> values) {
    const double n = static_cast<double>(values.size());
    if (n < 3) return 0.0;
    const Moments moments = MomentsOf(values);
    if (!moments.spread) return 0.0;
    return (moments.third / ((n - 1) * (n - 2)) * n).Value();
  });
}

void Kurt() {
  EvaluateCollected([](std::span<const double> values) {
    const double n = static_cast<double>(values.size());
    if (n < 4) return 0.0;
    const Moments moments = MomentsOf(values);
    if (!moments.spread) return 0.0;
    const DoubleDouble scaled = moments.fourth / ((n - 3) * (n - 2) * (n - 1)) * (n + 1) * n;
    const DoubleDouble constant = DoubleDouble{3 * (n - 1) * (n - 1), 0} / (n - 2) / (n - 3);
    return (scaled - constant).Value();
  });
}

void Mode() { EvaluateCollected(ModeOf); }

// ---- Every argument read as a number ----

// Reads every direct argument with PopNumber and every number of a range, and hands the values
// to use(x); a value <= 0 records ErrNum when `positive` is asked for. The last error recorded
// (arguments are visited last first, a range's own first error after its values) becomes the
// result; false then. The count is that of the values handed on.
template <class Use>
bool WalkNumbers(bool positive, Use use, std::size_t* count = nullptr) {
  std::int32_t recorded = 0;
  std::size_t used = 0;
  const auto take = [&](double x) {
    if (positive && x <= 0) {
      recorded = ErrNum;
      return;
    }
    use(x);
    ++used;
  };
  const auto keepRangeError = [&] {
    if (PendingError() != 0) recorded = PendingError();
    SetPendingError(0);
  };
  WalkArguments(
      RangeErrors::Result,
      [&] {
        keepRangeError();
        const double x = PopNumber();
        if (PendingError() != 0) recorded = PendingError();
        else take(x);
      },
      [&](const ValueCell& cell) {
        if (cell.IsNumeric()) take(cell.Double());
      });
  keepRangeError();
  SetPendingError(recorded);
  if (count != nullptr) *count = used;
  return CheckPendingError();
}

void Sumsq() {
  double sum = 0;
  if (!WalkNumbers(false, [&](double x) { sum += x * x; })) return;
  PushNumber(sum);
}

// A range without numbers leaves nothing to average: !!Num.
void Geomean() {
  double product = 1;
  std::size_t count = 0;
  if (!WalkNumbers(true, [&](double x) { product *= x; }, &count)) return;
  if (count == 0) return PushError(ErrNum);
  PushNumber(Pow(product, 1.0 / static_cast<double>(count)));
}

void Harmean() {
  double reciprocals = 0;
  std::size_t count = 0;
  if (!WalkNumbers(true, [&](double x) { reciprocals += 1 / x; }, &count)) return;
  if (count == 0) return PushError(ErrNum);
  PushNumber(static_cast<double>(count) / reciprocals);
}

// ---- Each argument counted by its kind ----

// Direct arguments: Number cells count with their value, texts as 0, logicals as 1 or 0; every
// other cell (empty, error, date/time) is dropped and not counted, so no direct argument becomes
// the result. In a range, numbers and dates count with their value, texts as 0, logicals as 1 or
// 0, empty cells not at all, and the first error is the result: the caller checks for it.
ArgumentNumbers TakeByKind() {
  ArgumentNumbers taken;
  WalkArguments(
      RangeErrors::Result,
      [&] {
        switch (StackTop().type) {
          case ValueType::Number:
            taken.Add(PopNumber());
            break;
          case ValueType::Text:
            DropValues(1);
            taken.Add(0);
            break;
          case ValueType::Logical:
            taken.Add(PopLogical() != 0 ? 1 : 0);
            break;
          default:
            DropValues(1);
            break;
        }
      },
      [&](const ValueCell& cell) {
        switch (cell.type) {
          case ValueType::Number:
          case ValueType::DateTime: taken.Add(cell.Double()); break;
          case ValueType::Text: taken.Add(0); break;
          case ValueType::Logical: taken.Add(cell.Int32() != 0 ? 1 : 0); break;
          default: break;
        }
      });
  return taken;
}

void AverageA() {
  const ArgumentNumbers taken = TakeByKind();
  if (!CheckPendingError()) return;
  if (taken.Size() == 0) return PushError(ErrDiv0);
  double sum = 0;
  for (const double x : taken.Values()) sum += x;
  PushNumber(sum / static_cast<double>(taken.Size()));
}

// The first value taken sets the extreme; 0 when none is taken.
template <class Better>
void EvaluateExtremeA(Better better) {
  const ArgumentNumbers taken = TakeByKind();
  if (!CheckPendingError()) return;
  const std::span<const double> values = taken.Values();
  double extreme = values.empty() ? 0 : values.front();
  for (const double x : values) {
    if (better(x, extreme)) extreme = x;
  }
  PushNumber(extreme);
}

void MaxA() { EvaluateExtremeA([](double x, double extreme) { return x > extreme; }); }
void MinA() { EvaluateExtremeA([](double x, double extreme) { return x < extreme; }); }

// The A variances by the stable variance; ErrDiv0 below one value (population) or two (sample).
void EvaluateVarianceA(VarianceOf kind, bool deviation) {
  const ArgumentNumbers taken = TakeByKind();
  if (!CheckPendingError()) return;
  const std::size_t needed = kind == VarianceOf::Sample ? 2 : 1;
  if (taken.Size() < needed) return PushError(ErrDiv0);
  const double variance = StableVariance(taken.Values(), kind);
  PushNumber(deviation ? std::sqrt(variance) : variance);
}

void StdevA() { EvaluateVarianceA(VarianceOf::Sample, true); }
void StdevpA() { EvaluateVarianceA(VarianceOf::Population, true); }
void VarA() { EvaluateVarianceA(VarianceOf::Sample, false); }
void VarpA() { EvaluateVarianceA(VarianceOf::Population, false); }

constexpr EvaluatorBinding kDescriptiveEvaluators[] = {
    {u"Sumsq", &Sumsq},       {u"Geomean", &Geomean}, {u"Harmean", &Harmean},
    {u"Devsq", &Devsq},       {u"Avedev", &Avedev},   {u"Skew", &Skew},
    {u"Kurt", &Kurt},         {u"Mode", &Mode},       {u"AverageA", &AverageA},
    {u"MaxA", &MaxA},         {u"MinA", &MinA},       {u"StdevA", &StdevA},
    {u"StdevpA", &StdevpA},   {u"VarA", &VarA},       {u"VarpA", &VarpA},
};

}  // namespace

std::span<const EvaluatorBinding> DescriptiveEvaluators() { return kDescriptiveEvaluators; }

}  // namespace kavel
