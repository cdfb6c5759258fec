// The field editors' pages of what any field may carry: its number format with presets and a
// live preview of the field's value (input lines and computed fields), its rules (input lines
// and comboboxes), the condition under which it is shown, and its help.
#pragma once

#include <QPointer>
#include <optional>
#include <vector>

#include "document/field_properties.h"
#include "ui/field_editors.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace kavel {

class Field;

class FieldPropertiesPages {
 public:
  explicit FieldPropertiesPages(Field& field) : field_(field) {}

  // Adds the pages the field's kind has to the tabs, after the editor's own.
  void AddTo(QTabWidget& tabs);
  // The formula lines the editor's Insert menu may write into.
  std::vector<QPlainTextEdit*> FormulaEdits() const;
  // Takes the pages into the field's properties. False when a bound is no number, the minimum
  // lies above the maximum, or the format or a formula does not compile: nothing is taken, the
  // problem is shown over the owner, and its page is shown with the caret at it.
  bool Apply(QWidget* owner);

 private:
  QWidget* FormatPage();
  QWidget* RulesPage();
  QWidget* ShownPage();
  void ShowPreview();
  void FollowCode();
  void ChoosePreset(int index);
  // The text as a bound of the field: a number or a date as its values read; false when it is
  // neither (reported).
  bool ReadBound(QLineEdit& edit, int labelText, std::optional<double>& bound, QWidget* owner);
  // The formula of the edit compiled into read; false when it does not compile (reported).
  bool ReadFormula(QPlainTextEdit& edit, FieldFormula& read, QWidget* owner);
  void ShowProblemAt(QWidget& page, QWidget& control);

  Field& field_;
  QPointer<QTabWidget> tabs_;
  QLineEdit* format_ = nullptr;
  QComboBox* preset_ = nullptr;
  QLabel* preview_ = nullptr;
  QLineEdit* min_ = nullptr;
  QLineEdit* max_ = nullptr;
  QCheckBox* wholeNumber_ = nullptr;
  QCheckBox* required_ = nullptr;
  QPlainTextEdit* validWhen_ = nullptr;
  QLineEdit* invalidMessage_ = nullptr;
  QPlainTextEdit* visibleWhen_ = nullptr;
  QPlainTextEdit* help_ = nullptr;
  PrintedFormulas printedValidWhen_;
  PrintedFormulas printedVisibleWhen_;
};

}  // namespace kavel
