/*
 * Keeps each table as one flat, row-by-row vector of cells beside its column names, and hands
 * tables out by number from a shared pool. A cell's position depends on the current column count,
 * so changing the columns rebuilds the vector, while row edits insert or erase a block. Cells that
 * leave a table are released exactly once; cells that merely move are copied without touching
 * their references. Edits to cells end in Changed(), which drops the lookup indexes built lazily
 * by ColumnIndex and RowIndex. Ranges travel as a table number and bounds packed into a cell's
 * payload.
 */
#include "engine/tables.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace kavel {

Table::Table(int columns) : names_(static_cast<std::size_t>(std::max(columns, 1))) {}

Table::~Table() {
  for (ValueCell& cell : cells_) ReleaseValue(cell);
}

// The source is left as a usable table of one unnamed column and no rows; its cells are cleared so
// that its destructor cannot release what now belongs here.
Table::Table(Table&& other) noexcept
    : names_(std::move(other.names_)),
      rows_(std::exchange(other.rows_, 0)),
      cells_(std::move(other.cells_)) {
  other.names_.assign(1, u"");
  other.cells_.clear();
}

Table& Table::operator=(Table&& other) noexcept {
  if (this == &other) return *this;
  for (ValueCell& cell : cells_) ReleaseValue(cell);
  names_ = std::move(other.names_);
  rows_ = std::exchange(other.rows_, 0);
  cells_ = std::move(other.cells_);
  other.names_.assign(1, u"");
  other.cells_.clear();
  Changed();
  return *this;
}

// The old value is released before the new one is stored, so value must bring its own reference,
// not borrow the one this cell holds.
void Table::SetCell(int row, int column, ValueCell value) {
  ValueCell& cell = cells_[At(row, column)];
  ReleaseValue(cell);
  cell = value;
  Changed();
}

// values must not view this table's own cells, since the insertion may reallocate them.
void Table::AppendRow(std::span<const ValueCell> values) {
  assert(values.size() == names_.size());
  cells_.insert(cells_.end(), values.begin(), values.end());
  ++rows_;
  Changed();
}

Table Table::Copy() const {
  Table copy(Columns());
  copy.names_ = names_;
  copy.rows_ = rows_;
  copy.cells_.resize(cells_.size());
  for (std::size_t i = 0; i < cells_.size(); ++i) CopyValue(cells_[i], copy.cells_[i]);
  return copy;
}

// The indexes stay: they are built from cell values, not from names.
void Table::RenameColumn(int column, std::u16string name) {
  names_[static_cast<std::size_t>(column)] = std::move(name);
}

void Table::InsertRows(int at, int count) {
  if (count <= 0) return;
  // With at equal to Rows() this is the end: 4 rows of 3 columns give position 12.
  cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(At(at, 0)),
                static_cast<std::size_t>(count) * names_.size(), EmptyCell());
  rows_ += count;
  Changed();
}

void Table::RemoveRows(int at, int count) {
  // Clamped to the rows that exist: with 5 rows, at 3 and count 10 remove 2.
  count = std::min(count, rows_ - at);
  if (count <= 0) return;
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(At(at, 0));
  const auto last = first + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(count) * names_.size());
  for (auto cell = first; cell != last; ++cell) ReleaseValue(*cell);
  cells_.erase(first, last);
  rows_ -= count;
  Changed();
}

void Table::InsertColumn(int at, std::u16string name) {
  const std::size_t columns = names_.size() + 1;
  std::vector<ValueCell> widened(static_cast<std::size_t>(rows_) * columns);
  // Runs before names_ grows, because At and Columns() must still use the old width. Inserting at
  // 1 into 2 columns moves row 1, column 1 from position 3 to 5 and leaves 4 a default cell.
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < Columns(); ++column) {
      const int to = column < at ? column : column + 1;
      widened[static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(to)] =
          cells_[At(row, column)];
    }
  }
  cells_ = std::move(widened);
  names_.insert(names_.begin() + at, std::move(name));
  Changed();
}

