// The formula printer: formula text regenerated from a compiled block.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/value_cell.h"

namespace kavel {

// A value's text. Only a formula can be cut: one whose text needs more than 999 characters keeps
// the end that fits (see PrintFormula); the cut text would compile to something else.
struct PrintedText {
  std::u16string text;
  bool cut = false;
};

// The record's formula beginning with "=", at most 999 characters. When the text needs more, it
// is cut: it holds the pieces placed before the first one that did not fit, the right-hand end of
// the formula without its leading "=". A block of more instructions than the printer indexes is
// cut to the empty text.
PrintedText PrintFormula(const FormulaRecord& record);

// What a printed formula writes for the variable of this index, which stands as the operand of an
// operator (a - b, -b, b%) or else on its own (a whole argument, the whole formula); its name
// unless told otherwise.
using VariableText = std::function<std::u16string(std::uint16_t index, bool operand)>;
// The code of one expression (a whole block, or a part of one that computes a value on its own)
// printed as PrintFormula does but without the leading "=", each variable written as told.
PrintedText PrintExpression(std::span<const std::uint8_t> code,
                            const VariableText& variableText = {});

// The text as a formula's text literal: in quotes, with every quote inside doubled.
std::u16string TextLiteral(std::u16string_view text);

}  // namespace kavel
