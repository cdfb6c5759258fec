/*
 * Carries table cells to a Qt view and the user's changes back to the field behind them. The view
 * asks TableModel, which stores no cells and reads through GridCells; TableControl implements that
 * interface by forwarding to its field. A typed text goes from setData through Edit into the
 * field, and CommitSoon hands the field to its owner in a later turn of the event loop. Changed
 * cells show once ShowTable calls Refresh, whose signals make the view read again.
 */
#include "shell/table_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include "document/table_field.h"
#include "document/table_text.h"
#include "engine/error_slot.h"
#include "shell/qt_text.h"

namespace kavel {

int TableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cells_.Cells().Rows();
}

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cells_.Cells().Columns();
}

// Numbers and dates stand on the right, as spreadsheets put them.
QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return ToQString(cells_.Text(index.row(), index.column()));
    case Qt::TextAlignmentRole: {
      const bool numeric = cells_.Cells().Cell(index.row(), index.column()).IsNumeric();
      return QVariant::fromValue(Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
      return {};
  }
}

// The columns by their names, the rows by their numbers counted from 1.
QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  const auto names = cells_.Cells().ColumnNames();
  return section >= 0 && static_cast<std::size_t>(section) < names.size()
             ? QVariant(ToQString(names[static_cast<std::size_t>(section)]))
             : QVariant();
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

// An editor closed without a change must not cause a commit, so the text is first compared with
// what the editor started from.
bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  const QString text = value.toString();
  if (text == data(index, Qt::EditRole).toString()) return false;  // left as it was
  cells_.Edit(index.row(), index.column(), ToU16String(text));
  return true;
}

// The remembered shape starts at -1 by -1, so the first call takes the reset branch.
void TableModel::Refresh() {
  const Table& table = cells_.Cells();
  if (table.Rows() != rows_ || table.Columns() != columns_) {
    beginResetModel();
    rows_ = table.Rows();
    columns_ = table.Columns();
    endResetModel();
    return;
  }
  // An empty table has no corner cells to name; 3 rows of 2 columns give (0, 0) to (2, 1).
  if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
  emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

void SetUpGrid(QTableView& view, TableModel& model) {
  view.setModel(&model);
  view.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
  view.setSelectionMode(QAbstractItemView::ContiguousSelection);
  view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
  view.horizontalHeader()->setStretchLastSection(true);
  model.Refresh();
  FitColumns(view);
}

void FitColumns(QTableView& view) {
  constexpr int kColumnsThatShare = 6;
  const int columns = view.model() != nullptr ? view.model()->columnCount() : 0;
  // Up to six columns stretch to fill the width, so there is nothing to scroll; a seventh switches
  // to adjustable widths and a scroll bar.
  const bool share = columns <= kColumnsThatShare;
  view.horizontalHeader()->setSectionResizeMode(share ? QHeaderView::Stretch : QHeaderView::Interactive);
  view.setHorizontalScrollBarPolicy(share ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

TableControl::TableControl() = default;

// The grid lets go of its model before the model goes; from now on it reads no cell.
TableControl::~TableControl() {
  // With field null, Cells() and Text() use their fallbacks, so whatever the view asks during
  // setModel stays away from the field.
  field = nullptr;
  if (view_ != nullptr) view_->setModel(nullptr);
}

// The widget CreateChild made gets its model and the grids' settings.
void TableControl::OnCreate() {
  view_ = qobject_cast<QTableView*>(Handle());
  if (view_ == nullptr || field == nullptr) return;
  // GridCells is a private base, so the conversion must happen here, inside the class;
  // std::make_unique could not do it.
  GridCells& cells = *this;
  model_ = std::make_unique<TableModel>(cells);
  SetUpGrid(*view_, *model_);
}

// The cast is unchecked and field must not be null: callers test it first.
TableField& TableControl::Owner() const { return static_cast<TableField&>(*field); }

const Table& TableControl::Cells() const {
  // Static because Cells() returns a reference, which must outlive the call.
  static const Table kNoCells(1);
  return field != nullptr ? Owner().Cells() : kNoCells;
}

std::u16string TableControl::Text(int row, int column) const {
  return field != nullptr ? Owner().CellText(row, column) : std::u16string();
}

void TableControl::Edit(int row, int column, std::u16string text) {
  if (field == nullptr) return;
  Owner().EditCell(row, column, std::move(text));
  CommitSoon();
}

// The commit waits until the cell's editor has closed: it shows the values again.
void TableControl::CommitSoon() {
  // The view as context drops the call if the widget is destroyed first. The field and owner are
  // tested when the call runs, since either may have gone after it was queued.
  QTimer::singleShot(0, view_, [this] {
    if (field != nullptr && owner != nullptr) owner->OnFieldEnter(*field);
  });
}

void TableControl::ShowTable() {
  if (model_ == nullptr) return;
  model_->Refresh();
  FitColumns(*view_);
}

void TableControl::SetCaret(int position) {
  if (field == nullptr || view_ == nullptr || Owner().PendingEdits().empty()) return;
  const TableField::CellEdit& failed = Owner().PendingEdits().front();
  const QModelIndex cell = model_->index(failed.row, failed.column);
  view_->setCurrentIndex(cell);
  view_->edit(cell);
  // The editor opens with the cell's current text, so the rejected one is put back for correction.
  // The caret comes last because setText moves it to the end.
  if (auto* editor = qobject_cast<QLineEdit*>(view_->indexWidget(cell))) {
    editor->setText(ToQString(failed.text));
    editor->setCursorPosition(position);
  }
}

// The block's cells are the user's texts for the cells from the current one on, as far as the
// table reaches (the editor adds rows and columns), committed at once.
void TableControl::PasteBlock() {
  if (field == nullptr) return;
  const QModelIndex at = view_->currentIndex();
  const int top = at.isValid() ? at.row() : 0;
  const int left = at.isValid() ? at.column() : 0;
  const std::u16string block = ToU16String(QApplication::clipboard()->text());
  const auto lines = BlockCells(block);
  for (std::size_t r = 0; r < lines.size(); ++r) {
    for (std::size_t c = 0; c < lines[r].size(); ++c) {
      const int row = top + static_cast<int>(r);
      const int column = left + static_cast<int>(c);
      // Cells beyond the edge are dropped: three lines pasted at row 4 of a 5-row table fill row 4
      // and lose the other two.
      if (row < Cells().Rows() && column < Cells().Columns())
        Owner().EditCell(row, column, std::u16string(lines[r][c]));
    }
  }
  // The loop calls EditCell directly instead of Edit, so the whole block is committed once and not
  // cell by cell.
  CommitSoon();
}

bool TableControl::OnMessage(QEvent& event) {
  if (event.type() == QEvent::KeyPress && static_cast<QKeyEvent&>(event).matches(QKeySequence::Paste)) {
    PasteBlock();
    return true;
  }
  if (event.type() == QEvent::KeyPress) return false;  // the grid moves and edits with its keys
  return ChildControl::OnMessage(event);
}

}  // namespace kavel
