// The compiled form of a number format code: what CompileNumberFormat makes of the code and
// what formatting and reading walk (engine/number_format.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/number_format.h"

namespace kavel {

enum class PieceKind : std::uint8_t {
  Literal,
  IntegerDigit,   // a placeholder before the decimal point; place 0 is the units
  FractionDigit,  // a placeholder after the decimal point; place 1 is the tenths
  DecimalPoint,
  Exponent,       // the letter, the sign and the digits of the exponent
  General,        // the number as shown without a format
  Text,           // @: the text value
  DateField,      // placeholder and place: a calendar field's letter and count as
                  // AppendCalendarField takes them (yy, MMMM, H, tt, ...)
  MonthInitial,   // the first letter of the month's name
};

struct FormatPiece {
  PieceKind kind = PieceKind::Literal;
  char16_t placeholder = u'0';  // a digit's 0, # or ?; an exponent's E or e; a date field's letter
  int place = 0;
  std::u16string literal;
};

struct FormatSection {
  enum class Kind : std::uint8_t { Number, DateTime, Text };
  Kind kind = Kind::Number;
  std::vector<FormatPiece> pieces;
  int integerDigits = 0;     // placeholders before the point (of the mantissa, with an exponent)
  int decimals = 0;          // placeholders after the point
  int lastZeroDecimal = 0;   // place of the last 0 after the point; 0 when none
  int percents = 0;          // % signs: each multiplies the value shown by 100
  int scale = 0;             // the value is shown × 10^scale: 2 per %, -3 per trailing comma
  bool grouped = false;
  bool scientific = false;
  bool exponentSigned = false;  // E+ shows a plus sign, E- only a minus
  int exponentDigits = 1;       // the exponent's least number of digits
};

struct CompiledFormat {
  std::u16string code;
  // Positive (or every number, alone), negative, zero; none when the one section is for text.
  std::vector<FormatSection> numberSections;
  std::optional<FormatSection> textSection;
};

std::variant<CompiledFormat, FormatCodeError> CompileFormatCode(std::u16string_view code);

}  // namespace kavel
