/*
 * Edits a field's properties in a modal dialog chosen by the field's kind: input line, combo box,
 * formula or table. EditProperties runs the editor and afterwards undoes what a failed OK left
 * behind. FieldEditorDialog supplies the title, the name and the shared pages, and calls
 * AddKindControls to build the kind's own controls and ApplyKind to write them back. OnOK writes
 * to the live field step by step, so it takes a snapshot first, and that snapshot outlives the
 * dialog in EditProperties. Insert commands go to formulaTarget_, the formula edit that last had
 * the focus.
 */
#include "ui/field_editors.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <unistd.h>
#include <utility>

#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/file_stream.h"
#include "document/input_field.h"
#include "document/table_field.h"
#include "document/table_text.h"
#include "engine/error_slot.h"
#include "engine/literals.h"
#include "engine/locale.h"
#include "engine/strings.h"
#include "formula/hints.h"
#include "formula/value_text.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "shell/resources.h"
#include "shell/table_grid.h"
#include "ui/dialog_kit.h"
#include "ui/error_details.h"
#include "ui/field_properties_pages.h"
#include "ui/formula_editing.h"
#include "ui/insert_dialogs.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

// The field arrives as its own kind, so each editor's constructor gets the right reference without
// a cast. The editor lives on this stack frame and is gone when the function returns.
template <class Editor, class Kind, class... More>
int RunEditor(Kind& field, int templateId, Window* owner, More&&... more) {
  Editor editor(field, std::forward<More>(more)...);
  return DoModal(editor, templateId, owner);
}

// A note that warns, in the text's own colour: the style's warning icon beside the text.
QWidget* WarningRow(QLabel& text) {
  // The layout makes the label a child of the row, so the caller has only the row to place, and
  // hiding the row hides icon and text together.
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* icon = new QLabel;
  const int size = row->style()->pixelMetric(QStyle::PM_SmallIconSize);
  icon->setPixmap(row->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size));
  icon->setAlignment(Qt::AlignTop);
  layout->addWidget(icon);
  layout->addWidget(&text, 1);
  return row;
}

// The variable's value as text: a formula printed back from its code.
PrintedText ValueText(const Field& field) {
  const Variable* variable = field.BoundVariable();
  // A field bound to no variable gives empty text that is not marked as cut.
  return variable != nullptr ? ValueToText(variable->value) : PrintedText{};
}

}  // namespace

void PrintedFormulas::ShowIn(QPlainTextEdit& edit, const PrintedText& printed) {
  shown_ = ToQString(printed.text);
  cut_ = printed.cut;
  // Left pending here, as the dialog is still being built; ShowMenu reports it once the controls
  // and the menu are there.
  if (cut_) SetError(Message::FormulaTooComplex);
  edit.setPlainText(shown_);
}

// True only for a text that was cut and has not been edited. ApplyKind then leaves the field as it
// is, because reading the cut text back would replace the whole value with a part of it. Once the
// user edits it, the text counts as typed.
bool PrintedFormulas::CutTextUnchanged(const QPlainTextEdit& edit) const {
  return cut_ && edit.toPlainText() == shown_;
}

// The calculator is put back once the editor is over, since putting it back replaces the field.
int EditProperties(Field& field, Window* owner, FunctionChoices functionChoices) {
  Calculator& calculator = field.form.calculator;
  // Filled by the first OK and emptied when an OK succeeds. It is still filled after the editor
  // ends only when an OK failed and the user then cancelled, and then what that OK had written is
  // undone.
  std::optional<CalculatorSnapshot> beforeFailedOk;
  int ended = kIdCancel;
  VisitField(
      field,
      [&](InputField& input) {
        ended = RunEditor<EditInputLineDialog>(input, kEditInputLineTemplate, owner,
                                               beforeFailedOk, functionChoices);
      },
      [&](ComboField& combo) {
        ended = RunEditor<EditComboboxDialog>(combo, kEditComboboxTemplate, owner, beforeFailedOk,
                                              functionChoices);
      },
      [&](ComputedField& computed) {
        ended = RunEditor<EditFormulaDialog>(computed, kEditFormulaTemplate, owner, beforeFailedOk,
                                             functionChoices);
      },
      [&](TableField& table) {
        ended = RunEditor<EditTableDialog>(table, kEditTableTemplate, owner, beforeFailedOk,
                                           functionChoices);
      });
  if (beforeFailedOk) RestoreSnapshot(calculator, *beforeFailedOk);
  return ended;
}

