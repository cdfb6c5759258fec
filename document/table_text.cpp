/*
 * Turns text into table cells: a single typed cell, a whole CSV file, or a tab-separated block
 * pasted into a table. The file and the block send each cell through ReadCellText, which gives a
 * value or the reason it does not read. The values wait in PendingCells until a table takes them
 * over, so that returning early with a problem releases them. Both build a new table and return
 * either that or a message naming the place; the table pasted into is not changed. The row limit
 * depends on the column count, through MaxTableRows.
 */
#include "document/table_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "document/csv.h"
#include "document/field.h"
#include "engine/error_slot.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"
#include "formula/value_text.h"

namespace kavel {
namespace {

std::u16string Decimal(std::size_t number) {
  const std::string digits = std::to_string(number);
  return std::u16string(digits.begin(), digits.end());
}

// Cells read for rows not yet in a table, released unless a table takes them over.
class PendingCells {
 public:
  PendingCells() = default;
  // A copy would release the same cells a second time.
  PendingCells(const PendingCells&) = delete;
  PendingCells& operator=(const PendingCells&) = delete;
  ~PendingCells() {
    for (ValueCell& cell : cells_) ReleaseValue(cell);
  }
  void Add(ValueCell cell) { cells_.push_back(cell); }
  std::span<const ValueCell> Cells() const { return cells_; }
  // The cells now belong to whoever took them.
  void Forget() { cells_.clear(); }

