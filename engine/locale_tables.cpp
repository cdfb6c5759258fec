// The platform's part of the regional settings and text services in the WebAssembly build, which
// has no ICU: the settings are the built-in en_US defaults until UseLocaleInfo installs others,
// and the character, case and UTF-8 services come from engine/unicode_tables.h.
// Defines: PlatformLocaleInfo, IsSpace, IsLetter, IsDigit, ToLowerChar, ToUpperChar,
// ToLowerText, ToUpperText, CompareIgnoringCase, FoldCase, ToUtf8, FromUtf8.

#include "engine/locale.h"

#include "engine/locale_platform.h"
#include "engine/unicode_tables.h"
#include "engine/unicode_text.h"

namespace kavel {

std::optional<LocaleInfo> PlatformLocaleInfo(const std::string& name) {
  if (name != "en_US") return std::nullopt;
  LocaleInfo info;
  info.cPoint = CPoint();
  return info;
}

bool IsSpace(char16_t c) {
  return tables::IsSpace(c);
}
bool IsLetter(char16_t c) {
  return tables::IsLetter(c);
}
bool IsDigit(char16_t c) {
  return tables::IsDigit(c);
}
char16_t ToLowerChar(char16_t c) {
  return tables::ToLowerChar(c);
}
char16_t ToUpperChar(char16_t c) {
  return tables::ToUpperChar(c);
}
std::u16string ToLowerText(std::u16string_view text) {
  return tables::ToLowerText(text);
}
std::u16string ToUpperText(std::u16string_view text) {
  return tables::ToUpperText(text);
}
int CompareIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return tables::CompareIgnoringCase(a, b);
}
std::u16string FoldCase(std::u16string_view text) {
  return tables::FoldCase(text);
}

}  // namespace kavel
