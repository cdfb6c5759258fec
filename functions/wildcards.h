// Wildcard patterns of lookups and criteria: * stands for any characters, ? for one, and ~ makes
// the next character (a *, a ? or a ~) stand for itself.
#pragma once

#include <string_view>

namespace kavel {

bool HasWildcards(std::u16string_view pattern);
// Compares unit for unit: callers fold both texts to ignore letter case.
bool WildcardMatches(std::u16string_view pattern, std::u16string_view text);

}  // namespace kavel
