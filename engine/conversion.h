// Text to value and value to text, following the regional settings.
#pragma once

#include <string>
#include <string_view>

#include "engine/value_cell.h"

namespace kavel {

enum class ParseMode {
  Input,       // typed into a field: "=..." compiles, anything else not a value is a Text
  Conversion,  // a Text operand read as a value: anything else is Empty, nothing compiles
};

struct ParsedValue {
  ValueCell cell;
  // false only for a formula that does not compile or a text longer than kMaxTextUnits (the
  // ErrorSlot says which)
  bool ok = true;
};

// A text read as a value without compiling it (ParseValue, formula/value_text.h, compiles a typed
// "=..." first): a lone number, logical or date/time literal, with an optional sign before a
// number and % after it, is its value; anything else is a Text in input mode and Empty in
// conversion mode. A leading apostrophe makes the rest a Text.
ParsedValue ParseLiteral(std::u16string_view text, ParseMode mode);
// The text of a cell of any type but Formula, whose text the printer makes (ValueToText,
// formula/value_text.h); a type without a text shows the empty text.
std::u16string CellText(const ValueCell& cell);
// 14 significant digits, fixed between 0.0001 and 1e10 in magnitude, exponent notation outside.
std::u16string FormatNumber(double x);

}  // namespace kavel
