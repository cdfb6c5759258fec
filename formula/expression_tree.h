// The expressions a compiled block is made of: postfix code read back as the tree the compiler
// flattened, each expression a stretch of code that computes its value on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kavel {

struct Expression {
  std::size_t begin = 0;  // offset of its first instruction
  std::size_t end = 0;    // offset just past its last, the operator, call or operand it ends with
  std::uint8_t opcode = 0;  // of that last instruction
  std::vector<std::size_t> operands;  // the expressions it applies to, by their place in the tree
};

// Every expression of the block, each after its operands; the last is the whole formula. The
// jumps of a compiled If belong to the If's call, whose operands are its condition and branches,
// so a call's code, OpEnd appended, runs as a formula of its own. Empty when the code does not
// read back as one expression.
std::vector<Expression> ExpressionTree(std::span<const std::uint8_t> code);

// The code of the expression.
inline std::span<const std::uint8_t> ExpressionCode(std::span<const std::uint8_t> code,
                                                    const Expression& expression) {
  return code.subspan(expression.begin, expression.end - expression.begin);
}

}  // namespace kavel
