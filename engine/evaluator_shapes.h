// Shapes shared by the evaluators: a number-or-error result, the one- and two-number argument
// patterns, optional trailing numbers, the walk over a list function's cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/pools.h"
#include "engine/ranges.h"
#include "engine/stack_ops.h"
#include "engine/value_cell.h"

namespace kavel {

// What a numeric evaluator computes once its arguments are read: a number or an error code.
struct NumberResult {
  NumberResult(double number) : value(number) {}  // implicit: a plain double is a result
  static NumberResult Error(std::int32_t code) {
    NumberResult result(0.0);
    result.error = code;
    return result;
  }

  double value;
  std::int32_t error = 0;  // 0: value holds the result
};

inline void PushResult(const NumberResult& result) {
  if (result.error != 0) {
    PushError(result.error);
  } else {
    PushNumber(result.value);
  }
}

// One argument popped with PopNumber; an argument error is the result, otherwise
// compute(x) is pushed.
template <class Compute>
void EvaluateOneNumber(Compute compute) {
  const double x = PopNumber();
  if (!CheckPendingError()) return;
  PushResult(compute(x));
}

// Two arguments popped with PopNumber, last first; compute(first, second) is pushed.
template <class Compute>
void EvaluateTwoNumbers(Compute compute) {
  const double second = PopNumber();
  const double first = PopNumber();
  if (!CheckPendingError()) return;
  PushResult(compute(first, second));
}

// Pops the trailing argument at `index` (0 is the first) when the call gave it; a missing
// one takes the default and nothing is popped. Optional arguments are popped last first, so
// call this for the highest index first.
inline double PopOptionalNumber(int index, double fallback) {
  return ArgCount() > index ? PopNumber() : fallback;
}

// Which cells of a list function's direct arguments are read as numbers; the others are dropped
// unread, so an error among them never reaches the result.
enum class ListCells {
  All,              // every cell through PopNumber: texts are parsed, errors become the result
  Numbers,          // Number cells only
  NumbersAndDates,  // Number and DateTime cells
};

// Visits the ArgCount() arguments from the top of the stack (the last argument first). Each cell
// that `cells` admits is popped with PopNumber and handed to use(x, type of the cell); every
// other cell is dropped. A range gives its numbers and dates, in reading order, whatever
// `cells` says, as spreadsheets read a range: texts, logical values and empty cells are skipped,
// and its first error is the result. The caller runs CheckPendingError afterwards.
template <class Use>
void WalkList(ListCells cells, Use use) {
  WalkArguments(
      RangeErrors::Result,
      [&] {
        const ValueType type = StackTop().type;
        const bool admitted = cells == ListCells::All || type == ValueType::Number ||
                              (cells == ListCells::NumbersAndDates && type == ValueType::DateTime);
        if (admitted) {
          use(PopNumber(), type);
        } else {
          DropValues(1);
        }
      },
      [&](const ValueCell& cell) {
        if (cell.IsNumeric()) use(cell.Double(), cell.type);
      });
}

// The values a list function takes from its arguments, in the order it visits them.
class ArgumentNumbers {
 public:
  ArgumentNumbers() { values_.reserve(ArgCount()); }
  void Add(double x) { values_.push_back(x); }
  std::span<const double> Values() const { return values_; }
  std::size_t Size() const { return values_.size(); }

 private:
  std::vector<double> values_;
};

}  // namespace kavel
