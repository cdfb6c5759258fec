// Walks over compiled blocks by the one instruction walk, with operand lengths and stack effects
// from the instruction table.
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
  const auto keep = [&instructions](std::size_t at, std::uint8_t op) {
    if (!IsValidOpcode(op) || !kOpcodes[op].emitted) return false;
    instructions.push_back({at, op});
    return true;
  };
  const std::size_t end = ForEachInstruction(code, keep);
  if (end != code.size() || instructions.empty() || instructions.back().op != OpEnd)
    return std::nullopt;
  return instructions;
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

// A call names a catalogue row and passes a count the row allows; a compiled If's tail call
// directly follows the OpJump 3 that steps over it.
bool CallIsSound(std::span<const std::uint8_t> code, const std::vector<Instruction>& instructions,
                 std::size_t index) {
  const CallOperand call = ReadCall(&code[instructions[index].offset + 1]);
  if (call.function >= kFunctionCount) return false;
  if (call.ifTail) {
    if (index == 0) return false;
    const Instruction& before = instructions[index - 1];
    if (before.op != OpJump || ReadS16(&code[before.offset + 1]) != 3) return false;
  }
  const FunctionEntry& entry = FunctionCatalogue()[call.function];
  return call.count >= entry.minArgs && call.count <= entry.maxArgs;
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

struct StackEffect {
  int pops;
  int pushes;
};

// From the opcode table, but for OpCall, which pops its arguments (an If's tail call none).
StackEffect EffectOf(std::span<const std::uint8_t> code, const Instruction& instruction) {
  const OpcodeInfo& info = kOpcodes[instruction.op];
  if (instruction.op != OpCall) return {info.pops, info.pushes};
  const CallOperand call = ReadCall(&code[instruction.offset + 1]);
  return {call.ifTail ? 0 : call.count, info.pushes};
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
  ForEachInstruction(code, [&operands](std::size_t at, std::uint8_t op) {
    if (op == OpText) operands.push_back(at + 1);
  });
  return operands;
}

}  // namespace kavel
