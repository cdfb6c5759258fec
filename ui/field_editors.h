// The field editors: EditInputLineDialog, EditFormulaDialog, EditComboboxDialog and
// EditTableDialog over a
// FieldEditorDialog that edits what every field has (title and name), and EditProperties, which
// runs the editor of a field's kind. Changes are made to the field itself on OK; Cancel (Escape,
// the close button) leaves the calculator as it was, also after an OK that failed.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/snapshot.h"
#include "engine/tables.h"
#include "formula/value_text.h"
#include "shell/window.h"
#include "ui/insert_dialogs.h"

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

namespace kavel {

class ComboField;
class ComputedField;
class FunctionTips;
class Field;
class FieldPropertiesPages;
class InputField;
class TableField;
class TableModel;

inline constexpr int kEditInputLineTemplate = 187;
inline constexpr int kEditFormulaTemplate = 188;
inline constexpr int kEditComboboxTemplate = 191;
inline constexpr int kEditTableTemplate = 193;
inline constexpr int kFormulaMenu = 2008;
inline constexpr int kComboboxMenu = 2009;

// Runs the editor of the field's kind over the owner: 1 when the field stays, 2 when the user
// cancelled or left a new field without title and name; the caller drops a new field then. After
// Cancel the field may be another object with the same contents: the caller uses the form only.
// The formula editor's Insert Function keeps the choices up to date.
int EditProperties(Field& field, Window* owner, FunctionChoices functionChoices);

// The note the editors show under "Name:" for a name no formula can reach (true, false), or an
// empty text.
std::u16string UnreachableNameNote(std::u16string_view name);

// Formulas printed into an editor's text. One too long to print stands cut, and the cut text
// would compile to something else: while it stands unchanged, the stored formulas stay.
class PrintedFormulas {
 public:
  // Shows the printed text; a cut one is reported as the editor opens.
  void ShowIn(QPlainTextEdit& edit, const PrintedText& printed);
  bool CutTextUnchanged(const QPlainTextEdit& edit) const;

 private:
  QString shown_;
  bool cut_ = false;
};

// Its pages: the field's own (title, name and what its kind adds), then the properties the kind
// may carry (field_properties_pages.h). Its Insert menu's characters, Insert Character and Insert
// Function go to the formula line that last had the focus.
class FieldEditorDialog : public Dialog {
 public:
  // An OK that changes the calculator and then fails keeps the calculator as it was before in
  // beforeFailedOk, for a Cancel to put back.
  FieldEditorDialog(Field& field, std::optional<CalculatorSnapshot>& beforeFailedOk,
                    FunctionChoices functionChoices);
  ~FieldEditorDialog() override;

  void OnCreate() override;
  // Title and name, then what the kind adds, then the properties; the dialog stays open while
  // either fails.
  void OnOK() override;
  bool OnCommand(int id, int code, QWidget* control) override;

 protected:
  // The kind's own controls, below the name.
  virtual void AddKindControls(QBoxLayout& column) = 0;
  // Takes the kind's controls into the field; false keeps the dialog open.
  virtual bool ApplyKind() = 0;
  // The menu bar of the menu resource, its separator items showing the locale's; then an error
  // met as the editor opened (a formula too long to print) is shown.
  void ShowMenu(int menuId);
  // A formula line the Insert menu writes into; the first one added is its line until another
  // gets the focus.
  void AddFormulaEdit(QPlainTextEdit* edit);

  Field& field_;

 private:
  void ShowNameNote();

  bool wasNew_;
  std::optional<CalculatorSnapshot>& beforeFailedOk_;
  FunctionChoices functionChoices_;
  std::unique_ptr<FieldPropertiesPages> pages_;
  std::vector<QPlainTextEdit*> formulaEdits_;
  QPointer<QPlainTextEdit> formulaTarget_;
  FunctionTips* functionTips_ = nullptr;  // of the formula lines, owned by the first
  QMetaObject::Connection focusWatch_;  // follows the focus into the formula lines
  QLineEdit* title_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLabel* nameNote_ = nullptr;
  QWidget* nameNoteRow_ = nullptr;  // the note with its warning icon
};

class EditInputLineDialog : public FieldEditorDialog {
 public:
  EditInputLineDialog(InputField& field, std::optional<CalculatorSnapshot>& beforeFailedOk,
                      FunctionChoices functionChoices);
  void OnCreate() override;

 protected:
  void AddKindControls(QBoxLayout& column) override;
  bool ApplyKind() override;

 private:
  InputField& input_;
  QComboBox* what_ = nullptr;
};

// Its Insert menu puts operators, the locale's separators, a character or a function at the
// caret of "Formula:", or of the line of the formula that shows the field.
class EditFormulaDialog : public FieldEditorDialog {
 public:
  EditFormulaDialog(ComputedField& field, std::optional<CalculatorSnapshot>& beforeFailedOk,
                    FunctionChoices functionChoices);
  void OnCreate() override;

 protected:
  void AddKindControls(QBoxLayout& column) override;
  // A formula that does not compile is reported at once and the caret put at the error. A
  // formula too long to print is kept while its cut text stands unchanged.
  bool ApplyKind() override;

 private:
  ComputedField& computed_;
  QPlainTextEdit* formula_ = nullptr;
  PrintedFormulas printed_;
};

// Its Insert menu puts the item and value separators at the caret of "Items:", its Formula menu
// what the formula editor's Insert menu puts into the formulas of the rules and the visibility.
class EditComboboxDialog : public FieldEditorDialog {
 public:
  EditComboboxDialog(ComboField& field, std::optional<CalculatorSnapshot>& beforeFailedOk,
                     FunctionChoices functionChoices);
  void OnCreate() override;
  bool OnCommand(int id, int code, QWidget* control) override;

 protected:
  void AddKindControls(QBoxLayout& column) override;
  // An item whose value formula does not compile is reported at once.
  bool ApplyKind() override;

 private:
  ComboField& combo_;
  QPlainTextEdit* items_ = nullptr;
  PrintedFormulas printed_;
};

// A table's columns and rows, edited in a grid over a copy of its cells that becomes the table
// on OK: cells typed in as input lines read them, rows and columns added or deleted at the
// current cell, the current column renamed, a block copied from a spreadsheet pasted at the
// current cell (growing the table), a CSV file imported whole. A text that does not read, or a
// block or file that does not fit, is reported and changes nothing.
class EditTableDialog : public FieldEditorDialog {
 public:
  EditTableDialog(TableField& field, std::optional<CalculatorSnapshot>& beforeFailedOk,
                  FunctionChoices functionChoices);
  ~EditTableDialog() override;
  bool OnCommand(int id, int code, QWidget* control) override;

 protected:
  void AddKindControls(QBoxLayout& column) override;
  bool ApplyKind() override;

 private:
  class EditedCells;

  // The cell the buttons work at: the grid's current one, else the first.
  int CurrentRow() const;
  int CurrentColumn() const;
  void Replace(Table table);
  void Refuse(const QString& problem);
  void ShowColumnName();
  void PasteBlock();
  void ImportCsv();

  TableField& table_;
  std::unique_ptr<EditedCells> cells_;
  std::unique_ptr<TableModel> model_;
  QTableView* grid_ = nullptr;
  QLineEdit* columnName_ = nullptr;
};

}  // namespace kavel
