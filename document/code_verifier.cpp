// VerifyBlock and TextLiteralOperands: walks over compiled blocks, with the operand lengths of
// the one instruction table.
#include "document/code_verifier.h"

#include <algorithm>

#include "engine/opcodes.h"
#include "functions/catalogue.h"

namespace kavel {
namespace {

struct Instruction {
  std::size_t offset;
  std::uint8_t op;
};

constexpr int kUnknownDepth = -1;

// Splits the block into instructions; none when an opcode is not one the compiler emits, an
// operand runs past the end, or OpEnd is missing or not the last instruction.
std::optional<std::vector<Instruction>> Decode(std::span<const std::uint8_t> code) {
  std::vector<Instruction> instructions;
  std::size_t offset = 0;
  while (offset < code.size()) {
    const std::uint8_t op = code[offset];
    if (!IsValidOpcode(op) || !kOpcodes[op].emitted) return std::nullopt;
    const std::size_t next = offset + InstructionLength(op);
    if (next > code.size()) return std::nullopt;
    instructions.push_back({offset, op});
    if (op == OpEnd) {
      if (next != code.size()) return std::nullopt;
      return instructions;
    }
    offset = next;
  }
  return std::nullopt;
}

std::size_t JumpTarget(std::span<const std::uint8_t> code, const Instruction& jump) {
  const int base = jump.op == OpJump ? kJumpBase : kJumpIfFalseBase;
  return jump.offset + base + ReadS16(&code[jump.offset + 1]);
}

bool IsInstructionStart(const std::vector<Instruction>& instructions, std::size_t offset) {
  return std::binary_search(
      instructions.begin(), instructions.end(), Instruction{offset, 0},
      [](const Instruction& a, const Instruction& b) { return a.offset < b.offset; });
}

bool IsIfTail(std::uint16_t function, std::uint8_t count) {
  return function == kIfFunction && count > kIfTailCountOffset;
}

// A call names a catalogue row and passes a count the row allows; a compiled If's tail call
// directly follows the OpJump 3 that steps over it.
bool CallIsSound(std::span<const std::uint8_t> code, const std::vector<Instruction>& instructions,
                 std::size_t index) {
  const std::uint8_t* operand = &code[instructions[index].offset + 1];
  const std::uint16_t function = ReadU16(operand);
  std::uint8_t count = operand[2];
  if (function >= kFunctionCount) return false;
  if (IsIfTail(function, count)) {
    if (index == 0) return false;
    const Instruction& before = instructions[index - 1];
    if (before.op != OpJump || ReadS16(&code[before.offset + 1]) != 3) return false;
    count -= kIfTailCountOffset;
  }
  const FunctionEntry& entry = FunctionCatalogue()[function];
  return count >= entry.minArgs && count <= entry.maxArgs;
}

bool OperandsAreSound(std::span<const std::uint8_t> code,
                      const std::vector<Instruction>& instructions) {
  for (std::size_t i = 0; i < instructions.size(); ++i) {
    const Instruction& instruction = instructions[i];
    if (instruction.op == OpCall && !CallIsSound(code, instructions, i)) return false;
    if (instruction.op == OpJump || instruction.op == OpJumpIfFalse) {
      const std::size_t target = JumpTarget(code, instruction);
      if (target <= instruction.offset || !IsInstructionStart(instructions, target)) return false;
    }
  }
  return true;
}

// Cells an instruction pops, and whether it pushes one (jumps and OpEnd push nothing).
struct StackEffect {
  int pops;
  int pushes;
};

StackEffect EffectOf(std::span<const std::uint8_t> code, const Instruction& instruction) {
  switch (instruction.op) {
    case OpNumber:
    case OpText:
    case OpError:
    case OpLogical:
    case OpDateTime:
    case OpVariable:
    case OpEmpty:
      return {0, 1};
    case OpPlus:
    case OpNeg:
    case OpPercent:
    case OpParen:
      return {1, 1};
    case OpJumpIfFalse:
      return {1, 0};
    case OpJump:
    case OpEnd:
      return {0, 0};
    case OpCall: {
      const std::uint16_t function = ReadU16(&code[instruction.offset + 1]);
      const std::uint8_t count = code[instruction.offset + 3];
      return IsIfTail(function, count) ? StackEffect{0, 1} : StackEffect{count, 1};
    }
    default:  // the two-operand operators
      return {2, 1};
  }
}

// Follows the stack depth along the code. Jumps only go forward, so every path into an
// instruction is known when the walk reaches it; code no path reaches (the tail call of a
// three-argument If) is skipped.
bool StackIsSound(std::span<const std::uint8_t> code,
                  const std::vector<Instruction>& instructions) {
  std::vector<int> depthAtTarget(code.size(), kUnknownDepth);
  int depth = 0;
  bool reachable = true;
  for (const Instruction& instruction : instructions) {
    const int joined = depthAtTarget[instruction.offset];
    if (joined != kUnknownDepth) {
      if (reachable && joined != depth) return false;
      depth = joined;
      reachable = true;
    }
    if (!reachable) continue;
    const StackEffect effect = EffectOf(code, instruction);
    if (depth < effect.pops) return false;
    depth += effect.pushes - effect.pops;
    if (instruction.op == OpEnd) return depth == 1;
    if (instruction.op == OpJump || instruction.op == OpJumpIfFalse) {
      int& atTarget = depthAtTarget[JumpTarget(code, instruction)];
      if (atTarget != kUnknownDepth && atTarget != depth) return false;
      atTarget = depth;
      reachable = instruction.op == OpJumpIfFalse;
    }
  }
  return false;
}

std::size_t VariablesNeeded(std::span<const std::uint8_t> code,
                            const std::vector<Instruction>& instructions) {
  std::size_t needed = 0;
  for (const Instruction& instruction : instructions) {
    if (instruction.op == OpVariable) {
      needed = std::max<std::size_t>(needed, ReadU16(&code[instruction.offset + 1]) + 1u);
    }
  }
  return needed;
}

}  // namespace

std::optional<std::size_t> VerifyBlock(std::span<const std::uint8_t> code) {
  const auto instructions = Decode(code);
  if (!instructions || !OperandsAreSound(code, *instructions) ||
      !StackIsSound(code, *instructions)) {
    return std::nullopt;
  }
  return VariablesNeeded(code, *instructions);
}

std::vector<std::size_t> TextLiteralOperands(std::span<const std::uint8_t> code) {
  std::vector<std::size_t> operands;
  std::size_t offset = 0;
  while (offset < code.size() && code[offset] != OpEnd) {
    const std::uint8_t op = code[offset];
    const std::size_t next = offset + InstructionLength(op);
    if (next > code.size()) break;
    if (op == OpText) operands.push_back(offset + 1);
    offset = next;
  }
  return operands;
}

}  // namespace kavel
