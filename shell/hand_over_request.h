// What a later start sends the running instance over the single-instance socket, and what the
// running instance makes of it. Free of Qt, so that a fuzzer can take the parser on its own.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kavel {

// Longer than any path the file system takes: such a request is dropped unread.
inline constexpr std::size_t kLongestHandOverRequest = 64 * 1024;

// The bytes of the file's absolute path, as the system names it; nothing for none.
std::string HandOverRequest(std::u16string_view file);

// The file a request names (empty when it names none: the window only comes to the front), or
// none for what is no such request: a path with a NUL, a relative path, one too long.
std::optional<std::u16string> ParseHandOverRequest(std::string_view request);

}  // namespace kavel
