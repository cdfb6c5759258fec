// Aggregates and basic statistics: Sum, Product, Average, Max, Min, Var, VarP, Stdev, StdevP,
// Median, Count and CountA; and the helpers CollectNumbers, MedianOf and StableVariance, which
// follow the evaluator table. The functions differ in which argument cells take part
// (evaluator_shapes.h).
#include "functions/aggregate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/interpreter.h"
#include "functions/evaluator_shapes.h"
#include "functions/families.h"

namespace kavel {

namespace {

// Texts are read as numbers, so a text or an error among the values can be the result.
void Sum() {
  double total = 0;
  WalkList(ListCells::All, [&](double x, ValueType) { total = x + total; });
  if (!CheckPendingError()) return;
  PushNumber(total);
}

// Only Number cells multiply; dates and texts are skipped.
void Product() {
  double product = 1;
  bool any = false;
  WalkList(ListCells::Numbers, [&](double x, ValueType) {
    product = x * product;
    any = true;
  });
  if (!CheckPendingError()) return;
  PushNumber(any ? product : 0);
}

void PushNumberOrDate(double value, bool dated) {
  if (dated) {
    PushDateTime(value);
  } else {
    PushNumber(value);
  }
}

void Average() {
  double total = 0;
  int count = 0;
  bool dated = false;
  WalkList(ListCells::NumbersAndDates, [&](double x, ValueType type) {
    dated = dated || type == ValueType::DateTime;
    total = x + total;
    ++count;
  });
  if (!CheckPendingError()) return;
  if (count < 1) {
    PushError(ErrDiv0);
    return;
  }
  PushNumberOrDate(total / count, dated);
}

enum class Extreme { Largest, Smallest };

// Any date among the values makes the result a date, even when a number wins; no values
// give 0.
void EvaluateExtreme(Extreme extreme) {
  double best = 0;
  bool first = true;
  bool dated = false;
  WalkList(ListCells::NumbersAndDates, [&](double x, ValueType type) {
    dated = dated || type == ValueType::DateTime;
    const bool better = extreme == Extreme::Largest ? x > best : x < best;
    if (first || better) best = x;
    first = false;
  });
  if (!CheckPendingError()) return;
  PushNumberOrDate(best, dated);
}

void Max() { EvaluateExtreme(Extreme::Largest); }
void Min() { EvaluateExtreme(Extreme::Smallest); }

enum class Spread { Variance, Deviation };

// Only Number cells take part; too few of them divide by zero.
void EvaluateVariance(VarianceOf kind, Spread spread) {
  ArgumentNumbers numbers;
  WalkList(ListCells::Numbers, [&](double x, ValueType) { numbers.Add(x); });
  if (!CheckPendingError()) return;
  const std::size_t needed = kind == VarianceOf::Sample ? 2 : 1;
  if (numbers.Size() < needed) {
    PushError(ErrDiv0);
    return;
  }
  const double variance = StableVariance(numbers.Values(), kind);
  PushNumber(spread == Spread::Deviation ? std::sqrt(variance) : variance);
}

void Var() { EvaluateVariance(VarianceOf::Sample, Spread::Variance); }
void VarP() { EvaluateVariance(VarianceOf::Population, Spread::Variance); }
void Stdev() { EvaluateVariance(VarianceOf::Sample, Spread::Deviation); }
void StdevP() { EvaluateVariance(VarianceOf::Population, Spread::Deviation); }

void Median() {
  const auto work = std::make_unique_for_overwrite<double[]>(kCollectCapacity);
  const std::span<double> array(work.get(), kCollectCapacity);
  const std::size_t count = CollectNumbers(array);
  if (!CheckPendingError()) return;
  PushNumber(MedianOf(array.first(count)));
}

// Count: numbers, dates and logical values count, and texts that read as numbers in the
// regional settings (as Sum reads them). Empty values, other texts and errors do not count, and
// an error never becomes the result.
bool CountsAsNumber(const ValueCell& cell) {
  switch (cell.type) {
    case ValueType::Number:
    case ValueType::DateTime:
    case ValueType::Logical: return true;
    case ValueType::Text: {
      ValueCell read = ConvertText(Strings().Text(cell.Int32()));
      const bool number = read.type == ValueType::Number;
      ReleaseValue(read);
      return number;
    }
    default: return false;
  }
}

// CountA: every value but the empty one (an empty field); the empty text and errors count.
bool CountsAsValue(const ValueCell& cell) { return cell.type != ValueType::Empty; }

// Looks at each argument cell without converting it, then drops it.
template <bool (*counts)(const ValueCell&)>
void CountCells() {
  int count = 0;
  for (int remaining = ArgCount(); remaining > 0; --remaining) {
    if (counts(StackTop())) ++count;
    DropValues(1);
  }
  PushNumber(count);
}

// A strict weak order even with NaN among the values (NaN sorts last), so sorting stays
// within the array.
bool NumericallyBefore(double a, double b) {
  return a < b || (!std::isnan(a) && std::isnan(b));
}

constexpr EvaluatorBinding kAggregateEvaluators[] = {
    {u"Sum", &Sum},     {u"Product", &Product}, {u"Average", &Average}, {u"Max", &Max},
    {u"Min", &Min},     {u"Var", &Var},         {u"VarP", &VarP},       {u"Stdev", &Stdev},
    {u"StdevP", &StdevP}, {u"Median", &Median},
    {u"Count", &CountCells<CountsAsNumber>},
    {u"CountA", &CountCells<CountsAsValue>},
};

}  // namespace

std::span<const EvaluatorBinding> AggregateEvaluators() { return kAggregateEvaluators; }

std::size_t CollectNumbers(std::span<double> work) {
  std::size_t offered = 0;
  for (int remaining = ArgCount(); remaining > 0; --remaining) {
    const double x = PopNumber();
    if (offered < work.size()) work[offered] = x;
    ++offered;
  }
  if (offered == 0 || offered >= work.size()) SetPendingError(ErrNum);
  return std::min(offered, work.size());
}

double MedianOf(std::span<const double> values) {
  if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
  if (values.size() == 1) return values.front();
  std::vector<double> sorted(values.begin(), values.end());
  std::ranges::sort(sorted, NumericallyBefore);
  const std::size_t count = sorted.size();
  if (count % 2 == 1) return sorted[count / 2];
  return (sorted[count / 2 - 1] + sorted[count / 2]) * 0.5;
}

double StableVariance(std::span<const double> values, VarianceOf kind) {
  const std::size_t count = values.size();
  const std::size_t degrees = kind == VarianceOf::Sample ? count - 1 : count;
  if (count == 0 || degrees == 0) return std::numeric_limits<double>::quiet_NaN();
  // The mean is taken relative to the first value, so equal values have a mean of exactly
  // that value and no spread.
  const double shift = values.front();
  double shiftedSum = 0;
  for (const double x : values) shiftedSum += x - shift;
  const double mean = shift + shiftedSum / static_cast<double>(count);
  double squares = 0;
  double deviations = 0;
  for (const double x : values) {
    const double deviation = x - mean;
    squares += deviation * deviation;
    deviations += deviation;
  }
  // The deviations sum to the mean's rounding error times n; removing its square keeps the
  // result exact for data far from zero.
  const double squaredDeviations = squares - deviations * deviations / static_cast<double>(count);
  return (squaredDeviations < 0 ? 0 : squaredDeviations) / static_cast<double>(degrees);
}

}  // namespace kavel
