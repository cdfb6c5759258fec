// The instruction set. The table below says everything about an instruction: operand length,
// whether the compiler emits it, stack effect and meaning. Blocks are walked by ForEachInstruction
// and calls decoded by ReadCall only; the interpreter, compiler, printer, verifier and the code
// pool all take operand lengths from here.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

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

// pops and pushes are the instruction's stack effect. OpCall is the one exception: it pops its
// argument count, which its operand holds, and an If's tail call pops nothing (see ReadCall).
struct OpcodeInfo {
  Opcode opcode;  // the row's own opcode: row i describes opcode i
  std::string_view name;
  std::uint8_t operandLength;
  bool emitted;  // produced by the compiler
  std::uint8_t pops;
  std::uint8_t pushes;
  std::string_view meaning;
};

inline constexpr std::array<OpcodeInfo, kOpcodeCount> kOpcodes = {{
    {OpEnd, "OpEnd", 0, true, 0, 0, "ends the block; its one value is the result"},
    {OpNumber, "OpNumber", 8, true, 0, 1, "pushes the double operand as a Number"},
    {OpCall, "OpCall", 3, true, 0, 1,
     "runs catalogue function u16 with u8 arguments; see ReadCall"},
    {OpCell, "OpCell", 12, false, 0, 1, "pushes a copy of the value cell held in the operand"},
    {OpInt16, "OpInt16", 2, false, 0, 1, "pushes the u16 operand as an Integer"},
    {OpAdd, "OpAdd", 0, true, 2, 1, "a + b"},
    {OpSub, "OpSub", 0, true, 2, 1, "a - b"},
    {OpMul, "OpMul", 0, true, 2, 1, "a * b"},
    {OpDiv, "OpDiv", 0, true, 2, 1, "a / b"},
    {OpPlus, "OpPlus", 0, true, 1, 1, "unary +: leaves its operand as it is"},
    {OpNeg, "OpNeg", 0, true, 1, 1, "unary -"},
    {OpText, "OpText", 4, true, 0, 1, "pushes the StringPool text the s32 operand names"},
    {OpCellRef, "OpCellRef", 4, false, 0, 1, "pushes a cell reference"},
    {OpInt32, "OpInt32", 4, false, 0, 1, "pushes the s32 operand as an Integer"},
    {OpRangeRef, "OpRangeRef", 8, false, 0, 1, "pushes a range reference"},
    {OpSheetCellRef, "OpSheetCellRef", 12, false, 0, 1, "pushes a cell reference on a sheet"},
    {OpSheetRangeRef, "OpSheetRangeRef", 12, false, 0, 1, "pushes a range reference on a sheet"},
    {OpEq, "OpEq", 0, true, 2, 1, "a = b"},
    {OpLt, "OpLt", 0, true, 2, 1, "a < b"},
    {OpGt, "OpGt", 0, true, 2, 1, "a > b"},
    {OpLe, "OpLe", 0, true, 2, 1, "a <= b"},
    {OpGe, "OpGe", 0, true, 2, 1, "a >= b"},
    {OpNe, "OpNe", 0, true, 2, 1, "a <> b"},
    {OpConcat, "OpConcat", 0, true, 2, 1, "a & b: the texts of both joined"},
    {OpPow, "OpPow", 0, true, 2, 1, "a ^ b"},
    {OpPercent, "OpPercent", 0, true, 1, 1, "a %: a times 0.01"},
    {OpParen, "OpParen", 0, true, 1, 1, "marks a parenthesis for the printer; leaves its operand"},
    {OpError, "OpError", 2, true, 0, 1, "pushes the error whose code is the operand's low byte"},
    {OpLogical, "OpLogical", 1, true, 0, 1, "pushes the u8 operand as a Logical"},
    {OpBadSheetCellRef, "OpBadSheetCellRef", 12, false, 0, 1, "pushes !!Ref"},
    {OpBadSheetRangeRef, "OpBadSheetRangeRef", 12, false, 0, 1, "pushes !!Ref"},
    {OpBadCellRef, "OpBadCellRef", 4, false, 0, 1, "pushes !!Ref"},
    {OpBadRangeRef, "OpBadRangeRef", 8, false, 0, 1, "pushes !!Ref"},
    {OpDateTime, "OpDateTime", 8, true, 0, 1, "pushes the double operand as a DateTime"},
    {OpJump, "OpJump", 2, true, 0, 0, "continues at opcode + 4 + the s16 operand"},
    {OpJumpIfFalse, "OpJumpIfFalse", 2, true, 1, 0,
     "pops an If's condition: FALSE continues at opcode + 3 + the s16 operand, an error is the "
     "If's result"},
    {OpReserved36, "reserved", 2, false, 0, 0, "ends the run"},
    {OpDrop, "OpDrop", 0, false, 1, 0, "discards the top value"},
    {OpReserved38, "reserved", 2, false, 0, 0, "ends the run"},
    {OpReserved39, "reserved", 2, false, 0, 0, "ends the run"},
    {OpReserved40, "reserved", 2, false, 0, 0, "ends the run"},
    {OpReserved41, "reserved", 4, false, 0, 0, "ends the run"},
    {OpReserved42, "reserved", 4, false, 0, 0, "ends the run"},
    {OpVariable, "OpVariable", 2, true, 0, 1,
     "pushes the value (a formula's result) of variable u16"},
    {OpEmpty, "OpEmpty", 0, true, 0, 1, "pushes the Empty value of an empty formula"},
}};

constexpr bool EachRowDescribesItsIndex() {
  for (int i = 0; i < kOpcodeCount; ++i) {
    if (kOpcodes[static_cast<std::size_t>(i)].opcode != i) return false;
  }
  return true;
}
static_assert(EachRowDescribesItsIndex(), "kOpcodes row i describes opcode i");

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

// OpCall's operand: the catalogue row (u16) and a count byte. A compiled If ends with a call of
// If whose count byte is the argument count + kIfTailCountOffset; only a FALSE condition without
// an else-branch reaches it, and it takes nothing from the stack and pushes FALSE.
struct CallOperand {
  std::uint16_t function;
  std::uint8_t count;  // the arguments, without the tail's offset
  bool ifTail;
};

inline CallOperand ReadCall(const std::uint8_t* operand) {
  const std::uint16_t function = ReadU16(operand);
  const std::uint8_t countByte = operand[2];
  if (function == kIfFunction && countByte > kIfTailCountOffset)
    return {function, static_cast<std::uint8_t>(countByte - kIfTailCountOffset), true};
  return {function, countByte, false};
}

inline constexpr std::uint8_t CallCountByte(int count, bool ifTail) {
  return static_cast<std::uint8_t>(ifTail ? count + kIfTailCountOffset : count);
}

// Calls visit(offset, opcode) for each instruction of the code in order, up to and including the
// first OpEnd. The walk stops before an instruction whose operand would run past the code, and
// where visit returns false (a visit returning nothing never stops it). The answer is the offset
// just past the last instruction the walk went over.
template <class Visit>
std::size_t ForEachInstruction(std::span<const std::uint8_t> code, Visit visit) {
  std::size_t at = 0;
  while (at < code.size()) {
    const std::uint8_t op = code[at];
    const std::size_t next = at + static_cast<std::size_t>(InstructionLength(op));
    if (next > code.size()) break;
    if constexpr (std::is_void_v<std::invoke_result_t<Visit&, std::size_t, std::uint8_t>>) {
      visit(at, op);
    } else if (!visit(at, op)) {
      break;
    }
    at = next;
    if (op == OpEnd) break;
  }
  return at;
}

}  // namespace kavel