// The scanner reads true and false as logicals before it looks at the variables, so such a field
// can be named but never read; every other name reaches its field unless a "(" follows it.
std::u16string UnreachableNameNote(std::u16string_view name) {
  if (!LogicalWord(name)) return {};
  return std::u16string(AppText(kKeywordNameNoteText));
}

// wasNew_ has to be settled here: OnOK writes the title and binds a name even when it goes on to
// fail, so by a second OK a new field would no longer look new.
FieldEditorDialog::FieldEditorDialog(Field& field,
                                     std::optional<CalculatorSnapshot>& beforeFailedOk,
                                     FunctionChoices functionChoices)
    : field_(field),
      wasNew_(field.title.empty() && field.variableIndex < 0),
      beforeFailedOk_(beforeFailedOk),
      functionChoices_(functionChoices),
      pages_(std::make_unique<FieldPropertiesPages>(field)) {
  offersCancel = true;
}

// The widgets go after the dialog's members: focus leaving them must not reach the dialog.
FieldEditorDialog::~FieldEditorDialog() {
  QObject::disconnect(focusWatch_);
}

void FieldEditorDialog::OnCreate() {
  auto* tabs = new QTabWidget;
  auto* fieldPage = new QWidget;
  auto* column = new QVBoxLayout(fieldPage);
  title_ = new QLineEdit(ToQString(field_.title));
  const Variable* variable = field_.BoundVariable();
  name_ = new QLineEdit(variable != nullptr ? ToQString(variable->name) : QString());
  nameNote_ = new QLabel;
  nameNote_->setWordWrap(true);
  nameNoteRow_ = WarningRow(*nameNote_);
  column->addWidget(BuddyLabel(kTitleLabelText, title_));
  column->addWidget(title_);
  column->addWidget(BuddyLabel(kNameLabelText, name_));
  column->addWidget(name_);
  column->addWidget(nameNoteRow_);
  // Called from OnCreate and not from the constructor, where the derived class's override would
  // not be reached yet.
  AddKindControls(*column);
  tabs->addTab(fieldPage, Text(kFieldTabText));
  pages_->AddTo(*tabs);
  // These come after the kind's own controls, so a formula editor's main edit is registered first
  // and becomes the default target; the other kinds start with the first edit of the pages, if
  // there is one.
  for (QPlainTextEdit* edit : pages_->FormulaEdits()) AddFormulaEdit(edit);
  ClientColumn(*this).addWidget(tabs, 1);
  QObject::connect(name_, &QLineEdit::textChanged, name_, [this] { ShowNameNote(); });
  // The target moves only when the focus lands on a formula edit. Going to a button or the title
  // leaves it alone, so an insertion still reaches the formula last worked on. The connection is
  // tied to the tabs, which outlast formulaEdits_, hence the handle kept for the destructor.
  focusWatch_ = QObject::connect(qApp, &QApplication::focusChanged, tabs, [this](QWidget*, QWidget* now) {
    const auto edit = std::ranges::find(formulaEdits_, now);
    if (edit != formulaEdits_.end()) formulaTarget_ = *edit;
  });
  // The name was set before the signal was connected, so the note for the opening name has to be
  // worked out by hand.
  ShowNameNote();
  title_->setFocus(Qt::OtherFocusReason);
}

// Handles the insert commands alone and returns false for any other id. The target is settled
// first, so that a command given from a formula edit goes into that edit.
bool FieldEditorDialog::OnCommand(int id, int, QWidget*) {
  // The dialog's focus child stays where it was while its menu is open.
  const auto focused = std::ranges::find(formulaEdits_, Handle()->focusWidget());
  if (focused != formulaEdits_.end()) formulaTarget_ = *focused;
  QPlainTextEdit* target = formulaTarget_;
  if (id == CommandId(Command::InsertCharacter)) {
    InsertCharacterInto(target, this);
  } else if (id == CommandId(Command::InsertFunction)) {
    InsertFunctionInto(target, this, functionChoices_);
  } else if (const QString character = CommandCharacter(id); !character.isEmpty()) {
    // An id that stands for no character gives an empty string and falls through to the refusal
    // below.
    InsertAtCaret(target, character);
  } else {
    return false;
  }
  return true;
}

