#include "engine/error_slot.h"

namespace kavel {

ErrorSlot& TheErrorSlot() {
  static ErrorSlot slot;
  return slot;
}

void SetError(std::int32_t code) { SetErrorAt(code, 0); }

void SetErrorAt(std::int32_t code, std::int32_t position) {
  ErrorSlot& slot = TheErrorSlot();
  if (slot.code != 0) return;
  slot.code = code;
  slot.position = position;
}

bool ErrorPending() { return TheErrorSlot().code != 0; }

void ClearError() {
  TheErrorSlot().code = 0;
  TheErrorSlot().position = 0;
}

}  // namespace kavel
