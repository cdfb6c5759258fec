// Text to value and value to text, following the regional settings.
#pragma once

#include <optional>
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

// A number written with its integer digits in groups of three, as a Number input takes it: the
// first group of one to three digits, then groups of exactly three, each after the locale's
// thousands separator or after a space (also a no-break space), the same kind throughout; then
// what a plain number may have after its integer digits (decimals, a %). "250,000" and
// "1,234.5" in en_US, "250.000" and "1.234,5" in de_DE, "1 500" in both. None for a text
// without a group separator, or with a group of another length ("1,5", "1,0000"): ParseValue
// reads those.
std::optional<double> ReadGroupedNumber(std::u16string_view text);

}  // namespace kavel
