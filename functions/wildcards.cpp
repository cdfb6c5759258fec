#include "functions/wildcards.h"

#include <cstddef>

namespace kavel {

bool HasWildcards(std::u16string_view pattern) {
  return pattern.find_first_of(u"*?~") != std::u16string_view::npos;
}

// Greedy with one point to come back to: the last *, which then takes one more character. Each
// * gives up the earlier one's, so the match is linear in the lengths times the stars at most.
bool WildcardMatches(std::u16string_view pattern, std::u16string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t starAt = std::u16string_view::npos;
  std::size_t resumeText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starAt = p++;
      resumeText = t;
      continue;
    }
    if (p < pattern.size()) {
      const bool escaped = pattern[p] == u'~' && p + 1 < pattern.size();
      const char16_t wanted = escaped ? pattern[p + 1] : pattern[p];
      if ((!escaped && wanted == u'?') || wanted == text[t]) {
        p += escaped ? 2 : 1;
        ++t;
        continue;
      }
    }
    if (starAt == std::u16string_view::npos) return false;
    p = starAt + 1;
    t = ++resumeText;
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace kavel
