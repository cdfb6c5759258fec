// MemoryControl: a field control kept in memory, for runs without a display (the command-line
// tool, tests). It holds what a widget would show and where its caret and selection are.
#pragma once

#include <string>
#include <vector>

#include "document/field_control.h"

namespace kavel {

class MemoryControl : public FieldControl {
 public:
  std::u16string Text() const override { return text; }
  void SetText(std::u16string_view newText) override;
  void SelectAll() override;
  void SetCaret(int position) override;

  void SetFocus() override { focused = true; }
  bool HasFocus() const override { return focused; }

  void SetItems(std::span<const std::u16string> texts) override;
  int SelectedIndex() const override { return selectedIndex; }
  void SetSelectedIndex(int index) override;

  std::u16string text;
  int selectionStart = 0;  // the selection runs from here to the caret
  int caret = 0;
  bool focused = false;
  std::vector<std::u16string> items;
  int selectedIndex = -1;
};

}  // namespace kavel
