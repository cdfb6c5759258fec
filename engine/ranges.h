// Ranges as function arguments: a table's range, or any other value taken as a range of one
// cell; and the walk of a list function over its arguments, a range cell by cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/interpreter_state.h"
#include "engine/line_index.h"
#include "engine/stack_ops.h"
#include "engine/tables.h"
#include "engine/value_cell.h"

namespace kavel {

class RangeArgument {
 public:
  // Takes the top cell off the stack. An Error value records its code in PendingError, as a pop
  // does, and a range whose table or columns are gone records !!Ref; either leaves no cells.
  RangeArgument();
  // The cell, left where it is: a range read in place (an Error value records its code).
  explicit RangeArgument(const ValueCell& cell);
  ~RangeArgument();
  RangeArgument(const RangeArgument&) = delete;
  RangeArgument(RangeArgument&&) = delete;
  RangeArgument& operator=(const RangeArgument&) = delete;

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  std::size_t Size() const { return static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_); }
  // One row or one column (a single cell is both).
  bool IsLine() const { return rows_ == 1 || columns_ == 1; }
  bool OfTable() const { return table_ != nullptr; }
  // The range as its table's block, with its columns as they stand; only for OfTable().
  const TableRange& Block() const { return block_; }

  const ValueCell& At(int row, int column) const { return Row(row)[column]; }
  // In reading order: row by row.
  const ValueCell& At(std::size_t place) const {
    const auto columns = static_cast<std::size_t>(columns_);
    return At(static_cast<int>(place / columns), static_cast<int>(place % columns));
  }
  // The Columns() cells of a row, side by side; the next row's are Stride() cells on.
  const ValueCell* Row(int row) const { return first_ + static_cast<std::size_t>(row) * stride_; }
  std::size_t Stride() const { return stride_; }
  // visit(cell) for every cell, in reading order.
  template <class Visit>
  void ForEach(Visit visit) const {
    const ValueCell* row = first_;
    for (int r = 0; r < rows_; ++r, row += stride_) {
      for (int c = 0; c < columns_; ++c) visit(row[c]);
    }
  }
  // The name of one of its columns; a single value's column has none.
  std::u16string_view ColumnName(int column) const;

  // A column, or a row, sorted out for lookups: the table's own index where the range spans the
  // table's whole column (row), else one made for this argument, valid until the next call.
  const LineIndex& ColumnLine(int column) const;
  const LineIndex& RowLine(int row) const;
  // The cells of a line range in order, sorted out as the line's one column or row is.
  const LineIndex& Line() const { return columns_ == 1 ? ColumnLine(0) : RowLine(0); }

 private:
  const Table* table_ = nullptr;
  TableRange block_;
  int firstRow_ = 0;
  int firstColumn_ = 0;
  int rows_ = 1;
  int columns_ = 1;
  void Resolve(const TableRange& range);

  ValueCell value_;  // a value taken as a range
  bool ownsValue_ = true;
  const ValueCell* first_ = &value_;  // the top left cell
  std::size_t stride_ = 1;
  mutable std::unique_ptr<LineIndex> made_;
};

// A value taken off the stack as it is (TakeValue), released when the call is done with it.
class TakenValue {
 public:
  TakenValue() : cell_(TakeValue()) {}
  ~TakenValue() { ReleaseValue(cell_); }
  TakenValue(const TakenValue&) = delete;
  TakenValue& operator=(const TakenValue&) = delete;
  const ValueCell& Cell() const { return cell_; }

 private:
  ValueCell cell_;
};

// visit(a cell, b cell) for the cells at each place of two ranges of one size, in reading order.
template <class Visit>
void ForEachPlace(const RangeArgument& a, const RangeArgument& b, Visit visit) {
  if (a.Rows() != b.Rows() || a.Columns() != b.Columns()) {
    for (std::size_t place = 0; place < a.Size(); ++place) visit(a.At(place), b.At(place));
    return;
  }
  const ValueCell* rowA = a.Row(0);
  const ValueCell* rowB = b.Row(0);
  for (int r = 0; r < a.Rows(); ++r, rowA += a.Stride(), rowB += b.Stride()) {
    for (int c = 0; c < a.Columns(); ++c) visit(rowA[c], rowB[c]);
  }
}

// The numbers and dates of a range in reading order; its first error is the answer's error.
struct RangeNumbers {
  std::vector<double> values;
  std::int32_t error = 0;
};
RangeNumbers NumbersOf(const RangeArgument& range);

// The numbers of two ranges of the same size, pair by pair in reading order: the pairs whose
// cells both hold a number or a date. Ranges of different sizes are !!Val; an error in either
// range (the first in reading order, the first range's before the second's at one place) is the
// answer's error.
struct NumberPairs {
  std::vector<double> x;
  std::vector<double> y;
  std::int32_t error = 0;
};
NumberPairs CollectPairs(const RangeArgument& first, const RangeArgument& second);

// Where a list function's range holds an error: the first in reading order is the result (the
// rule of nearly every function), or the function looks at error cells like any other.
enum class RangeErrors { Result, Cells };

// Walks the ArgCount() arguments from the top of the stack, the last first. A range's cells go
// to inRange(cell) in reading order, the range itself popped; any other argument goes to
// direct(), which pops it. With RangeErrors::Result error cells do not reach inRange, and the
// first of a range is left pending as a pop leaves an error: the caller's CheckPendingError makes
// the leftmost argument's error the result.
template <class Direct, class InRange>
void WalkArguments(RangeErrors errors, Direct direct, InRange inRange) {
  for (int remaining = ArgCount(); remaining > 0; --remaining) {
    if (!detail::TopIs(ValueType::RangeRef)) {
      direct();
      continue;
    }
    const RangeArgument range;
    const ValueCell* firstError = nullptr;
    range.ForEach([&](const ValueCell& cell) {
      if (errors == RangeErrors::Result && cell.type == ValueType::Error) {
        if (firstError == nullptr) firstError = &cell;
        return;
      }
      inRange(cell);
    });
    if (firstError != nullptr) SetPendingError(firstError->Int32());
  }
}

}  // namespace kavel
