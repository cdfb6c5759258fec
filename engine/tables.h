// Tables: the grids of values that table fields hold, kept in one engine-wide pool, and the
// ranges of them formulas hand to functions. A range is a cell of type RangeRef naming its table
// and a block of it: the whole table, one column (all rows) or one row. It refers to the table
// and owns nothing; only a table's own variable and the cells of a running formula hold one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/line_index.h"
#include "engine/value_cell.h"

namespace kavel {

// A range names its columns with a byte each, and its table with 16 bits.
inline constexpr int kMaxTableColumns = 256;
// 10 000 rows of 32 columns and more: 12 bytes a cell, 48 MiB at most.
inline constexpr std::size_t kMaxTableCells = 4'194'304;

// Rows of cells under named columns. A cell holds a plain value (Empty, Logical, Error, Text,
// Number, DateTime) and owns its text. Every change drops the indexes lookups built.
class Table {
 public:
  explicit Table(int columns = 1);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  // A table read elsewhere replaces this one's content whole (its cells are released).
  Table(Table&& other) noexcept;
  Table& operator=(Table&& other) noexcept;

  int Rows() const { return rows_; }
  int Columns() const { return static_cast<int>(names_.size()); }
  std::size_t CellCount() const { return cells_.size(); }
  const ValueCell& Cell(int row, int column) const {
    return cells_[static_cast<std::size_t>(row) * names_.size() + static_cast<std::size_t>(column)];
  }
  // The cell takes over what value owns; the value it replaces is released.
  void SetCell(int row, int column, ValueCell value);
  // A row at the end; its cells take over what the values own (Columns() of them).
  void AppendRow(std::span<const ValueCell> values);
  // Another table with the same names and values (texts gain a reference).
  Table Copy() const;

  std::span<const std::u16string> ColumnNames() const { return names_; }
  void RenameColumn(int column, std::u16string name);

  // Empty rows or columns inserted before `at` (at most Rows() or Columns()); the limits above
  // are the callers' to keep.
  void InsertRows(int at, int count);
  void RemoveRows(int at, int count);
  void InsertColumn(int at, std::u16string name);
  void RemoveColumn(int at);

  // Column `column` over all rows, or row `row` over all columns, sorted out for lookups; built
  // on first use and kept until the table changes.
  const LineIndex& ColumnIndex(int column) const;
  const LineIndex& RowIndex(int row) const;

 private:
  void Changed() { indexes_.clear(); }
  std::size_t At(int row, int column) const {
    return static_cast<std::size_t>(row) * names_.size() + static_cast<std::size_t>(column);
  }

  std::vector<std::u16string> names_;
  int rows_ = 0;
  std::vector<ValueCell> cells_;  // row by row
  // Keyed by the column (a positive key) or the row (-1 - row).
  mutable std::unordered_map<std::int64_t, std::unique_ptr<LineIndex>> indexes_;
};

// The tables of the open calculator, by number. A number is given out again once its table is
// released; at most 65 535 tables live at a time, the count a range can name.
class TablePool {
 public:
  inline static constexpr std::int32_t kNone = -1;
  inline static constexpr std::size_t kMaxTables = 65535;

  // A new table of one empty column; kNone when the pool is full.
  std::int32_t Add();
  void Release(std::int32_t id);
  Table* Find(std::int32_t id) const;  // nullptr for a number that holds no table
  void Clear();

 private:
  std::vector<std::unique_ptr<Table>> tables_;
  std::vector<std::int32_t> free_;
};

TablePool& Tables();

// The block of a table a RangeRef cell names. A range of all rows follows its table as rows are
// added and removed, and one through the last possible column as columns are: the range of the
// whole table, which its variable holds, stays the whole table.
struct TableRange {
  static constexpr std::uint32_t kAllRows = 0xFFFFFFFF;

  std::int32_t table = TablePool::kNone;
  int firstColumn = 0;
  int lastColumn = 0;  // inclusive
  std::uint32_t row = kAllRows;  // kAllRows, or the one row of the block
};

ValueCell RangeCell(const TableRange& range);
TableRange RangeOf(const ValueCell& cell);
// The range of the whole table.
ValueCell WholeTableCell(std::int32_t table);

}  // namespace kavel
