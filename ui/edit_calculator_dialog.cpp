/*
 * Runs the dialog that edits a calculator's list of fields directly in the form.
 * EditCalculatorCommand opens it inside ChangeForm and returns the field to focus. Buttons, menu
 * items and double clicks all arrive in OnCommand, which checks the row and calls one of the
 * editing methods. Each of these encloses its work in Begin and End of the shared DesignChanges,
 * names the step, and refills the list from the form. Rows and indexes into form.fields are the
 * same numbers, so the list must be refilled after every change.
 */
#include "ui/edit_calculator_dialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "document/field_kinds.h"
#include "document/field_readers.h"
#include "engine/strings.h"
#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "ui/dialog_kit.h"
#include "ui/field_editors.h"
#include "ui/open_calculator.h"
#include "ui/ui_texts.h"

namespace kavel {
namespace {

// The Add menu's item of each kind, in FieldKind order.
constexpr std::array<Command, kFieldKindCount> kAddKindCommands = {
    Command::AddInputLine, Command::AddCombobox, Command::AddComputedField};

// The position in the table is the kind's enum value: AddCombobox stands at index 1 and gives the
// FieldKind with value 1. Other commands give nothing.
std::optional<FieldKind> KindAddedBy(Command command) {
  const auto found = std::find(kAddKindCommands.begin(), kAddKindCommands.end(), command);
  if (found == kAddKindCommands.end()) return std::nullopt;
  return static_cast<FieldKind>(found - kAddKindCommands.begin());
}

// A null pointer or a field of another form gives -1, which the dialog takes as no selection.
int IndexOf(const Form& form, const Field* field) {
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    if (form.fields[i].get() == field) return static_cast<int>(i);
  }
  return -1;
}

// Its title, or its variable's name in parentheses.
QString ListText(const Field& field) {
  if (!field.title.empty()) return ToQString(field.title);
  const Variable* variable = field.BoundVariable();
  return QStringLiteral("(%1)").arg(variable != nullptr ? ToQString(variable->name) : QString());
}

// The fields' titles in quotes; past a few, how many more.
QString Listed(const std::vector<const Field*>& fields) {
  // With seven fields, five are named and the text reports 2 more.
  constexpr std::size_t kNamed = 5;
  QStringList names;
  for (std::size_t i = 0; i < std::min(fields.size(), kNamed); ++i) {
    names << QStringLiteral("\"%1\"").arg(SpokenTitle(*fields[i]));
  }
  const QString listed = names.join(QStringLiteral(", "));
  if (fields.size() <= kNamed) return listed;
  return Text(kMoreFieldsText).arg(listed).arg(fields.size() - kNamed);
}

}  // namespace

void EditCalculatorCommand(OpenedCalculator& open, const Field* focused,
                           FunctionChoices functionChoices) {
  open.ChangeForm([focused, functionChoices](Form& form, DesignChanges& changes) {
    EditCalculatorDialog dialog(form, IndexOf(form, focused), changes, functionChoices);
    DoModal(dialog, kEditCalculatorTemplate);
    // The field is looked up by index after the dialog has ended, because editing or putting back
    // may have replaced the object that focused pointed to. The range check covers -1 and an
    // emptied form.
    const bool selected =
        dialog.selected >= 0 && dialog.selected < static_cast<int>(form.fields.size());
    return selected ? form.fields[dialog.selected].get() : nullptr;
  });
}

EditCalculatorDialog::EditCalculatorDialog(Form& form, int selected, DesignChanges& changes,
                                           FunctionChoices functionChoices)
    : selected(selected), form_(form), changes_(changes), functionChoices_(functionChoices) {
  offersCancel = true;
}

void EditCalculatorDialog::OnCreate() {
  SetUpDialogFrame(*this, true, kEditCalculatorMenu);
  QBoxLayout& column = ClientColumn(*this);
  list_ = new QListWidget;
  column.addWidget(BuddyLabel(kFieldsLabelText, list_));
  auto* listRow = new QHBoxLayout;
  auto* buttons = new QVBoxLayout;
  for (const auto& [textId, command] : {std::pair{kEditButtonText, Command::EditField},
                                        {kDeleteButtonText, Command::DeleteField},
                                        {kUpButtonText, Command::FieldUp},
                                        {kDownButtonText, Command::FieldDown}}) {
    const int commandId = CommandId(command);
    QPushButton* button = CommandButton(*this, textId, commandId);
    // The command id serves as the object name, by which Button() finds the widget again.
    button->setObjectName(QString::number(commandId));
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  listRow->addWidget(list_, 1);
  listRow->addLayout(buttons);
  column.addLayout(listRow, 1);

  auto* group = new QGroupBox(Text(kAddGroupText));
  auto* addRow = new QHBoxLayout(group);
  addKind_ = new QComboBox;
  // OnCommand casts the chosen index straight to FieldKind, so kFieldKinds must stay in enum
  // order.
  for (const FieldKindRow& kind : kFieldKinds) addKind_->addItem(Text(kind.labelText));
  QPushButton* add = CommandButton(*this, kAddButtonText, kCommandAddField);
  add->setObjectName(QString::number(kCommandAddField));
  addRow->addWidget(addKind_, 1);
  addRow->addWidget(add);
  column.addWidget(group);

  // Comes after the buttons are in the client area's layout, since UpdateButtons looks them up
  // there and uses the result without a null check.
  FillList(selected);
  QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this] { UpdateButtons(); });
  QObject::connect(list_, &QListWidget::itemDoubleClicked, list_,
                   [this] { DispatchCommand(CommandId(Command::EditField), 0, nullptr); });
  list_->setFocus(Qt::OtherFocusReason);
}

