// ExpressionTree: one walk over the block, keeping the expressions not yet taken as operands.
#include "formula/expression_tree.h"

#include "engine/opcodes.h"

namespace kavel {

std::vector<Expression> ExpressionTree(std::span<const std::uint8_t> code) {
  std::vector<Expression> tree;
  std::vector<std::size_t> pending;  // expressions waiting for the operator that takes them
  bool sound = true;
  ForEachInstruction(code, [&](std::size_t at, std::uint8_t op) {
    if (op == OpEnd || !IsValidOpcode(op)) return false;
    if (op == OpJump || op == OpJumpIfFalse) return true;
    // A call takes all its arguments, also the tail call of an If, which is the If's node.
    const std::size_t takes =
        op == OpCall ? ReadCall(code.data() + at + 1).count : kOpcodes[op].pops;
    if (takes > pending.size() || kOpcodes[op].pushes != 1) {
      sound = false;
      return false;
    }
    Expression expression{at, at + static_cast<std::size_t>(InstructionLength(op)), op, {}};
    expression.operands.assign(pending.end() - static_cast<std::ptrdiff_t>(takes), pending.end());
    pending.resize(pending.size() - takes);
    if (!expression.operands.empty()) expression.begin = tree[expression.operands.front()].begin;
    pending.push_back(tree.size());
    tree.push_back(std::move(expression));
    return true;
  });
  if (!sound || pending.size() != 1 || pending.front() != tree.size() - 1) return {};
  return tree;
}

}  // namespace kavel
