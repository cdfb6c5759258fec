/*
 * Holds one error in a function-local static; a nonzero code marks it pending and blocks later
 * writes until ClearError.
 */
#include "engine/error_slot.h"

#include <utility>

namespace kavel {

ErrorSlot& TheErrorSlot() {
  static ErrorSlot slot;
  return slot;
}

void SetError(Message message) { SetErrorAt(message, 0); }

void SetErrorAt(Message message, std::int32_t position) {
  ErrorSlot& slot = TheErrorSlot();
  if (slot.code != 0) return;
  slot.code = static_cast<std::int32_t>(message);
  slot.position = position;
}

void SetErrorText(Message message, std::u16string text) {
  // SetError ignores a later error without saying so; unchecked, the new text would join the
  // earlier code.
  if (ErrorPending()) return;
  SetError(message);
  TheErrorSlot().text = std::move(text);
}

bool ErrorPending() { return TheErrorSlot().code != 0; }

void ClearError() {
  TheErrorSlot().code = 0;
  TheErrorSlot().position = 0;
  // SetErrorAt leaves the text alone, so an old one would stay with the next error.
  TheErrorSlot().text.clear();
}

}  // namespace kavel
