// ExplainDialog: why the focused field shows what it shows, as a tree a screen reader walks line
// by line, with the main window's command that runs it.
#pragma once

#include "shell/window.h"

class QTreeWidget;

namespace kavel {

class Field;

inline constexpr int kExplainTemplate = 195;

// The dialog over the field, when there is one; nothing changes.
void ExplainCommand(const Field* focused);

// Ends with OK or Escape; Copy puts the explanation on the clipboard as text.
class ExplainDialog : public Dialog {
 public:
  explicit ExplainDialog(const Field& field) : field_(field) {}

  void OnCreate() override;
  bool OnCommand(int id, int code, QWidget* control) override;

 private:
  const Field& field_;
  QTreeWidget* tree_ = nullptr;
};

}  // namespace kavel
