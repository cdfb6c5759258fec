// MemoryControl: the in-memory field control.
#include "document/memory_control.h"

#include <algorithm>

namespace kavel {

void MemoryControl::SetText(std::u16string_view newText) {
  text = newText;
  SetCaret(static_cast<int>(text.size()));
}

void MemoryControl::SelectAll() {
  selectionStart = 0;
  caret = static_cast<int>(text.size());
}

void MemoryControl::SetCaret(int position) {
  caret = std::clamp(position, 0, static_cast<int>(text.size()));
  selectionStart = caret;
}

void MemoryControl::SetItems(std::span<const std::u16string> texts) {
  items.assign(texts.begin(), texts.end());
  selectedIndex = -1;
}

// Like a drop-down list, an index outside the items selects nothing.
void MemoryControl::SetSelectedIndex(int index) {
  selectedIndex = index >= 0 && index < static_cast<int>(items.size()) ? index : -1;
}

}  // namespace kavel
