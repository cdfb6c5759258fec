#include "ui/field_editors.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>
#include <utility>

#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "formula/scanner.h"
#include "formula/value_text.h"
#include "shell/qt_text.h"
#include "shell/resources.h"
#include "ui/dialog_kit.h"
#include "ui/error_details.h"
#include "ui/field_properties_pages.h"
#include "ui/insert_dialogs.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

template <class Editor, class Kind, class... More>
int RunEditor(Kind& field, int templateId, Window* owner, More&&... more) {
  Editor editor(field, std::forward<More>(more)...);
  return DoModal(editor, templateId, owner);
}

// A note that warns, in the text's own colour: the style's warning icon beside the text.
QWidget* WarningRow(QLabel& text) {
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
  return variable != nullptr ? ValueToText(variable->value) : PrintedText{};
}

}  // namespace

void PrintedFormulas::ShowIn(QPlainTextEdit& edit, const PrintedText& printed) {
  shown_ = ToQString(printed.text);
  cut_ = printed.cut;
  if (cut_) SetError(Message::FormulaTooComplex);
  edit.setPlainText(shown_);
}

bool PrintedFormulas::CutTextUnchanged(const QPlainTextEdit& edit) const {
  return cut_ && edit.toPlainText() == shown_;
}

// The calculator is put back once the editor is over, since putting it back replaces the field.
int EditProperties(Field& field, Window* owner, FunctionChoices functionChoices) {
  Calculator& calculator = field.form.calculator;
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
      });
  if (beforeFailedOk) RestoreSnapshot(calculator, *beforeFailedOk);
  return ended;
}

// The scanner resolves a name to a function, a keyword or a logical before it looks at the
// variables, so such a field can be named but never read.
std::u16string UnreachableNameNote(std::u16string_view name) {
  if (name.empty() || !(IsLetter(name.front()) || name.front() == u'_')) return {};
  FormulaScanner scanner;
  scanner.Begin(name);
  scanner.Next();
  switch (scanner.Kind()) {
    case TokenKind::FunctionName:
      return std::u16string(AppText(kFunctionNameNoteText));
    case TokenKind::Keyword:
    case TokenKind::Logical:
      return std::u16string(AppText(kKeywordNameNoteText));
    default:
      return {};
  }
}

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
  AddKindControls(*column);
  tabs->addTab(fieldPage, Text(kFieldTabText));
  pages_->AddTo(*tabs);
  for (QPlainTextEdit* edit : pages_->FormulaEdits()) AddFormulaEdit(edit);
  ClientColumn(*this).addWidget(tabs, 1);
  QObject::connect(name_, &QLineEdit::textChanged, name_, [this] { ShowNameNote(); });
  focusWatch_ = QObject::connect(qApp, &QApplication::focusChanged, tabs, [this](QWidget*, QWidget* now) {
    const auto edit = std::ranges::find(formulaEdits_, now);
    if (edit != formulaEdits_.end()) formulaTarget_ = *edit;
  });
  ShowNameNote();
  title_->setFocus(Qt::OtherFocusReason);
}

bool FieldEditorDialog::OnCommand(int id, int, QWidget*) {
  QPlainTextEdit* target = formulaTarget_;
  if (id == CommandId(Command::InsertCharacter)) {
    InsertCharacterInto(target, this);
  } else if (id == CommandId(Command::InsertFunction)) {
    InsertFunctionInto(target, this, functionChoices_);
  } else if (const QString character = CommandCharacter(id); !character.isEmpty()) {
    InsertAtCaret(target, character);
  } else {
    return false;
  }
  return true;
}

void FieldEditorDialog::ShowMenu(int menuId) {
  SetUpDialogFrame(*this, true, menuId);
  const LocaleInfo& locale = TheLocaleInfo();
  SetMenuItemText(Command::InsertDecimalSeparator, std::u16string(1, locale.decimalSeparator));
  SetMenuItemText(Command::InsertListSeparator, std::u16string(1, locale.listSeparator));
  ReportError(Handle());
}

void FieldEditorDialog::AddFormulaEdit(QPlainTextEdit* edit) {
  formulaEdits_.push_back(edit);
  if (formulaTarget_ == nullptr) formulaTarget_ = edit;
}

// The calculator as the editor found it is kept before the first change, and dropped again when
// the changes stand.
void FieldEditorDialog::OnOK() {
  const std::u16string title = ToU16String(title_->text());
  std::u16string name = ToU16String(name_->text());
  const bool emptyInput = title.empty() && name.empty();
  if (name.empty()) name = field_.DefaultName();
  if (!beforeFailedOk_) beforeFailedOk_ = TakeSnapshot(field_.form.calculator);
  field_.title = title;
  BindName(field_, name);
  // A new field left without title and name is dropped: what the kind holds does not matter,
  // and a formula that does not compile must not keep the user from leaving.
  if (wasNew_ && emptyInput) {
    beforeFailedOk_.reset();
    EndDialog(kIdCancel);
    return;
  }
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
  for (int kind = 0; kind < kInputKindCount; ++kind)
    what_->addItem(Text(kFirstInputKindText + kind));
  what_->setCurrentIndex(input_.kind);
  column.addWidget(BuddyLabel(kWhatLabelText, what_));
  column.addWidget(what_);
  column.addStretch(1);
}

bool EditInputLineDialog::ApplyKind() {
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
  AddFormulaEdit(formula_);
  column.addWidget(BuddyLabel(kFormulaLabelText, formula_));
  column.addWidget(formula_, 1);
}

bool EditFormulaDialog::ApplyKind() {
  if (printed_.CutTextUnchanged(*formula_)) return true;
  if (computed_.SetFormula(ToU16String(formula_->toPlainText()))) return true;
  const int position = TheErrorSlot().position;
  SetErrorDetail(ErrorDetail(field_, ToU16String(formula_->toPlainText())));
  ReportError(Handle());
  QTextCursor caret = formula_->textCursor();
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
  if (printed_.CutTextUnchanged(*items_)) return true;
  if (combo_.SetItemText(ToU16String(items_->toPlainText()))) return true;
  ReportError(Handle());
  items_->setFocus(Qt::OtherFocusReason);
  return false;
}

}  // namespace kavel
