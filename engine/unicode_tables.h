// Character classes and case mapping without ICU, from tables made from ICU's
// data by web/make_unicode_tables: the WebAssembly build's text services. They give ICU's answers
// for the locales without language-specific case rules (not Turkish, Azeri, Lithuanian or Greek);
// a test holds them to ICU.
#pragma once

#include <string>
#include <string_view>

namespace kavel::tables {

bool IsSpace(char16_t c);
bool IsLetter(char16_t c);
bool IsDigit(char16_t c);
// Simple case mapping; a mapping that would leave the Basic Multilingual Plane keeps the character.
char16_t ToLowerChar(char16_t c);
char16_t ToUpperChar(char16_t c);
// Full case mapping and folding (ß upper-cases to SS); a final Σ lower-cases to ς.
std::u16string ToLowerText(std::u16string_view text);
std::u16string ToUpperText(std::u16string_view text);
std::u16string FoldCase(std::u16string_view text);
// The folded texts in code unit order: negative, zero or positive.
int CompareIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace kavel::tables
