// The running instance's reading of what a later start sends it: any bytes as the request. A
// request taken names a file without a NUL, by an absolute path, and sending that file again
// gives the very same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/hand_over_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  const auto file = kavel::ParseHandOverRequest(request);
  if (!file) return 0;
  if (file->find(u'\0') != std::u16string::npos) __builtin_trap();
  if (request.empty() != file->empty()) __builtin_trap();
  if (!file->empty() && file->front() != u'/') __builtin_trap();
  if (kavel::HandOverRequest(*file) != request) __builtin_trap();
  return 0;
}
