// Text to value and value to text with formulas: what a user types into a field, where "=..."
// compiles, and what a field shows, where a formula is printed. Every other value is read and
// shown as the engine does it (engine/conversion.h).
#pragma once

#include <string_view>

#include "engine/conversion.h"
#include "engine/value_cell.h"
#include "formula/printer.h"

namespace kavel {

// In input mode a text starting with "=" compiles to a Formula cell (a compile error leaves its
// message pending and fails); any other text reads as ParseLiteral reads it.
ParsedValue ParseValue(std::u16string_view text, ParseMode mode);
// A Formula cell's printed formula; any other cell's CellText.
PrintedText ValueToText(const ValueCell& cell);

}  // namespace kavel