void Table::RemoveColumn(int at) {
  if (names_.size() <= 1) return;  // a table keeps one column
  const std::size_t columns = names_.size() - 1;
  std::vector<ValueCell> narrowed;
  narrowed.reserve(static_cast<std::size_t>(rows_) * columns);
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < Columns(); ++column) {
      ValueCell& cell = cells_[At(row, column)];
      if (column == at) ReleaseValue(cell);
      else narrowed.push_back(cell);
    }
  }
  cells_ = std::move(narrowed);
  names_.erase(names_.begin() + at);
  Changed();
}

const LineIndex& Table::ColumnIndex(int column) const {
  auto& index = indexes_[column];
  // The returned reference lasts only until the next change to the table.
  if (!index) {
    index = std::make_unique<LineIndex>(
        static_cast<std::size_t>(rows_),
        [&](std::size_t row) -> const ValueCell& { return Cell(static_cast<int>(row), column); });
  }
  return *index;
}

const LineIndex& Table::RowIndex(int row) const {
  // Row 0 becomes key -1 and row 1 key -2, so rows never collide with columns, which start at 0.
  auto& index = indexes_[-1 - static_cast<std::int64_t>(row)];
  if (!index) {
    index = std::make_unique<LineIndex>(
        names_.size(),
        [&](std::size_t column) -> const ValueCell& { return Cell(row, static_cast<int>(column)); });
  }
  return *index;
}

std::int32_t TablePool::Add() {
  // Released numbers are tried before the limit, since tables_ never shrinks on release.
  if (!free_.empty()) {
    const std::int32_t id = free_.back();
    free_.pop_back();
    tables_[static_cast<std::size_t>(id)] = std::make_unique<Table>();
    return id;
  }
  if (tables_.size() >= kMaxTables) return kNone;
  tables_.push_back(std::make_unique<Table>());
  return static_cast<std::int32_t>(tables_.size() - 1);
}

void TablePool::Release(std::int32_t id) {
  // Releasing a number twice does nothing; otherwise it would enter free_ twice and be given to
  // two tables.
  if (Find(id) == nullptr) return;
  tables_[static_cast<std::size_t>(id)].reset();
  free_.push_back(id);
}

Table* TablePool::Find(std::int32_t id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= tables_.size()) return nullptr;
  return tables_[static_cast<std::size_t>(id)].get();
}

void TablePool::Clear() {
  tables_.clear();
  free_.clear();
}

TablePool& Tables() {
  static TablePool pool;
  return pool;
}

// Payload: u16 table, u8 first column, u8 last column, u32 row.
ValueCell RangeCell(const TableRange& range) {
  assert(range.table >= 0 && range.table < 65536 && range.lastColumn < kMaxTableColumns);
  ValueCell cell;
  cell.type = ValueType::RangeRef;
  const auto table = static_cast<std::uint16_t>(range.table);
  std::memcpy(cell.payload, &table, 2);
  cell.payload[2] = static_cast<std::uint8_t>(range.firstColumn);
  cell.payload[3] = static_cast<std::uint8_t>(range.lastColumn);
  std::memcpy(cell.payload + 4, &range.row, 4);
  return cell;
}

TableRange RangeOf(const ValueCell& cell) {
  std::uint16_t table = 0;
  TableRange range;
  std::memcpy(&table, cell.payload, 2);
  range.table = table;
  range.firstColumn = cell.payload[2];
  range.lastColumn = cell.payload[3];
  std::memcpy(&range.row, cell.payload + 4, 4);
  return range;
}

ValueCell WholeTableCell(std::int32_t table) {
  // The last column is 255 whatever the table's width, so a reader must limit it to Columns().
  return RangeCell({table, 0, kMaxTableColumns - 1, TableRange::kAllRows});
}

}  // namespace kavel
