/*
 * Gives functions one view of an argument, whether a table's block or a lone value: a first cell,
 * a size and a stride, through which the cells are read. Construction settles that view, and a
 * failure leaves no cells and its code in PendingError. NumbersOf and CollectPairs walk the view
 * and return errors found in cells in their result instead.
 */
#include "engine/ranges.h"

#include <algorithm>

namespace kavel {

RangeArgument::RangeArgument() : value_(TakeValue()) {
  if (value_.type == ValueType::Error) {
    SetPendingError(value_.Int32());
    rows_ = columns_ = 0;
  } else if (value_.type == ValueType::RangeRef) {
    Resolve(RangeOf(value_));
  }
}

// The cell's owner still releases it, so this copy must not.
RangeArgument::RangeArgument(const ValueCell& cell) : value_(cell), ownsValue_(false) {
  if (value_.type == ValueType::Error) {
    SetPendingError(value_.Int32());
    rows_ = columns_ = 0;
  } else if (value_.type == ValueType::RangeRef) {
    Resolve(RangeOf(value_));
  }
}

void RangeArgument::Resolve(const TableRange& range) {
  value_ = EmptyCell();
  table_ = Tables().Find(range.table);
  // Columns past the table's edge are cut off: columns 2 to 5 of a four-column table become 2 to
  // 3, and a first column of 4 is ErrRef.
  const int lastColumn = table_ ? std::min(range.lastColumn, table_->Columns() - 1) : -1;
  const bool allRows = range.row == TableRange::kAllRows;
  if (table_ == nullptr || range.firstColumn > lastColumn ||
      (!allRows && range.row >= static_cast<std::uint32_t>(table_->Rows()))) {
    table_ = nullptr;
    SetPendingError(ErrRef);
    rows_ = columns_ = 0;
    return;
  }
  block_ = range;
  block_.lastColumn = lastColumn;
  firstColumn_ = range.firstColumn;
  columns_ = lastColumn - range.firstColumn + 1;
  firstRow_ = allRows ? 0 : static_cast<int>(range.row);
  rows_ = allRows ? table_->Rows() : 1;
  // One row down is a whole table row on, however few columns the range has.
  stride_ = static_cast<std::size_t>(table_->Columns());
  // A table without rows has no cell to point at; nothing reads one then.
  first_ = rows_ > 0 ? &table_->Cell(firstRow_, firstColumn_) : &value_;
}

RangeArgument::~RangeArgument() {
  if (ownsValue_) ReleaseValue(value_);
}

std::u16string_view RangeArgument::ColumnName(int column) const {
  if (table_ == nullptr) return {};
  return table_->ColumnNames()[static_cast<std::size_t>(firstColumn_ + column)];
}

const LineIndex& RangeArgument::ColumnLine(int column) const {
  if (table_ != nullptr && rows_ == table_->Rows()) return table_->ColumnIndex(firstColumn_ + column);
  // made_ also serves RowLine, so building either line destroys the one built before.
  made_ = std::make_unique<LineIndex>(static_cast<std::size_t>(rows_), [&](std::size_t row) -> const ValueCell& {
    return At(static_cast<int>(row), column);
  });
  return *made_;
}

const LineIndex& RangeArgument::RowLine(int row) const {
  if (table_ != nullptr && columns_ == table_->Columns()) return table_->RowIndex(firstRow_ + row);
  made_ = std::make_unique<LineIndex>(static_cast<std::size_t>(columns_), [&](std::size_t column) -> const ValueCell& {
    return At(row, static_cast<int>(column));
  });
  return *made_;
}

RangeNumbers NumbersOf(const RangeArgument& range) {
  RangeNumbers numbers;
  numbers.values.reserve(range.Size());
  range.ForEach([&](const ValueCell& cell) {
    if (cell.IsNumeric()) numbers.values.push_back(cell.Double());
    // Only the first error is kept, while later numbers are still collected.
    if (cell.type == ValueType::Error && numbers.error == 0) numbers.error = cell.Int32();
  });
  return numbers;
}

NumberPairs CollectPairs(const RangeArgument& first, const RangeArgument& second) {
  NumberPairs pairs;
  // Only the cell counts must agree: a 2 by 3 range pairs with a 3 by 2 one.
  if (first.Size() != second.Size()) {
    pairs.error = ErrValue;
    return pairs;
  }
  ForEachPlace(first, second, [&](const ValueCell& x, const ValueCell& y) {
    // The walk cannot be stopped, so the places after an error are passed over.
    if (pairs.error != 0) return;
    if (x.type == ValueType::Error || y.type == ValueType::Error) {
      pairs.error = (x.type == ValueType::Error ? x : y).Int32();
    } else if (x.IsNumeric() && y.IsNumeric()) {
      pairs.x.push_back(x.Double());
      pairs.y.push_back(y.Double());
    }
  });
  return pairs;
}

}  // namespace kavel
