// The literals a text can hold without naming anything: numbers and dates/times by the regional
// settings, and the two logical words. The formula scanner reads its literals here; a text that
// is one lone literal converts to its value (ParseLiteral, engine/conversion.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/error_slot.h"

namespace kavel {

// Reads a decimal number with a C point and an optional exponent ("12.5e-3") into the nearest
// double; result_out_of_range when it overflows, or underflows to zero.
std::errc ReadDecimalNumber(const std::string& text, double& value);

// The year a date literal's year field names: two digits are 2000-2029 below 30, else 1930-1999.
int ExpandYear(int year);

struct NumberLiteral {
  enum class Kind : std::uint8_t { Number, DateTime };
  Kind kind = Kind::Number;
  double value = 0;      // the number, or the serial of the date/time
  std::size_t end = 0;   // where the literal ends in the text; for a date/time in error, where
                         // its reading stopped
  std::optional<Message> error;  // what a scanner reports at the literal's start
};

// The number or date/time literal starting at `start`, a digit or the decimal separator: 10/4
// reads as the number 10 (a division follows), 10/4/6 as a date. A date/time whose fields are out
// of range, a number out of bounds and a lone decimal separator are errors.
NumberLiteral ReadNumberLiteral(std::u16string_view text, std::size_t start);

// true or false for the words "true" and "false" in any letter case; none for any other name.
std::optional<bool> LogicalWord(std::u16string_view name);

// Characters of a name: letters, digits and "_".
bool IsNameCharacter(char16_t c);
// The position of the first character at or after `at` that is no space. A zero character ends
// the text, as it ends a pool item.
std::size_t SkipSpaces(std::u16string_view text, std::size_t at);

}  // namespace kavel
