// The formula compiler: formula text to a CompiledBlock wrapped in a FormulaRecord.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/value_cell.h"

namespace kavel {

using PositionBytes = std::array<std::uint8_t, 6>;

// On success the destination becomes a Formula cell owning a new record (Empty result,
// NotEvaluated). On failure it is Empty and the ErrorSlot holds the code and position. The
// destination's previous content is not released.
bool CompileFormula(ValueCell& destination, const PositionBytes& position,
                    std::u16string_view text);

}  // namespace kavel
