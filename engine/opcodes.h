// The instruction set. Every reader of bytecode (interpreter, compiler, printer, file loader,
// verifier) takes operand lengths from this one table.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace kavel {

enum Opcode : std::uint8_t {
  OpEnd = 0,
  OpNumber = 1,
  OpCall = 2,
  OpCell = 3,
  OpInt16 = 4,
  OpAdd = 5,
  OpSub = 6,
  OpMul = 7,
  OpDiv = 8,
  OpPlus = 9,
  OpNeg = 10,
  OpText = 11,
  OpCellRef = 12,
  OpInt32 = 13,
  OpRangeRef = 14,
  OpSheetCellRef = 15,
  OpSheetRangeRef = 16,
  OpEq = 17,
  OpLt = 18,
  OpGt = 19,
  OpLe = 20,
  OpGe = 21,
  OpNe = 22,
  OpConcat = 23,
  OpPow = 24,
  OpPercent = 25,
  OpParen = 26,
  OpError = 27,
  OpLogical = 28,
  OpBadSheetCellRef = 29,
  OpBadSheetRangeRef = 30,
  OpBadCellRef = 31,
  OpBadRangeRef = 32,
  OpDateTime = 33,
  OpJump = 34,
  OpJumpIfFalse = 35,
  OpReserved36 = 36,
  OpDrop = 37,
  OpReserved38 = 38,
  OpReserved39 = 39,
  OpReserved40 = 40,
  OpReserved41 = 41,
  OpReserved42 = 42,
  OpVariable = 43,
  OpEmpty = 44,
};

inline constexpr int kOpcodeCount = 45;  // 45..255 are invalid

struct OpcodeInfo {
  std::string_view name;
  std::uint8_t operandLength;
  bool emitted;  // produced by the compiler
};

inline constexpr std::array<OpcodeInfo, kOpcodeCount> kOpcodes = {{
    {"OpEnd", 0, true},           {"OpNumber", 8, true},
    {"OpCall", 3, true},          {"OpCell", 12, false},
    {"OpInt16", 2, false},        {"OpAdd", 0, true},
    {"OpSub", 0, true},           {"OpMul", 0, true},
    {"OpDiv", 0, true},           {"OpPlus", 0, true},
    {"OpNeg", 0, true},           {"OpText", 4, true},
    {"OpCellRef", 4, false},      {"OpInt32", 4, false},
    {"OpRangeRef", 8, false},     {"OpSheetCellRef", 12, false},
    {"OpSheetRangeRef", 12, false}, {"OpEq", 0, true},
    {"OpLt", 0, true},            {"OpGt", 0, true},
    {"OpLe", 0, true},            {"OpGe", 0, true},
    {"OpNe", 0, true},            {"OpConcat", 0, true},
    {"OpPow", 0, true},           {"OpPercent", 0, true},
    {"OpParen", 0, true},         {"OpError", 2, true},
    {"OpLogical", 1, true},       {"OpBadSheetCellRef", 12, false},
    {"OpBadSheetRangeRef", 12, false}, {"OpBadCellRef", 4, false},
    {"OpBadRangeRef", 8, false},  {"OpDateTime", 8, true},
    {"OpJump", 2, true},          {"OpJumpIfFalse", 2, true},
    {"reserved", 2, false},       {"OpDrop", 0, false},
    {"reserved", 2, false},       {"reserved", 2, false},
    {"reserved", 2, false},       {"reserved", 4, false},
    {"reserved", 4, false},       {"OpVariable", 2, true},
    {"OpEmpty", 0, true},
}};

inline constexpr bool IsValidOpcode(std::uint8_t op) { return op < kOpcodeCount; }

// Operand length of an opcode; invalid opcodes have none.
inline constexpr int OperandLength(std::uint8_t op) {
  return IsValidOpcode(op) ? kOpcodes[op].operandLength : 0;
}

// Size of the whole instruction starting with this opcode.
inline constexpr int InstructionLength(std::uint8_t op) { return 1 + OperandLength(op); }

// Little-endian unaligned operand reads and writes.
template <class T>
inline T ReadOperand(const std::uint8_t* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
inline std::uint16_t ReadU16(const std::uint8_t* at) { return ReadOperand<std::uint16_t>(at); }
inline std::int16_t ReadS16(const std::uint8_t* at) { return ReadOperand<std::int16_t>(at); }
inline std::int32_t ReadS32(const std::uint8_t* at) { return ReadOperand<std::int32_t>(at); }
inline double ReadDouble(const std::uint8_t* at) { return ReadOperand<double>(at); }

// The jump distances are counted from the jump's opcode: OpJump continues at opcode + 4 + D,
// OpJumpIfFalse at opcode + 3 + D.
inline constexpr int kJumpBase = 4;
inline constexpr int kJumpIfFalseBase = 3;

// The If function's catalogue row, and the count offset marking a compiled If's tail call.
inline constexpr std::uint16_t kIfFunction = 37;
inline constexpr std::uint8_t kIfTailCountOffset = 10;

}  // namespace kavel
