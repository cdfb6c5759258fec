// The application's single pending error: code, position in the text being compiled, and
// whether it is to be reported to the user.
#pragma once

#include <cstdint>

namespace kavel {

struct ErrorSlot {
  std::int32_t code = 0;      // 0: none
  std::int32_t position = 0;  // character position of the error, 0 when none
  bool report = true;
};

ErrorSlot& TheErrorSlot();

// Both record only while no error is pending: the first error wins.
void SetError(std::int32_t code);
void SetErrorAt(std::int32_t code, std::int32_t position);
bool ErrorPending();
void ClearError();

}  // namespace kavel
