#include "shell/hand_over_request.h"

#include "document/file_system.h"
#include "engine/unicode_text.h"

namespace kavel {

std::string HandOverRequest(std::u16string_view file) {
  return PathBytes(file);
}

// A NUL would end the name at the system calls, so that another file than the one asked for
// would open under the title of the whole text.
std::optional<std::u16string> ParseHandOverRequest(std::string_view request) {
  if (request.empty()) return std::u16string();
  if (request.size() > kLongestHandOverRequest || !request.starts_with('/') ||
      request.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  return PathFromBytes(request);
}

}  // namespace kavel
