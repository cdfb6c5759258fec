// TableField: the table in the engine's pool, its variable's range, cell edits, file record.
#include "document/table_field.h"

#include <string>
#include <utility>

#include "document/records.h"
#include "document/table_text.h"
#include "engine/error_slot.h"
#include "formula/value_text.h"

namespace kavel {
namespace {

std::u16string Counted(int count, std::u16string_view one, std::u16string_view many) {
  const std::string digits = std::to_string(count);
  return std::u16string(digits.begin(), digits.end()) + u" " +
         std::u16string(count == 1 ? one : many);
}

}  // namespace

// A new table has one column, named as the editor names the columns it adds.
TableField::TableField(Form& owner) : Field(owner), table_(Tables().Add()) {
  OwnCells().RenameColumn(0, DefaultColumnName(0));
}

// The view reads the cells as it goes.
TableField::~TableField() {
  DestroyView();
  Tables().Release(table_);
}

const Table& TableField::Cells() const { return *Tables().Find(table_); }

Table& TableField::OwnCells() { return *Tables().Find(table_); }

// A formula in the variable is another field's, which a file can bind to the same variable: it
// stays.
void TableField::OnBound() {
  Variable* variable = BoundVariable();
  if (variable == nullptr || variable->value.type == ValueType::Formula) return;
  ReleaseValue(variable->value);
  variable->value = WholeTableCell(table_);
}

void TableField::ShowValue() {
  if (view_ != nullptr) view_->ShowTable();
}

void TableField::ReplaceCells(Table table) {
  OwnCells() = std::move(table);
  edits_.clear();
}

void TableField::EditCell(int row, int column, std::u16string text) {
  edits_.push_back({row, column, std::move(text)});
}

// A typed "=..." is run once and its result kept, as an any-value input does; a cell of a table
// changed since the edit was made (its row or column gone) takes nothing.
void TableField::ReadInput() {
  Table& table = OwnCells();
  std::size_t applied = 0;
  for (; applied < edits_.size(); ++applied) {
    const CellEdit& edit = edits_[applied];
    if (edit.row < 0 || edit.row >= table.Rows() || edit.column < 0 || edit.column >= table.Columns())
      continue;
    ParsedValue parsed = ParseValue(edit.text, ParseMode::Input);
    if (!parsed.ok || ErrorPending()) {
      ReleaseValue(parsed.cell);
      break;
    }
    ValueCell value = parsed.cell;
    if (parsed.cell.type == ValueType::Formula) {
      value = EmptyCell();
      StoreFormulaResult(*parsed.cell.Record(), value);
      ReleaseValue(parsed.cell);
    }
    table.SetCell(edit.row, edit.column, value);
  }
  edits_.erase(edits_.begin(), edits_.begin() + static_cast<std::ptrdiff_t>(applied));
  OnBound();
}

std::u16string TableField::CellText(int row, int column) const {
  for (auto edit = edits_.rbegin(); edit != edits_.rend(); ++edit) {
    if (edit->row == row && edit->column == column) return edit->text;
  }
  return FieldValueText(*this, Cells().Cell(row, column));
}

std::u16string TableField::DisplayText() const {
  const Table& table = Cells();
  return Counted(table.Rows(), u"row", u"rows") + u", " +
         Counted(table.Columns(), u"column", u"columns");
}

void TableField::WriteRecord(RecordWriter& out) const {
  out.Record(TagTableField, [this](RecordWriter& body) {
    const Table& table = Cells();
    body.I32(variableIndex);
    body.CountedString(title);
    body.U32(static_cast<std::uint32_t>(table.Columns()));
    for (const std::u16string& name : table.ColumnNames()) body.CountedString(name);
    body.U32(static_cast<std::uint32_t>(table.Rows()));
    for (int row = 0; row < table.Rows(); ++row) {
      for (int column = 0; column < table.Columns(); ++column) body.Value(table.Cell(row, column));
    }
  });
}

// Counts beyond the limits, or beyond what the bytes left could hold (a cell takes 12), are
// error 13; the table is replaced only once all of it has been read.
void TableField::ReadBody(RecordReader& in) {
  variableIndex = ReadVariableIndex(in);
  title = in.CountedString();
  const std::uint32_t columns = in.U32();
  if (columns < 1 || columns > static_cast<std::uint32_t>(kMaxTableColumns)) in.Fail();
  if (in.Failed()) return;
  Table table(static_cast<int>(columns));
  for (int column = 0; column < table.Columns(); ++column) table.RenameColumn(column, in.CountedString());
  const std::uint32_t rows = in.U32();
  if (rows > static_cast<std::uint32_t>(MaxTableRows(table.Columns())) ||
      static_cast<std::uint64_t>(rows) * columns * sizeof(ValueCell) > in.Remaining()) {
    in.Fail();
  }
  std::vector<ValueCell> row(columns);
  for (std::uint32_t r = 0; r < rows && !in.Failed(); ++r) {
    for (ValueCell& cell : row) {
      cell = EmptyCell();
      in.Value(cell, ValueSlot::Result);
    }
    if (in.Failed()) {
      for (ValueCell& cell : row) ReleaseValue(cell);
      return;
    }
    table.AppendRow(row);
  }
  if (in.Failed()) return;
  ReplaceCells(std::move(table));
  OnBound();
}

}  // namespace kavel
