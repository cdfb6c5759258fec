// UTF-8 <-> UTF-16 for the edges of the engine: command lines, JSON, terminals.
#pragma once

#include <string>
#include <string_view>

namespace kavel {

std::string ToUtf8(std::u16string_view text);
// Malformed bytes become U+FFFD.
std::u16string FromUtf8(std::string_view text);

}  // namespace kavel
