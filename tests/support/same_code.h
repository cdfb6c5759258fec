// Whether two compiled blocks are the same code: the same bytes, except that text literals are
// compared by their characters (each compile adds its own pool item), and, when asked, numbers
// by the text the printer gives them (it prints 14 significant digits).
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "engine/conversion.h"
#include "engine/opcodes.h"
#include "engine/pools.h"

namespace kavel::testing {

enum class Numbers { Exact, AsPrinted };

inline bool SameCode(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                     Numbers numbers = Numbers::Exact) {
  if (a.size() != b.size()) return false;
  for (std::size_t at = 0; at < a.size(); at += static_cast<std::size_t>(InstructionLength(a[at]))) {
    const auto length = static_cast<std::size_t>(InstructionLength(a[at]));
    if (at + length > a.size() || a[at] != b[at]) return false;
    if (a[at] == OpText) {
      if (Strings().Text(ReadS32(&a[at + 1])) != Strings().Text(ReadS32(&b[at + 1]))) return false;
    } else if (a[at] == OpNumber && numbers == Numbers::AsPrinted) {
      if (FormatNumber(ReadDouble(&a[at + 1])) != FormatNumber(ReadDouble(&b[at + 1]))) return false;
    } else if (!std::equal(&a[at], &a[at] + length, &b[at])) {
      return false;
    }
  }
  return true;
}

}  // namespace kavel::testing