 private:
  std::vector<ValueCell> cells_;
};

TableRead Problem(std::u16string message) {
  TableRead read;
  read.problem = std::move(message);
  return read;
}

std::u16string TooManyColumns(std::size_t columns) {
  return u"The table has " + Decimal(columns) + u" columns; a table holds at most " +
         Decimal(kMaxTableColumns) + u".";
}

// The row counts from 0 and is shown from 1, so passing the limit itself names the first row that
// does not fit.
std::u16string TooManyRows(int row, int columns) {
  return u"Row " + Decimal(static_cast<std::size_t>(row) + 1) + u" is one too many: a table of " +
         Decimal(static_cast<std::size_t>(columns)) + u" columns holds at most " +
         Decimal(static_cast<std::size_t>(MaxTableRows(columns))) + u" rows.";
}

// "Row 3, column 2 (rate)" for a table of these column names.
std::u16string PlaceIn(std::span<const std::u16string> names, int row, int column) {
  // A column past the names is given by number alone, as when a paste reaches beyond the table's
  // last column.
  std::u16string place = u"Row " + Decimal(static_cast<std::size_t>(row) + 1) + u", column " +
                         Decimal(static_cast<std::size_t>(column) + 1);
  const auto at = static_cast<std::size_t>(column);
  if (at < names.size() && !names[at].empty()) place += u" (" + names[at] + u")";
  return place;
}

}  // namespace

// The value returned belongs to the caller, who must store or release it. An empty problem means
// that the text was read.
CellRead ReadCellText(std::u16string_view text) {
  CellRead read;
  if (text.find(u'\0') != std::u16string_view::npos) {
    read.problem = u"holds a NUL character";
    return read;
  }
  // The problem is this text's own: an error pending from elsewhere is kept aside meanwhile.
  const ErrorSlot pending = TheErrorSlot();
  ClearError();
  ParsedValue parsed = ParseValue(text, ParseMode::Input);
  if (!parsed.ok || ErrorPending()) {
    // The message has to be taken before the pending error is put back into the slot below.
    read.problem = MessageText(TheErrorSlot().code);
    ReleaseValue(parsed.cell);
  } else if (parsed.cell.type == ValueType::Formula) {
    // A typed formula is run once and its result kept. Its record is needed for that, so the
    // parsed cell is released afterwards.
    StoreFormulaResult(*parsed.cell.Record(), read.value);
    ReleaseValue(parsed.cell);
  } else {
    read.value = parsed.cell;
  }
  TheErrorSlot() = pending;
  return read;
}

// Rounds down, so a full table stays within the cell limit: if that were 10 cells, 3 columns would
// allow 3 rows. A count below 1 is taken as 1, which avoids dividing by zero.
int MaxTableRows(int columns) {
  return static_cast<int>(kMaxTableCells / static_cast<std::size_t>(std::max(columns, 1)));
}

std::u16string DefaultColumnName(int column) {
  return u"column" + Decimal(static_cast<std::size_t>(column) + 1);
}

std::u16string CellPlace(const Table& table, int row, int column) {
  return PlaceIn(table.ColumnNames(), row, column);
}

TableRead ReadTableCsv(int fd) {
  CsvReader reader(fd);
  CsvRecord record;
  const CsvReader::Result header = reader.Next(record);
  if (header == CsvReader::Result::Malformed) return Problem(FromUtf8(reader.Problem()));
  if (header == CsvReader::Result::End)
    return Problem(u"The file is empty: its first line must name the table's columns.");
  if (record.Size() > static_cast<std::size_t>(kMaxTableColumns))
    return Problem(TooManyColumns(record.Size()));
  const int columns = static_cast<int>(record.Size());
  Table table(columns);
  for (int column = 0; column < columns; ++column) {
    table.RenameColumn(column, FromUtf8(record.Field(static_cast<std::size_t>(column))));
    if (table.ColumnNames()[static_cast<std::size_t>(column)].find(u'\0') != std::u16string::npos)
      return Problem(u"Column " + Decimal(static_cast<std::size_t>(column) + 1) +
                     u"'s name holds a NUL character.");
  }
  std::u16string text;
  for (int row = 0;; ++row) {
    const CsvReader::Result next = reader.Next(record);
    if (next == CsvReader::Result::End) break;
    if (next == CsvReader::Result::Malformed) return Problem(FromUtf8(reader.Problem()));
    // Rows count from 0, so the row equal to the limit is the first too many. It is refused before
    // its cells are read.
    if (row >= MaxTableRows(columns)) return Problem(TooManyRows(row, columns));
    if (record.Size() != static_cast<std::size_t>(columns)) {
      return Problem(u"Row " + Decimal(static_cast<std::size_t>(row) + 1) + u" has " +
                     Decimal(record.Size()) + u" cells; the header names " +
                     Decimal(static_cast<std::size_t>(columns)) + u" columns.");
    }
    // One holder per row: a problem in a later cell releases the cells of this row read so far.
    PendingCells cells;
    for (int column = 0; column < columns; ++column) {
      FromUtf8(record.Field(static_cast<std::size_t>(column)), text);
      CellRead cell = ReadCellText(text);
      if (!cell.problem.empty())
        return Problem(CellPlace(table, row, column) + u": " + cell.problem + u".");
      cells.Add(cell.value);
    }
    table.AppendRow(cells.Cells());
    // Must follow AppendRow directly, or the holder would release cells the table now has.
    cells.Forget();
  }
  TableRead read;
  read.table = std::move(table);
  return read;
}

TableRead PasteBlock(const Table& table, int row, int column, std::u16string_view block) {
  // One line end at the close of the block is dropped, so "1\t2\n" is one line and not two. A
  // second one stays and gives a line with one empty cell.
  if (block.ends_with(u'\n')) block.remove_suffix(1);
  if (block.ends_with(u'\r')) block.remove_suffix(1);
  // The block's cells, line by line.
  struct Placed {
    int row;
    int column;
  };
  std::vector<Placed> places;
  PendingCells cells;
  std::vector<std::u16string> names(table.ColumnNames().begin(), table.ColumnNames().end());
  int line = 0;
  int widest = 0;
  // The test allows start to equal the size, so an empty block still gives one line with one empty
  // cell. Lines may differ in length; table cells beyond a shorter line keep their values.
  for (std::size_t start = 0; start <= block.size(); ++line) {
    std::size_t end = block.find(u'\n', start);
    if (end == std::u16string_view::npos) end = block.size();
    std::u16string_view lineText = block.substr(start, end - start);
    if (lineText.ends_with(u'\r')) lineText.remove_suffix(1);
    int cellColumn = 0;
    for (std::size_t cellStart = 0;; ++cellColumn) {
      const std::size_t tab = lineText.find(u'\t', cellStart);
      const std::u16string_view cellText = lineText.substr(
          cellStart, tab == std::u16string_view::npos ? std::u16string_view::npos : tab - cellStart);
      const int at = column + cellColumn;
      if (at >= kMaxTableColumns) return Problem(TooManyColumns(static_cast<std::size_t>(at) + 1));
      CellRead cell = ReadCellText(cellText);
      if (!cell.problem.empty())
        return Problem(PlaceIn(names, row + line, at) + u": " + cell.problem + u".");
      cells.Add(cell.value);
      // Kept in step with cells: places[i] says where the i-th value goes.
      places.push_back({row + line, at});
      widest = std::max(widest, at + 1);
      if (tab == std::u16string_view::npos) break;
      cellStart = tab + 1;
    }
    start = end + 1;
  }
  // Pasting 2 lines of 2 cells at row 2, column 1 of a table with 3 rows and 2 columns gives 3
  // columns and 4 rows.
  const int columns = std::max(table.Columns(), widest);
  const int rows = std::max(table.Rows(), row + line);
  // Checked against the new column count, since widening the table lowers the number of rows it
  // may have.
  if (rows > MaxTableRows(columns)) return Problem(TooManyRows(MaxTableRows(columns), columns));
  // No problem is returned from here on. The copy is grown to its full size before any value is
  // set, so each place exists by then.
  Table pasted = table.Copy();
  while (pasted.Columns() < columns) pasted.InsertColumn(pasted.Columns(), DefaultColumnName(pasted.Columns()));
  pasted.InsertRows(pasted.Rows(), rows - pasted.Rows());
  for (std::size_t i = 0; i < places.size(); ++i)
    pasted.SetCell(places[i].row, places[i].column, cells.Cells()[i]);
  cells.Forget();
  TableRead read;
  read.table = std::move(pasted);
  return read;
}

}  // namespace kavel
