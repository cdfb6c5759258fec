// Aggregates and basic statistics: Sum, Product, Average, Max, Min, Var, VarP, Stdev, StdevP,
// Median, Count and CountA. The functions differ in which argument cells take part
// (engine/evaluator_shapes.h); the samples they share with the descriptive statistics are
// statistics/samples.h.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/evaluator_shapes.h"
#include "engine/stack_ops.h"
#include "functions/families.h"
#include "statistics/samples.h"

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
  const std::vector<double> values = CollectNumbers();
  if (!CheckPendingError()) return;
  PushNumber(MedianOf(values));
}

// Count: numbers, dates and logical values count, and texts that read as numbers in the
// regional settings (as Sum reads them). Empty values, other texts and errors do not count, and
// an error never becomes the result. In a range only numbers and dates count.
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
bool RangeCellCountsAsNumber(const ValueCell& cell) { return cell.IsNumeric(); }

// CountA: every value but the empty one (an empty field, an empty cell); the empty text and
// errors count.
bool CountsAsValue(const ValueCell& cell) { return cell.type != ValueType::Empty; }

// Looks at each argument cell, or each cell of a range, without converting it; the arguments
// are dropped.
template <bool (*counts)(const ValueCell&), bool (*rangeCellCounts)(const ValueCell&)>
void CountCells() {
  int count = 0;
  WalkArguments(
      RangeErrors::Cells,
      [&] {
        if (counts(StackTop())) ++count;
        DropValues(1);
      },
      [&](const ValueCell& cell) {
        if (rangeCellCounts(cell)) ++count;
      });
  if (!CheckPendingError()) return;  // a range whose table is gone
  PushNumber(count);
}

// A strict weak order even with NaN among the values (NaN sorts last), so sorting stays
// within the array.
constexpr EvaluatorBinding kAggregateEvaluators[] = {
    {u"Sum", &Sum},     {u"Product", &Product}, {u"Average", &Average}, {u"Max", &Max},
    {u"Min", &Min},     {u"Var", &Var},         {u"VarP", &VarP},       {u"Stdev", &Stdev},
    {u"StdevP", &StdevP}, {u"Median", &Median},
    {u"Count", &CountCells<CountsAsNumber, RangeCellCountsAsNumber>},
    {u"CountA", &CountCells<CountsAsValue, CountsAsValue>},
};

}  // namespace

std::span<const EvaluatorBinding> AggregateEvaluators() { return kAggregateEvaluators; }

}  // namespace kavel
