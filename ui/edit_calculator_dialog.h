// EditCalculatorDialog: the open calculator's fields, to add, edit, delete and move; and the
// Edit... command of the main window around it.
#pragma once

#include "shell/window.h"
#include "ui/insert_dialogs.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace kavel {

class DesignChanges;
class Form;
class Field;
class OpenedCalculator;
enum class FieldKind;

inline constexpr int kEditCalculatorTemplate = 182;
inline constexpr int kEditCalculatorMenu = 2007;

inline constexpr int kCommandAddField = 1032;

// Refused on the built-in calculator (error 60); otherwise the dialog, opened on the focused
// field, and then the form laid out again with the focus on the field selected last (the one
// focused before, after Cancel); after changes, recalculation, a save and a step of the history
// for each change.
void EditCalculatorCommand(OpenedCalculator& open, const Field* focused,
                           FunctionChoices functionChoices);

// Changes are made to the form at once, and noted as they are made; Cancel (Escape, the close
// button) puts the calculator back as the dialog found it.
class EditCalculatorDialog : public Dialog {
 public:
  // selected: the line to select first, or -1. The formula editor's Insert Function keeps the
  // choices up to date.
  EditCalculatorDialog(Form& form, int selected, DesignChanges& changes,
                       FunctionChoices functionChoices);

  void OnCreate() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(int id, int code, QWidget* control) override;

  // The list's selection when the dialog ended with OK, the incoming one after Cancel; or -1.
  int selected;

 private:
  QPushButton* Button(int commandId) const;
  void FillList(int select);
  void UpdateButtons();
  void AddField(FieldKind kind);
  void EditField(int index);
  void DeleteField(int index);
  void MoveField(int index, int to);

  Form& form_;
  DesignChanges& changes_;
  FunctionChoices functionChoices_;
  QListWidget* list_ = nullptr;
  QComboBox* addKind_ = nullptr;
};

}  // namespace kavel