// The editors call this after the base OnCreate, when the formula edits exist and an error from
// filling them may be pending.
void FieldEditorDialog::ShowMenu(int menuId) {
  SetUpDialogFrame(*this, true, menuId);
  const LocaleInfo& locale = TheLocaleInfo();
  // The menu shows the characters of the current locale, such as a comma for decimals and a
  // semicolon for lists.
  SetMenuItemText(Command::InsertDecimalSeparator, std::u16string(1, locale.decimalSeparator));
  SetMenuItemText(Command::InsertListSeparator, std::u16string(1, locale.listSeparator));
  if (QMenu* insert = MenuHolding(Command::InsertFunction)) {
    // The items read formulaTarget_ when they are chosen, not when the menu is built, so a field's
    // name goes to the edit in use at that moment.
    insert->addSeparator();
    AddFieldItems(*insert->addMenu(Text(kFieldsMenuText)), field_.form, &field_,
                  [this](const QString& name) { InsertAtCaret(formulaTarget_, name); });
  }
  // Brings up what ShowIn left pending when the text had to be cut.
  ReportError(Handle());
}

void FieldEditorDialog::AddFormulaEdit(QPlainTextEdit* edit) {
  formulaEdits_.push_back(edit);
  // The first edit registered is the target until the focus reaches another one.
  if (formulaTarget_ == nullptr) formulaTarget_ = edit;
  // One FunctionTips, made with the first edit, watches them all.
  if (functionTips_ == nullptr) functionTips_ = new FunctionTips(edit);
  functionTips_->Watch(*edit);
}

// The calculator as the editor found it is kept before the first change, and dropped again when
// the changes stand.
void FieldEditorDialog::OnOK() {
  const std::u16string title = ToU16String(title_->text());
  std::u16string name = ToU16String(name_->text());
  // Judged before the default name is filled in; after that the name would no longer be empty.
  const bool emptyInput = title.empty() && name.empty();
  if (name.empty()) name = field_.DefaultName();
  // Taken only by the first OK. After a failure the field already holds some of the new values,
  // and a second snapshot would keep those as the state to go back to.
  if (!beforeFailedOk_) beforeFailedOk_ = TakeSnapshot(field_.form.calculator);
  field_.title = title;
  BindName(field_, name);
  // A new field left without title and name is dropped: what the kind holds does not matter,
  // and a formula that does not compile must not keep the user from leaving.
  if (wasNew_ && emptyInput) {
    // The snapshot is dropped so that EditProperties does not restore it; the caller sees the same
    // kIdCancel as after a cancelled edit.
    beforeFailedOk_.reset();
    EndDialog(kIdCancel);
    return;
  }
  // The pages are applied only when the kind's part was accepted. On a failure the dialog stays
  // open and the snapshot stays filled: a corrected second OK drops it, a Cancel makes
  // EditProperties restore it.
  if (!ApplyKind() || !pages_->Apply(Handle())) return;
  beforeFailedOk_.reset();
  EndDialog(kIdOk);
}

void FieldEditorDialog::ShowNameNote() {
  const std::u16string note = UnreachableNameNote(ToU16String(name_->text()));
  nameNote_->setText(ToQString(note));
  nameNoteRow_->setVisible(!note.empty());
}

EditInputLineDialog::EditInputLineDialog(InputField& field,
                                         std::optional<CalculatorSnapshot>& beforeFailedOk,
                                         FunctionChoices functionChoices)
    : FieldEditorDialog(field, beforeFailedOk, functionChoices), input_(field) {}

void EditInputLineDialog::OnCreate() {
  FieldEditorDialog::OnCreate();
  ShowMenu(kFormulaMenu);
}

void EditInputLineDialog::AddKindControls(QBoxLayout& column) {
  what_ = new QComboBox;
  // The position in the list doubles as the InputKind value: entry 2 shows text
  // kFirstInputKindText + 2 and is read back as kind 2. The texts must therefore be numbered in
  // the order of the enum.
  for (int kind = 0; kind < kInputKindCount; ++kind)
    what_->addItem(Text(kFirstInputKindText + kind));
  what_->setCurrentIndex(input_.kind);
  column.addWidget(BuddyLabel(kWhatLabelText, what_));
  column.addWidget(what_);
  column.addStretch(1);
}

