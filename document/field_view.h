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
  // An input line's value: the text the line holds, and what it shows while it is not being
  // edited (the value in its field's format; the same text without one).
  virtual void ShowInput(std::u16string_view text, std::u16string_view) { ShowText(text); }
  // Edit lines: the value is the one last shown, so its text stays; it is no less current than
  // a text just given.
  virtual void ShowTextUnchanged() {}
  // Drop-down lists; -1 selects nothing.
  virtual void ShowItems(std::span<const std::u16string> texts) = 0;
  virtual void ShowSelection(int index) = 0;
  // The field is shown again, or hidden: its visibleWhen changed its answer.
  virtual void ShowVisible(bool) {}
  // False for a view that stands in for a control not made yet: a value it would only drop need
  // not be formatted for it.
  virtual bool ShowsValues() const { return true; }
};

}  // namespace kavel
