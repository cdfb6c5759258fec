#include "engine/error_slot.h"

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

void SetErrorAbout(Message message, std::u16string_view subject) {
  if (ErrorPending()) return;
  SetError(message);
  TheErrorSlot().subject = subject;
}

bool ErrorPending() { return TheErrorSlot().code != 0; }

void ClearError() {
  TheErrorSlot() = {};
}

}  // namespace kavel
