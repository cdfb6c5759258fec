// ExamplesDialog: the open calculator's examples with what running them found, run again, added
// from what the calculator holds, deleted; with the main window's command that runs it, and the
// line the window shows about them.
#pragma once

#include <QString>
#include <vector>

#include "document/examples.h"
#include "shell/window.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kavel {

class Calculator;
class DesignChanges;
class Field;
class OpenedCalculator;

inline constexpr int kExamplesTemplate = 196;

// Refused on the built-in calculator (error 60); otherwise the dialog, and a step of the history
// for each example added or deleted, the calculator saved.
void ExamplesCommand(OpenedCalculator& open, const Field* focused);

// "Examples: 12 of 12 match", or which fail; empty for a calculator without examples.
QString ExamplesLine(const std::vector<ExampleResult>& results,
                     const std::vector<Example>& examples);

// Changes are made to the calculator at once and noted as they are made; Cancel (Escape, the
// close button) puts its examples back as the dialog found them.
class ExamplesDialog : public Dialog {
 public:
  ExamplesDialog(Calculator& calculator, DesignChanges& changes);

  void OnCreate() override;
  void OnCancel() override;
  bool OnCommand(int id, int code, QWidget* control) override;

 private:
  // Runs every example and lists them with what it found, this row selected.
  void Run(int selected);
  void AddCurrent();
  void Delete();
  void UpdateButtons();
  QString FreeName() const;

  Calculator& calculator_;
  DesignChanges& changes_;
  std::vector<ExampleResult> results_;
  QListWidget* list_ = nullptr;
  QLabel* summary_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPushButton* run_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* add_ = nullptr;
};

}  // namespace kavel
