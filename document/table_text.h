// Texts read into a table's cells as an any-value input line reads its text: a CSV file whose
// header names the columns, a block of tab-separated lines as spreadsheets copy them, one cell
// typed in. What does not fit the limits or does not read names its row and column, and then no
// table is made: the caller's table stays as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/tables.h"
#include "engine/value_cell.h"

namespace kavel {

// A cell's text: "=..." is compiled and run once (its result is the value), any other text reads
// as ParseValue reads it; an empty text is the empty value. The problem is the message of a text
// too long for a value or of a formula that does not compile.
struct CellRead {
  ValueCell value;  // owned by the caller
  std::u16string problem;
};
CellRead ReadCellText(std::u16string_view text);

struct TableRead {
  std::optional<Table> table;
  std::u16string problem;  // when there is no table: what is wrong, and where
};

// The header's fields are the column names; every later record is a row of as many fields.
TableRead ReadTableCsv(int fd);

// The table with a block pasted at (row, column), both counted from 0: lines of cells separated
// by tabs, as spreadsheets copy them (a last line break adds no row). Rows and columns are added
// where the block reaches beyond the table; an added column is named as the editor names one.
TableRead PasteBlock(const Table& table, int row, int column, std::u16string_view block);

// What the editor names a column it adds: "column" and its number counted from 1.
std::u16string DefaultColumnName(int column);

// The words that place a problem: "Row 3, column 2 (rate)" (counted from 1).
std::u16string CellPlace(const Table& table, int row, int column);

// The most rows a table of this many columns holds.
int MaxTableRows(int columns);

}  // namespace kavel
