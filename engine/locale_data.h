// The regional settings as plain text, so that settings read from ICU on the desktop can be
// carried to the WebAssembly build, which has no ICU: one "name=value" line per field, values in
// UTF-8 with backslash, tab and line break written as \\, \t and \n; the month and day names
// are one value each, their names separated by tabs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/locale.h"

namespace kavel {

std::string LocaleInfoToText(const LocaleInfo& info);
// Lines may also be separated by tabs. None when a field is missing, unknown or malformed (a
// separator that is not one character, a date order that is not a number, a list of names
// shorter or longer than the months or days).
std::optional<LocaleInfo> LocaleInfoFromText(std::string_view text);

}  // namespace kavel
