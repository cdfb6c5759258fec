// UTF-8 <-> UTF-16 for the edges of the engine: command lines, JSON, terminals, CSV, pages, and
// file names, which are bytes. One implementation for the desktop and the WebAssembly build.
#pragma once

#include <string>
#include <string_view>

namespace kavel {

// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Malformed bytes become U+FFFD, one for each maximal ill-formed part, as ICU converts them.
std::u16string FromUtf8(std::string_view text);
// The same into a buffer that keeps its capacity (a table's rows); plain ASCII, what tables of
// numbers hold, is copied unit by unit.
void ToUtf8(std::u16string_view text, std::string& out);
void FromUtf8(std::string_view text, std::u16string& out);

// Lossless, for file names: valid UTF-8 becomes its characters; each byte of a sequence that is
// not valid UTF-8 becomes the lone surrogate U+DC80 + (byte - 0x80), so that PathBytes gives
// back exactly the bytes given.
std::u16string PathFromBytes(std::string_view bytes);
// UTF-8, except that the lone surrogates PathFromBytes makes become their bytes again.
std::string PathBytes(std::u16string_view path);

}  // namespace kavel