bool EditInputLineDialog::ApplyKind() {
  // With nothing selected the index is -1, which is no kind, so the field keeps the one it has.
  if (what_->currentIndex() >= 0) input_.kind = static_cast<InputKind>(what_->currentIndex());
  return true;
}

EditFormulaDialog::EditFormulaDialog(ComputedField& field,
                                     std::optional<CalculatorSnapshot>& beforeFailedOk,
                                     FunctionChoices functionChoices)
    : FieldEditorDialog(field, beforeFailedOk, functionChoices), computed_(field) {}

void EditFormulaDialog::OnCreate() {
  FieldEditorDialog::OnCreate();
  ShowMenu(kFormulaMenu);
}

void EditFormulaDialog::AddKindControls(QBoxLayout& column) {
  formula_ = MultiLineEdit();
  printed_.ShowIn(*formula_, ValueText(computed_));
  // Registered by hand, as the base class collects only the edits of its pages.
  AddFormulaEdit(formula_);
  column.addWidget(BuddyLabel(kFormulaLabelText, formula_));
  column.addWidget(formula_, 1);
}

bool EditFormulaDialog::ApplyKind() {
  if (printed_.CutTextUnchanged(*formula_)) return true;
  if (computed_.SetFormula(ToU16String(formula_->toPlainText()))) return true;
  // Copied out of the shared error slot first, so that placing the caret does not depend on what
  // reporting leaves there.
  const int position = TheErrorSlot().position;
  const std::u16string formula = ToU16String(formula_->toPlainText());
  SetErrorDetail(ErrorDetail(field_, formula, CompileErrorHint(formula, TheErrorSlot())));
  ReportError(Handle());
  QTextCursor caret = formula_->textCursor();
  // An error position past the end is brought back to it, say 9 to 5 in a text of five characters,
  // because QTextCursor does not move to a position outside the document.
  caret.setPosition(std::min(position, static_cast<int>(formula_->toPlainText().size())));
  formula_->setTextCursor(caret);
  formula_->setFocus(Qt::OtherFocusReason);
  return false;
}

EditComboboxDialog::EditComboboxDialog(ComboField& field,
                                       std::optional<CalculatorSnapshot>& beforeFailedOk,
                                       FunctionChoices functionChoices)
    : FieldEditorDialog(field, beforeFailedOk, functionChoices), combo_(field) {}

void EditComboboxDialog::OnCreate() {
  FieldEditorDialog::OnCreate();
  ShowMenu(kComboboxMenu);
}

bool EditComboboxDialog::OnCommand(int id, int code, QWidget* control) {
  const auto command = static_cast<Command>(id);
  if (command != Command::InsertItemSeparator && command != Command::InsertValueSeparator) {
    return FieldEditorDialog::OnCommand(id, code, control);
  }
  // Both separators are doubled in the item text: the item command inserts "||", the value command
  // "::". They go into items_ whatever formulaTarget_ is, as the item text is not one of the
  // formula edits.
  const QChar separator = command == Command::InsertItemSeparator ? u'|' : u':';
  InsertAtCaret(items_, separator);
  InsertAtCaret(items_, separator);
  return true;
}

void EditComboboxDialog::AddKindControls(QBoxLayout& column) {
  items_ = MultiLineEdit();
  printed_.ShowIn(*items_, combo_.ItemText());
  auto* syntax = new QLabel(Text(kItemsSyntaxText));
  syntax->setEnabled(false);
  column.addWidget(BuddyLabel(kItemsLabelText, items_));
  column.addWidget(items_, 1);
  column.addWidget(syntax);
}

bool EditComboboxDialog::ApplyKind() {
  // A cut item list left alone keeps the combo box's full items.
  if (printed_.CutTextUnchanged(*items_)) return true;
  if (combo_.SetItemText(ToU16String(items_->toPlainText()))) return true;
  ReportError(Handle());
  items_->setFocus(Qt::OtherFocusReason);
  return false;
}

// The editor's copy of the cells; a typed text reads as the field's own cells read it.
class EditTableDialog::EditedCells : public GridCells {
 public:
  // Owns the table it is given, so edits in the grid leave the field's cells alone until
  // ApplyKind.
  EditedCells(Table table, EditTableDialog& dialog) : table_(std::move(table)), dialog_(dialog) {}

