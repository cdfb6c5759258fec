// What the regional settings take from the platform: ICU on the desktop (locale_icu.cpp), the
// built-in defaults in the WebAssembly build (locale_tables.cpp).
#pragma once

#include <optional>
#include <string>

#include "engine/locale.h"

namespace kavel {

// The settings of a locale named like "de_DE"; none when the platform has no data for it.
std::optional<LocaleInfo> PlatformLocaleInfo(const std::string& name);

// The decimal point of the C library's number printing: the second character of 1.0 as "%.14e".
char16_t CPoint();

}  // namespace kavel