void EditCalculatorDialog::OnOK() {
  // Only OK writes selected, which is why the incoming value survives Cancel. The form needs
  // nothing more here, as it already holds the changes.
  selected = list_->currentRow();
  EndDialog(kIdOk);
}

void EditCalculatorDialog::OnCancel() {
  changes_.PutBackAll();
  EndDialog(kIdCancel);
}

bool EditCalculatorDialog::OnCommand(int id, int, QWidget*) {
  const int row = list_->currentRow();
  // The Add button takes its kind from the combobox, whereas each Add menu command stands for a
  // kind of its own.
  if (id == kCommandAddField) {
    AddField(static_cast<FieldKind>(addKind_->currentIndex()));
    return true;
  }
  const auto command = static_cast<Command>(id);
  if (const std::optional<FieldKind> kind = KindAddedBy(command)) {
    AddField(*kind);
    return true;
  }
  switch (command) {
    case Command::EditField:
      // The rows are checked here as well as in UpdateButtons, so a command that arrives with
      // nothing selected is taken but does nothing.
      if (row >= 0) EditField(row);
      return true;
    case Command::DeleteField:
      if (row >= 0) DeleteField(row);
      return true;
    case Command::FieldUp:
      if (row > 0) MoveField(row, row - 1);
      return true;
    case Command::FieldDown:
      if (row >= 0 && row + 1 < list_->count()) MoveField(row, row + 1);
      return true;
    default:
      return false;
  }
}

QPushButton* EditCalculatorDialog::Button(int commandId) const {
  return ClientArea()->findChild<QPushButton*>(QString::number(commandId));
}

void EditCalculatorDialog::FillList(int select) {
  // Clearing and selecting would each emit currentRowChanged; with the signals blocked, the
  // buttons are updated once, when the list is complete.
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (const auto& field : form_.fields) list_->addItem(ListText(*field));
  // An index outside the list becomes -1, so no row is selected.
  list_->setCurrentRow(select >= 0 && select < list_->count() ? select : -1);
  UpdateButtons();
}

void EditCalculatorDialog::UpdateButtons() {
  const int row = list_->currentRow();
  const int count = list_->count();
  // Same order as commands below. With three fields and row 0 selected, Edit, Delete and Down are
  // enabled and Up is not.
  const bool enabled[] = {row >= 0, row >= 0, row > 0, row >= 0 && row + 1 != count};
  const Command commands[] = {Command::EditField, Command::DeleteField, Command::FieldUp,
                              Command::FieldDown};
  for (std::size_t i = 0; i < std::size(commands); ++i) {
    Button(CommandId(commands[i]))->setEnabled(enabled[i]);
    EnableMenuItem(commands[i], enabled[i]);
  }
}

// A new field the editor leaves without title and name is removed again; its variable stays,
// orphaned. Cancel leaves nothing. The editor may replace the field: it is found by its place.
void EditCalculatorDialog::AddField(FieldKind kind) {
  changes_.Begin();
  kavel::AddField(form_, kind);
  // The new field is taken to be the last one, so kavel::AddField must append.
  const std::size_t index = form_.fields.size() - 1;
  const bool kept = EditProperties(*form_.fields[index], this, functionChoices_) == kIdOk;
  // The step's name needs the field's title, so it is built after the editor has closed and before
  // the field may be deleted.
  const QString name = Text(kAddStepText).arg(SpokenTitle(*form_.fields[index]));
  if (!kept) kavel::DeleteField(form_, index);
  changes_.End(name);
  // The list has not been refilled yet, so currentRow() is still the selection from before the
  // Add.
  FillList(kept ? static_cast<int>(index) : list_->currentRow());
}

void EditCalculatorDialog::EditField(int index) {
  changes_.Begin();
  EditProperties(*form_.fields[index], this, functionChoices_);
  // Reads the field through its index again rather than keeping a reference across the editor,
  // which may have put another object in its place.
  changes_.End(Text(kEditStepText).arg(SpokenTitle(*form_.fields[index])));
  FillList(index);
}

// A field that formulas read is deleted only once the user agrees; the list keeps its place.
void EditCalculatorDialog::DeleteField(int index) {
  const Field& field = *form_.fields[static_cast<std::size_t>(index)];
  if (const std::vector<const Field*> readers = FieldsReading(form_, field); !readers.empty()) {
    const QString question = Text(kDeleteReadFieldText).arg(SpokenTitle(field), Listed(readers));
    // The question comes before Begin, so a refusal leaves no change open.
    if (!Prompts().AskYesNo(Handle(), question, ToQString(StringResource(kApplicationNameId)))) {
      return;
    }
  }
  changes_.Begin();
  // Built before the deletion, after which field no longer refers to a living object.
  const QString name = Text(kDeleteStepText).arg(SpokenTitle(field));
  kavel::DeleteField(form_, static_cast<std::size_t>(index));
  changes_.End(name);
  // The next field moves up into the selection. Deleting the last of three selects row 1; deleting
  // the only field gives -1.
  FillList(std::min(index, static_cast<int>(form_.fields.size()) - 1));
}

void EditCalculatorDialog::MoveField(int index, int to) {
  changes_.Begin();
  // Swaps the owning pointers, not the fields, so pointers to either field stay valid. The moved
  // field is then found at to, where its title is read and the selection follows it.
  std::swap(form_.fields[index], form_.fields[to]);
  const int text = to < index ? kMoveUpStepText : kMoveDownStepText;
  changes_.End(Text(text).arg(SpokenTitle(*form_.fields[to])));
  FillList(to);
}

}  // namespace kavel
