// The string table: the user-visible texts, addressed by number.
#pragma once

#include <string>
#include <string_view>

#include "engine/error_slot.h"

namespace kavel {

inline constexpr int kApplicationNameId = 100;
inline constexpr int kMessageBaseId = 2000;       // + error code
inline constexpr int kCategoryNameBaseId = 4040;  // + FunctionCategory; 4040 "All", 4041 recent

// The text of string id, or an empty view when the table has none.
std::u16string_view StringResource(int id);

// The message for an error code: string 2000 + code, or "Error no. %i" with the code when the
// table has none.
std::u16string MessageText(int code);
inline std::u16string MessageText(Message message) { return MessageText(static_cast<int>(message)); }
// What the slot's error says: its own words when it has them, else its code's message.
std::u16string ErrorMessage(const ErrorSlot& slot);

}  // namespace kavel
