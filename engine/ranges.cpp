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
  for (std::size_t place = 0; place < range.Size(); ++place) {
    const ValueCell& cell = range.At(place);
    if (cell.IsNumeric()) numbers.values.push_back(cell.Double());
    if (cell.type == ValueType::Error) {
      numbers.error = cell.Int32();
      break;
    }
  }
  return numbers;
}

NumberPairs CollectPairs(const RangeArgument& first, const RangeArgument& second) {
  NumberPairs pairs;
  if (first.Size() != second.Size()) {
    pairs.error = ErrValue;
    return pairs;
  }
  for (std::size_t place = 0; place < first.Size(); ++place) {
    const ValueCell& x = first.At(place);
    const ValueCell& y = second.At(place);
    for (const ValueCell* cell : {&x, &y}) {
      if (cell->type == ValueType::Error) {
        pairs.error = cell->Int32();
        return pairs;
      }
    }
    if (x.IsNumeric() && y.IsNumeric()) {
      pairs.x.push_back(x.Double());
      pairs.y.push_back(y.Double());
    }
  }
  return pairs;
}

}  // namespace kavel
