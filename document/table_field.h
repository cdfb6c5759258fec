// TableField: a named grid of values. Its variable holds the range of the whole table, which
// formulas hand to functions (VLookup(x, bands, 2)); its cells are edited as input lines are: the
// view reports the text typed into a cell, and the commit reads it as an any-value input reads
// its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/field.h"
#include "engine/tables.h"

namespace kavel {

class TableField : public Field {
 public:
  // The field's table is made in the engine's pool with it and released with it.
  explicit TableField(Form& owner);
  ~TableField() override;

  static constexpr FieldKind kKind = FieldKind::Table;
  FieldKind Kind() const override { return kKind; }
  void Accept(FieldVisitor& visitor) override { visitor.Visit(*this); }

  void ShowValue() override;
  // The cell edits into their cells, in the order made. A text that does not read leaves its
  // error pending, and it and the edits after it stay pending, as a line keeps its text.
  void ReadInput() override;
  void WriteRecord(RecordWriter& out) const override;
  void ReadBody(RecordReader& in) override;
  // Clearing a calculator's inputs leaves its tables: only edits not yet committed go.
  void ClearInput() override { edits_.clear(); }
  bool IsClearable() const override { return false; }
  bool TakesInput() const override { return true; }
  void OnBound() override;
  // "4 rows, 3 columns".
  std::u16string DisplayText() const override;

  const Table& Cells() const;
  // The table's content replaced whole (an editor's change, an import); pending edits go.
  void ReplaceCells(Table table);
  // The user typed this text into a cell (counted from 0): it goes in at the next commit.
  void EditCell(int row, int column, std::u16string text);
  // What a cell's editor shows: a pending edit's text, else the value as text.
  std::u16string CellText(int row, int column) const;
  // The cell's text of the pending edit that failed at the last commit, for the caret.
  struct CellEdit {
    int row;
    int column;
    std::u16string text;
  };
  const std::vector<CellEdit>& PendingEdits() const { return edits_; }

 private:
  std::u16string_view DefaultNamePrefix() const override { return u"table"; }
  Table& OwnCells();

  std::int32_t table_;  // in Tables()
  std::vector<CellEdit> edits_;
};

}  // namespace kavel
