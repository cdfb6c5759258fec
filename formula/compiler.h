// The formula compiler: formula text to a compiled block of the CodePool, wrapped in a
// FormulaRecord.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/opcodes.h"
#include "engine/value_cell.h"
#include "formula/scanner.h"

namespace kavel {

using PositionBytes = std::array<std::uint8_t, 6>;

// The messages the scanner and the compiler report at a position in the formula text.
bool IsCompileMessage(std::int32_t code);

// On success the destination becomes a Formula cell owning a new record (Empty result,
// NotEvaluated). On failure it is Empty and the ErrorSlot holds the code and position. The
// destination's previous content is not released.
bool CompileFormula(ValueCell& destination, const PositionBytes& position,
                    std::u16string_view text);

// The code being emitted. Appending n bytes that do not fit grows the capacity by 2048 bytes,
// or by n when n is larger.
class CodeBuffer {
 public:
  // False when the buffer cannot grow; its data is freed then.
  bool Append(std::span<const std::uint8_t> bytes);
  // Rewrites bytes already appended (jump distances).
  void Overwrite(std::size_t at, std::span<const std::uint8_t> bytes);
  std::span<const std::uint8_t> Bytes() const { return {data_.data(), used_}; }
  std::size_t Size() const { return used_; }
  std::size_t Capacity() const { return data_.size(); }

 private:
  std::vector<std::uint8_t> data_;  // sized to the capacity
  std::size_t used_ = 0;
};

// The two-operand operators by binding level, loosest first. The compiler parses and the
// printer regenerates formulas by these same levels.
struct BinaryOperator {
  Operator token;
  Opcode opcode;
  std::u16string_view text;
};
inline constexpr BinaryOperator kComparisonOperators[] = {
    {Operator::Equal, OpEq, u"="},         {Operator::Less, OpLt, u"<"},
    {Operator::Greater, OpGt, u">"},       {Operator::LessEqual, OpLe, u"<="},
    {Operator::GreaterEqual, OpGe, u">="}, {Operator::NotEqual, OpNe, u"<>"}};
inline constexpr BinaryOperator kConcatenationOperators[] = {{Operator::Ampersand, OpConcat, u"&"}};
inline constexpr BinaryOperator kAdditiveOperators[] = {{Operator::Plus, OpAdd, u"+"},
                                                        {Operator::Minus, OpSub, u"-"}};
inline constexpr BinaryOperator kMultiplicativeOperators[] = {{Operator::Times, OpMul, u"*"},
                                                              {Operator::Divide, OpDiv, u"/"}};
inline constexpr BinaryOperator kPowerOperators[] = {{Operator::Caret, OpPow, u"^"}};
inline constexpr std::array<std::span<const BinaryOperator>, 5> kBinaryLevels = {
    kComparisonOperators, kConcatenationOperators, kAdditiveOperators, kMultiplicativeOperators,
    kPowerOperators};

}  // namespace kavel
