// The string table: the user-visible texts, addressed by number.
#pragma once

#include <string>
#include <string_view>

namespace kavel {

struct ErrorSlot;

inline constexpr int kApplicationNameId = 100;
inline constexpr int kMessageBaseId = 2000;       // + error code
inline constexpr int kCategoryNameBaseId = 4040;  // + FunctionCategory; 4040 "All", 4041 recent

// The text of string id, or an empty view when the table has none.
std::u16string_view StringResource(int id);

// The message for an error code: string 2000 + code, or "Error no. %i" with the code when the
// table has none.
std::u16string MessageText(int code);
// The message of the error in the slot, its subject in place of the message's "%s".
std::u16string MessageText(const ErrorSlot& slot);

}  // namespace kavel
