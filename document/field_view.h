// FieldView: what a field tells the control that shows it. The control reports the user's edits
// back through the field's EditText and PickItem; focus, caret and selection are the window's.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kavel {

class FieldView {
 public:
  virtual ~FieldView() = default;

  // Edit lines.
  virtual void ShowText(std::u16string_view text) = 0;
  // Edit lines: the value is the one last shown, so its text stays; it is no less current than
  // a text just given.
  virtual void ShowTextUnchanged() {}
  // Drop-down lists; -1 selects nothing.
  virtual void ShowItems(std::span<const std::u16string> texts) = 0;
  virtual void ShowSelection(int index) = 0;
  // The field is shown again, or hidden: its visibleWhen changed its answer.
  virtual void ShowVisible(bool) {}
};

}  // namespace kavel
