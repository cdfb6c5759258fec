// FieldControl: what a field needs from the control that shows it; ControlSink: what the control
// reports back to its field. The desktop app implements FieldControl with widgets; MemoryControl
// serves runs without a display.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kavel {

class FieldControl {
 public:
  virtual ~FieldControl() = default;

  // Edit controls.
  virtual std::u16string Text() const = 0;
  virtual void SetText(std::u16string_view text) = 0;
  virtual void SelectAll() = 0;
  virtual void SetCaret(int position) = 0;

  // Focus.
  virtual void SetFocus() = 0;
  virtual bool HasFocus() const = 0;

  // Drop-down lists; -1 selects nothing.
  virtual void SetItems(std::span<const std::u16string> texts) = 0;
  virtual int SelectedIndex() const = 0;
  virtual void SetSelectedIndex(int index) = 0;
};

// The operations through which a field's control reports to the field, in this order.
class ControlSink {
 public:
  virtual ~ControlSink() = default;
  virtual void ReadControl() = 0;
  virtual void OnFocusChanged(bool gained) = 0;
  virtual bool OnEnterKey() = 0;  // true when handled
};

}  // namespace kavel
