// The grids that show tables: a Qt item model over a table's cells (TableModel, reading and
// editing them through GridCells), and the form's control for a table field (TableControl), a
// compact grid a few rows high that scrolls. A cell's edit is the field's input, committed when
// the cell's editor closes (Enter, Tab, a click elsewhere; Escape drops it); Ctrl+V pastes a
// block copied from a spreadsheet at the current cell.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <memory>
#include <string>

#include "engine/tables.h"
#include "shell/controls.h"

class QTableView;

namespace kavel {

class TableField;

// What a grid shows and where its edits go.
class GridCells {
 public:
  virtual ~GridCells() = default;
  virtual const Table& Cells() const = 0;
  // What the cell shows, and what its editor starts with.
  virtual std::u16string Text(int row, int column) const = 0;
  // The user's text for the cell.
  virtual void Edit(int row, int column, std::u16string text) = 0;
};

class TableModel : public QAbstractTableModel {
 public:
  explicit TableModel(GridCells& cells) : cells_(cells) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // The cells may have changed; with the same shape the view keeps its place and selection.
  void Refresh();

 private:
  GridCells& cells_;
  int rows_ = -1;
  int columns_ = -1;
};

// Sets the grid up as every table grid is: the model's cells, edited on a key or a double click,
// rows as high as a line of text.
void SetUpGrid(QTableView& view, TableModel& model);
// Columns share the grid's width while a few of them fit; more keep their own widths and scroll.
void FitColumns(QTableView& view);

// The control of a table field. Its edits go to the field and are committed as Enter in a line
// commits, once the cell's editor has closed.
class TableControl : public ChildControl, private GridCells {
 public:
  TableControl();
  ~TableControl() override;

  void OnCreate() override;
  bool OnMessage(QEvent& event) override;
  void ShowTable() override;
  // After a failed commit: the editor of the cell whose text failed, its text and the caret.
  void SetCaret(int position) override;

 private:
  const Table& Cells() const override;
  std::u16string Text(int row, int column) const override;
  void Edit(int row, int column, std::u16string text) override;
  TableField& Owner() const;
  void CommitSoon();
  void PasteBlock();

  std::unique_ptr<TableModel> model_;
  QTableView* view_ = nullptr;
};

}  // namespace kavel
