// The verifier of compiled blocks read from files: everything the compiler makes passes, and
// blocks that would let a run leave its block, loop, call outside the catalogue or unbalance the
// stack do not.
#include "document/code_verifier.h"

#include <gtest/gtest.h>

#include "engine/opcodes.h"
#include "engine/pools.h"
#include "formula/printer.h"
#include "functions/catalogue.h"
#include "tests/document/document_test_support.h"

namespace kavel {
namespace {

using testing_support::Bytes;
using testing_support::DocumentTest;
using CodeVerifierTest = DocumentTest;

// The variable must hold a formula, as its record is read without a check. The result is a view
// into the code pool and is to be used before the field is deleted.
std::span<const std::uint8_t> CodeOfVariable(const Variable& variable) {
  return Codes().Code(variable.value.Record()->code);
}

TEST_F(CodeVerifierTest, EveryCompiledFormulaPasses) {
  AddInput(u"a");
  AddInput(u"b");
  const std::u16string_view formulas[] = {
      u"=",
      u"=1+2*3-4/5^6%",
      u"=-(+a)&\"text\"",
      u"=If(a>1,b,\"no\")",
      u"=If(a,1)",
      u"=If(a,If(b,1,2),If(b,3))+If(1,2,3)",
      u"=Sum(1,a,b,Max(a,b,3))+Pi()",
      u"=a<=b=(a<>b)>=TRUE",
      u"=1/2/2006+!!NA",
  };
  for (std::u16string_view formula : formulas) {
    SCOPED_TRACE(ToUtf8(formula));
    ComputedField& field = AddComputed(u"f", formula);
    const auto needed = VerifyBlock(CodeOfVariable(*field.BoundVariable()));
    ASSERT_TRUE(needed.has_value());
    // The inputs a and b have the indices 0 and 1, and no formula reads f itself, so a block needs
    // at most 2 variables.
    EXPECT_LE(*needed, 2u);
    DeleteField(TheForm(), TheForm().fields.size() - 1);
  }
}

// Nine bytes: the opcode and a double with its low byte first. The jump distances in the cases
// below count on this length.
Bytes Number() {
  return {OpNumber, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
}  // 1.0

Bytes Call(int function, std::uint8_t countByte) {
  // The function number takes two bytes, low byte first, and the argument count follows.
  return {OpCall, static_cast<std::uint8_t>(function), static_cast<std::uint8_t>(function >> 8),
          countByte};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes code;
  for (const Bytes& part : parts) testing_support::Append(code, part);
  return code;
}

// A rejected block gives an empty answer. In "paths that disagree" the jump skips 9 bytes, exactly
// one Number, so one path reaches OpEnd with one value and the other with two. The backward jumps
// hold signed 16-bit distances, low byte first: 0xF9 0xFF is -7.
TEST(CodeVerifierRejectTest, UnsoundBlocks) {
  const struct {
    const char* what;
    Bytes code;
  } cases[] = {
      {"empty block", {}},
      {"no OpEnd", Number()},
      {"OpEnd not last", Cat({Number(), {OpEnd, OpEnd}})},
      {"operand past the end", {OpNumber, 0, 0}},
      {"invalid opcode", Cat({Number(), {200, OpEnd}})},
      {"reserved opcode", Cat({Number(), {36, 0, 0, OpEnd}})},
      {"opcode the compiler never emits", {OpInt16, 1, 0, OpEnd}},
      {"jump past the end", Cat({{OpLogical, 1, OpJumpIfFalse, 50, 0}, Number(), {OpEnd}})},
      {"jump backwards", Cat({Number(), {OpJump, 0xF9, 0xFF, OpEnd}})},
      {"jump onto itself", Cat({Number(), {OpJump, 0xFC, 0xFF, OpEnd}})},
      {"jump into an operand", Cat({{OpLogical, 1, OpJumpIfFalse, 1, 0}, Number(), {OpEnd}})},
      {"function beyond the catalogue", Cat({Call(kFunctionCount, 0), {OpEnd}})},
      {"too few arguments", {OpCall, 0, 0, 0, OpEnd}},  // Abs takes one
      {"If tail without its jump",
       Cat({Number(), Number(), Call(kIfFunction, CallCountByte(2, true)), {OpEnd}})},
      {"stack underflow", {OpAdd, OpEnd}},
      {"two values left", Cat({Number(), Number(), {OpEnd}})},
      {"no value left", {OpEnd}},
      {"paths that disagree",
       Cat({{OpLogical, 1, OpJumpIfFalse, 9, 0}, Number(), Number(), {OpEnd}})},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(VerifyBlock(c.code).has_value()) << c.what;
  }
}

TEST(CodeVerifierRejectTest, CountsTheVariablesABlockNeeds) {
  EXPECT_EQ(VerifyBlock(Bytes{OpEmpty, OpEnd}), 0u);
  // The answer is the highest index plus one, not the number of reads. The bytes 4, 1 make 4 + 256
  // = 260, so 261 variables are needed, while index 2 asks for just 3.
  EXPECT_EQ(VerifyBlock(Bytes{OpVariable, 4, 1, OpVariable, 2, 0, OpAdd, OpEnd}), 261u);
}

TEST(TextLiteralOperandsTest, FindsTheOperandsInCodeOrder) {
  const Bytes code = {OpText, 1,  0,      0, 0, OpNumber, 11, 11,       11,       11,    11,    11,
                      11,     11, OpText, 2, 0, 0,        0,  OpConcat, OpConcat, OpEnd, OpText};
  // The first OpText is at 0 and its operand at 1. OpNumber at 5 has eight operand bytes, which
  // must be stepped over and not taken for opcodes, so the next OpText is at 14 and its operand at
  // 15. The OpText behind OpEnd does not count.
  EXPECT_EQ(TextLiteralOperands(code), (std::vector<std::size_t>{1, 15}));
}

}  // namespace
}  // namespace kavel