  const Table& Cells() const override { return table_; }
  std::u16string Text(int row, int column) const override {
    // Goes through the field, so a cell reads in the editor as the field would show it.
    return FieldValueText(dialog_.table_, table_.Cell(row, column));
  }
  void Edit(int row, int column, std::u16string text) override {
    CellRead read = ReadCellText(text);
    // A text that cannot be read is refused with its reason and the cell keeps its old value. The
    // call needs the kavel:: prefix because Text means the member function inside this class.
    if (!read.problem.empty())
      return dialog_.Refuse(kavel::Text(kCellRefusedText).arg(ToQString(read.problem)));
    table_.SetCell(row, column, read.value);
  }
  // For changes that do not come through the grid. The model does not hear of them, so each has to
  // be followed by model_->Refresh().
  Table& Own() { return table_; }

 private:
  Table table_;
  EditTableDialog& dialog_;
};

namespace {

// The editor's own buttons send these; they reach only its OnCommand.
enum TableCommand : int {
  kAddRow = 3001,
  kDeleteRow,
  kAddColumn,
  kDeleteColumn,
  kPaste,
  kImportCsv,
};

}  // namespace

EditTableDialog::EditTableDialog(TableField& field,
                                 std::optional<CalculatorSnapshot>& beforeFailedOk,
                                 FunctionChoices functionChoices)
    : FieldEditorDialog(field, beforeFailedOk, functionChoices), table_(field) {}

EditTableDialog::~EditTableDialog() {
  // The view is deleted with the widgets, after model_ and cells_, so it must let go of the model
  // first. It is null when the controls were never built.
  if (grid_ != nullptr) grid_->setModel(nullptr);
}

void EditTableDialog::AddKindControls(QBoxLayout& column) {
  // Cells, model and grid are made in this order, as each is built on the one before.
  cells_ = std::make_unique<EditedCells>(table_.Cells().Copy(), *this);
  model_ = std::make_unique<TableModel>(*cells_);
  grid_ = new QTableView;
  SetUpGrid(*grid_, *model_);
  columnName_ = new QLineEdit;
  column.addWidget(BuddyLabel(kCellsLabelText, grid_));
  column.addWidget(grid_, 1);
  auto* rowButtons = new QHBoxLayout;
  for (const auto& [text, command] : {std::pair{kAddRowButtonText, kAddRow}, {kDeleteRowButtonText, kDeleteRow},
                                      {kAddColumnButtonText, kAddColumn}, {kDeleteColumnButtonText, kDeleteColumn}}) {
    rowButtons->addWidget(CommandButton(*this, text, command));
  }
  column.addLayout(rowButtons);
  column.addWidget(BuddyLabel(kColumnNameLabelText, columnName_));
  column.addWidget(columnName_);
  auto* fileButtons = new QHBoxLayout;
  fileButtons->addWidget(CommandButton(*this, kPasteButtonText, kPaste));
  fileButtons->addWidget(CommandButton(*this, kImportCsvButtonText, kImportCsv));
  fileButtons->addStretch(1);
  column.addLayout(fileButtons);
  // The selection model is there only once the grid has its model, so this has to follow
  // SetUpGrid.
  QObject::connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, grid_,
                   [this] { ShowColumnName(); });
  // textEdited fires for typing only. ShowColumnName fills the same box with setText, and that
  // must not count as a rename. Each keystroke renames the column in the editor's copy, and the
  // refresh lets the grid show it.
  QObject::connect(columnName_, &QLineEdit::textEdited, columnName_, [this](const QString& name) {
    cells_->Own().RenameColumn(CurrentColumn(), ToU16String(name));
    model_->Refresh();
  });
  ShowColumnName();
}

// Row 0 stands in when no cell is current, so that adding and pasting have a place to start.
int EditTableDialog::CurrentRow() const {
  const QModelIndex current = grid_->currentIndex();
  return current.isValid() ? current.row() : 0;
}

int EditTableDialog::CurrentColumn() const {
  const QModelIndex current = grid_->currentIndex();
  return current.isValid() ? current.column() : 0;
}

void EditTableDialog::ShowColumnName() {
  const auto names = cells_->Cells().ColumnNames();
  // Needs a table with at least one column, since CurrentColumn falls back to 0.
  columnName_->setText(ToQString(names[static_cast<std::size_t>(CurrentColumn())]));
}

void EditTableDialog::Refuse(const QString& problem) {
  Prompts().ShowMessage(Handle(), problem, QString(), WindowText());
}

void EditTableDialog::Replace(Table table) {
  // The new table is moved into the existing EditedCells, because the model was built on that
  // object and goes on reading it.
  cells_->Own() = std::move(table);
  model_->Refresh();
  FitColumns(*grid_);
  ShowColumnName();
}

// A row or column added after the current one becomes the current one.
bool EditTableDialog::OnCommand(int id, int, QWidget*) {
  Table& table = cells_->Own();
  // Row and column are read before the table changes and carried to the end, where they say which
  // cell becomes current.
  int row = CurrentRow();
  int column = CurrentColumn();
  switch (id) {
    case kAddRow:
      // The rows allowed depend on the number of columns. At the limit the command counts as
      // handled and changes nothing.
      if (table.Rows() >= MaxTableRows(table.Columns())) return true;
      // In an empty table the new row is row 0; otherwise, with row 2 current, it becomes row 3.
      row = table.Rows() == 0 ? 0 : row + 1;
      table.InsertRows(row, 1);
      break;
    case kDeleteRow:
      table.RemoveRows(row, 1);
      break;
    case kAddColumn:
      // A further column can lower the number of rows allowed, so the present rows are checked
      // against the limit for one column more.
      if (table.Columns() >= kMaxTableColumns || table.Rows() > MaxTableRows(table.Columns() + 1))
        return true;
      // The default name is made from the count before the insertion: with three columns and
      // column 1 current, the new one becomes column 2 and is named by DefaultColumnName(3).
      table.InsertColumn(++column, DefaultColumnName(table.Columns()));
      break;
    case kDeleteColumn:
      table.RemoveColumn(column);
      break;
    case kPaste:
      // Returns at once because a successful paste or import has already refreshed the grid
      // through Replace.
      PasteBlock();
      return true;
    case kImportCsv:
      ImportCsv();
      return true;
    default:
      return false;
  }
  model_->Refresh();
  FitColumns(*grid_);
  // After a deletion the old place may lie past the end: with the last of four rows deleted, 3
  // becomes 2. Elsewhere the row or column that moved up becomes current.
  grid_->setCurrentIndex(model_->index(std::min(row, table.Rows() - 1), std::min(column, table.Columns() - 1)));
  // Called outright because the current column can keep its number and still be another column, as
  // after a deletion in the middle.
  ShowColumnName();
  return true;
}

void EditTableDialog::PasteBlock() {
  // Builds a new table from the cells and the clipboard's text and leaves the present cells alone,
  // so a refused paste changes nothing. The prefix picks the free function over this member of the
  // same name.
  TableRead pasted = kavel::PasteBlock(cells_->Cells(), CurrentRow(), CurrentColumn(),
                                       ToU16String(QApplication::clipboard()->text()));
  if (!pasted.table) return Refuse(ToQString(pasted.problem));
  Replace(std::move(*pasted.table));
}

// The file's header names the columns; the table it gives replaces the editor's cells whole.
void EditTableDialog::ImportCsv() {
  const std::optional<QString> path = Prompts().OpenFileName(
      Handle(), {.title = Text(kImportTableTitleText), .filter = Text(kCsvFilterText),
                 .folder = DocumentsFolder(), .defaultExtension = QStringLiteral("csv")});
  // No path means that no file was chosen, which is not an error.
  if (!path) return;
  const int fd = OpenRegularFile(ToU16String(*path));
  if (fd < 0) return Refuse(ToQString(MessageText(Message::FileOpenError)) + QStringLiteral(": ") + *path);
  TableRead read = ReadTableCsv(fd);
  // Closed before the result is looked at, so a refused file does not leave its descriptor open.
  close(fd);
  if (!read.table) return Refuse(QFileInfo(*path).fileName() + QStringLiteral(": ") + ToQString(read.problem));
  Replace(std::move(*read.table));
}

bool EditTableDialog::ApplyKind() {
  // A copy and not a move: the pages are applied after this and may still fail, and then the
  // dialog stays open with the grid showing these cells.
  table_.ReplaceCells(cells_->Own().Copy());
  return true;
}

}  // namespace kavel
