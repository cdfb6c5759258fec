/*
 * Holds the formula compiler to its exact output: the bytes and jumps of If, the order of opcodes,
 * the operands, the code and position of errors, and the limits on nesting and jump length. CodeOf
 * gives the whole code of a formula, OpcodesOf leaves the operands out, and ErrorOf gives the
 * error of one that is refused; Run evaluates, so that precedence shows in results too. Code is in
 * postfix order and ends in OpEnd. A variable must be added before a formula that names it is
 * compiled, since an unknown name is an error.
 */
#include "formula/compiler.h"
#include "formula/value_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/error_slot.h"
#include "engine/pools.h"
#include "support/formula_fixture.h"
#include "functions/catalogue.h"

namespace kavel {
namespace {

using testing::CompileErrorAt;
using testing::Narrow;
using Bytes = std::vector<std::uint8_t>;

class CompilerTest : public testing::FormulaTest {};

void AppendDouble(Bytes& bytes, std::uint8_t op, double value) {
  bytes.push_back(op);
  std::uint8_t operand[sizeof value];
  std::memcpy(operand, &value, sizeof value);
  bytes.insert(bytes.end(), operand, operand + sizeof operand);
}

TEST_F(CompilerTest, IfWithThreeArgumentsCompilesToJumpsPastTheCall) {
  Bytes expected;
  AppendDouble(expected, OpNumber, 1.0);
  // 0x0C 0x00 is twelve, low byte first: the nine bytes of the number 2 and the three of the 0x22
  // behind it.
  expected.insert(expected.end(), {0x23, 0x0C, 0x00});
  AppendDouble(expected, OpNumber, 2.0);
  expected.insert(expected.end(), {0x22, 0x0F, 0x00});
  AppendDouble(expected, OpNumber, 3.0);
  // Both 0x22 distances lead to the same place: the first, 0x0F, is twelve more than this 0x03,
  // and twelve bytes lie between the two, the number 3 and this jump itself.
  expected.insert(expected.end(), {0x22, 0x03, 0x00, 0x02, 0x25, 0x00, 0x0D, 0x00});
  EXPECT_EQ(CodeOf(u"If(1, 2, 3)"), expected);
}

TEST_F(CompilerTest, IfWithTwoArgumentsEndsInItsTailCall) {
  Bytes expected;
  AppendDouble(expected, OpNumber, 1.0);
  expected.insert(expected.end(), {0x23, 0x0C, 0x00});
  AppendDouble(expected, OpNumber, 2.0);
  // Nothing stands in for the absent third argument: the 0x0C after 0x23 again reaches just past
  // the 0x22, to the closing bytes.
  expected.insert(expected.end(), {0x22, 0x03, 0x00, 0x02, 0x25, 0x00, 0x0C, 0x00});
  EXPECT_EQ(CodeOf(u"=If(1,2)"), expected);
}

struct OpcodeCase {
  std::u16string_view text;
  Bytes opcodes;
};

// Binary operators of one level group from the left, and a sign binds tighter than a power: 2^3^2
// is (2^3)^2 and -2^2 is (-2)^2. Parentheses leave an OpParen although the order already holds the
// grouping, and 1/2/2006 is one date literal, not two divisions.
TEST_F(CompilerTest, OperatorsAreEmittedAfterTheirOperandsByPrecedence) {
  AddVariable(u"x");
  const OpcodeCase cases[] = {
      {u"", {OpEmpty, OpEnd}},
      {u"=", {OpEmpty, OpEnd}},
      {u"= ", {OpEmpty, OpEnd}},
      {u"=1+2*3", {OpNumber, OpNumber, OpNumber, OpMul, OpAdd, OpEnd}},
      {u"=2^3^2", {OpNumber, OpNumber, OpPow, OpNumber, OpPow, OpEnd}},
      {u"=-2^2", {OpNumber, OpNeg, OpNumber, OpPow, OpEnd}},
      {u"=2^-1", {OpNumber, OpNumber, OpNeg, OpPow, OpEnd}},
      {u"=-5%", {OpNumber, OpNeg, OpPercent, OpEnd}},
      {u"=5%%^2", {OpNumber, OpPercent, OpPercent, OpNumber, OpPow, OpEnd}},
      {u"=1<2<3", {OpNumber, OpNumber, OpLt, OpNumber, OpLt, OpEnd}},
      {u"=1+2&3", {OpNumber, OpNumber, OpAdd, OpNumber, OpConcat, OpEnd}},
      {u"=1&2=3", {OpNumber, OpNumber, OpConcat, OpNumber, OpEq, OpEnd}},
      {u"=1-2-3", {OpNumber, OpNumber, OpSub, OpNumber, OpSub, OpEnd}},
      {u"=8/4*2", {OpNumber, OpNumber, OpDiv, OpNumber, OpMul, OpEnd}},
      {u"=1<=2<>3>=4>5",
       {OpNumber, OpNumber, OpLe, OpNumber, OpNe, OpNumber, OpGe, OpNumber, OpGt, OpEnd}},
      {u"= 1 + ( 2 )", {OpNumber, OpNumber, OpParen, OpAdd, OpEnd}},
      {u"=+x", {OpVariable, OpPlus, OpEnd}},
      {u"=--x", {OpVariable, OpNeg, OpNeg, OpEnd}},
      {u"=true&!!NA&\"a\"&1/2/2006",
       {OpLogical, OpError, OpConcat, OpText, OpConcat, OpDateTime, OpConcat, OpEnd}},
      {u"=Pi()", {OpCall, OpEnd}},
      {u"=Sum(1,Abs(x))", {OpNumber, OpVariable, OpCall, OpCall, OpEnd}},
  };
  for (const OpcodeCase& c : cases) EXPECT_EQ(OpcodesOf(c.text), c.opcodes) << Narrow(c.text);
}

TEST_F(CompilerTest, OperandsHoldTheLiteralsAndIndices) {
  AddVariable(u"a", NumberCell(1));
  AddVariable(u"b", LogicalCell(0));
  // b is the second variable, whatever its value holds.
  const Bytes variable = CodeOf(u"=B");
  EXPECT_EQ(variable, (Bytes{OpVariable, 1, 0, OpEnd}));

  const Bytes call = CodeOf(u"=Round(1.5,2)");
  // Two numbers of nine bytes, a call of four (opcode, two-byte function number, argument count)
  // and OpEnd, so the call starts at 18.
  ASSERT_EQ(call.size(), 9u + 9u + 4u + 1u);
  EXPECT_EQ(ReadDouble(&call[1]), 1.5);
  EXPECT_EQ(call[18], OpCall);
  EXPECT_EQ(ReadU16(&call[19]), *FindFunction(u"Round"));
  EXPECT_EQ(call[21], 2);

  const Bytes literals = CodeOf(u"=!!Ref&false&\"q\"");
  // The error takes three bytes, the logical two, the first OpConcat one and the text five;
  // OpConcat and OpEnd close the code. The text's operand is its index in the string pool.
  ASSERT_EQ(literals.size(), 3u + 2u + 1u + 5u + 2u);
  EXPECT_EQ(literals[0], OpError);
  EXPECT_EQ(ReadU16(&literals[1]), ErrRef);
  EXPECT_EQ(literals[3], OpLogical);
  EXPECT_EQ(literals[4], 0);
  EXPECT_EQ(literals[6], OpText);
  EXPECT_EQ(Strings().Text(ReadS32(&literals[7])), u"q");
}

struct ErrorCase {
  std::u16string_view text;
  CompileErrorAt error;
};

// Positions count from 0 with the equals sign included. In =Abs(1,2) the surplus argument is
// reported at the closing parenthesis, 8; in =Abs(1,2 it is reported at the end of the text, also
// 8, ahead of the missing parenthesis.
TEST_F(CompilerTest, ErrorsCarryTheirCodeAndPosition) {
  const ErrorCase cases[] = {
      {u"=1+", {1, 3}},       {u"=1 2", {4, 3}},
      {u"=(1", {20, 3}},      {u"=1)", {4, 2}},
      {u"=)", {28, 1}},       {u"=1+)", {28, 3}},
      {u"=Sum()", {17, 5}},   {u"=Abs(1,2)", {18, 8}},
      {u"=Abs(1,2", {18, 8}}, {u"=Abs(1", {20, 6}},
      {u"=Abs 1", {19, 5}},   {u"=Abs", {19, 4}},
      {u"=If(1)", {17, 5}},   {u"=If(1,2,3,4)", {18, 11}},
      {u"=Sum(1,)", {4, 7}},  {u"=Sum(,1)", {4, 5}},
      {u"=foo", {29, 1}},     {u"=1+foo(2)", {29, 3}},
      {u"=while", {4, 1}},    {u"=1,2", {4, 2}},
      {u"=*2", {4, 1}},       {u"=1+\"abc", {24, 3}},
      {u"=1e999", {3, 1}},    {u"=2/30/2006", {32, 1}},
      {u"=1#", {2, 2}},       {u"1+", {1, 2}},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(ErrorOf(c.text), c.error) << Narrow(c.text);
}

TEST_F(CompilerTest, AFailedCompileLeavesTheCellEmptyAndTheTextsFree) {
  // Learns which slot the pool hands out next, so that a literal left behind by the failed compile
  // would show as a different index below.
  const std::int32_t probe = Strings().Add(u"probe");
  Strings().Release(probe);
  ValueCell cell = NumberCell(5);
  EXPECT_FALSE(CompileFormula(cell, {}, u"=\"literal\"&"));
  EXPECT_EQ(cell.type, ValueType::Empty);
  // The literal's slot was freed again, so it is handed out first.
  EXPECT_EQ(Strings().Add(u"next"), probe);
}

TEST_F(CompilerTest, ASuccessfulCompileGivesAFreshRecord) {
  ValueCell cell;
  const PositionBytes position = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(CompileFormula(cell, position, u"=1"));
  ASSERT_EQ(cell.type, ValueType::Formula);
  const FormulaRecord& record = *cell.Record();
  EXPECT_EQ(record.result.type, ValueType::Empty);
  EXPECT_EQ(record.state, EvalState::NotEvaluated);
  EXPECT_EQ(std::memcmp(record.position, position.data(), position.size()), 0);
  const std::int32_t code = record.code;  // packed: no reference to the field
  EXPECT_NE(code, -1);
  ReleaseValue(cell);
}

TEST_F(CompilerTest, ResultsFollowThePrecedenceConsequences) {
  const struct {
    std::u16string_view text;
    std::u16string shown;
  } cases[] = {
      {u"=2^3^2", u"64"},
      {u"=-2^2", u"4"},
      {u"=2^-1", u"0.5"},
      {u"=-5%", u"-0.05"},
      {u"=1<2<3", u"true"},
      {u"=1+2&3", u"33"},
      {u"=If(FALSE,1)", u"false"},
      {u"=If(TRUE,1,1/0)", u"1"},
      {u"=If(1>2,\"a\",If(2>1,\"b\",\"c\"))", u"b"},
      {u"=", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueToText(Run(c.text)).text, c.shown) << Narrow(c.text);
}

TEST_F(CompilerTest, LongTextLiteralsCompileAndRun) {
  const std::u16string body(5000, u'q');
  const ValueCell result = Run(u"=\"" + body + u"\"&\"!\"");
  ASSERT_EQ(result.type, ValueType::Text);
  EXPECT_EQ(TextOf(result), body + u"!");
}

// Nesting beyond what the parser may recurse through, and branches too long for a 16-bit
// jump, are refused instead of overrunning the stack or jumping astray.
TEST_F(CompilerTest, FormulasBeyondTheLimitsAreTooComplex) {
  const auto nested = [](int depth, std::u16string_view open, std::u16string_view close) {
    std::u16string text = u"=";
    for (int i = 0; i < depth; ++i) text += open;
    text += u"1";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  EXPECT_NE(Compile(nested(499, u"(", u")")), nullptr);
  // The equals sign and 500 parentheses fill positions 0 to 500, so the error stands at the 1,
  // position 501.
  EXPECT_EQ(ErrorOf(nested(500, u"(", u")")), (CompileErrorAt{22, 501}));
  EXPECT_EQ(ErrorOf(nested(100000, u"(", u")")).code, 22);
  EXPECT_EQ(ErrorOf(nested(100000, u"-", u"")).code, 22);
  EXPECT_EQ(ErrorOf(nested(100000, u"Abs(", u")")).code, 22);

  // Each +1 adds ten bytes of code.
  const auto ones = [](int terms) {
    std::u16string sum = u"0";
    for (int i = 0; i < terms; ++i) sum += u"+1";
    return sum;
  };
  // The branch is 9 + 3000 * 10 = 30009 bytes, within the 32767 of a signed 16-bit distance; 3300
  // terms make 33009. The error then points at the If, not into the long branch.
  EXPECT_NE(Compile(u"=1+If(1," + ones(3000) + u")"), nullptr);
  EXPECT_EQ(ErrorOf(u"=1+If(1," + ones(3300) + u")"), (CompileErrorAt{22, 3}));
  EXPECT_EQ(ErrorOf(u"=If(1,0," + ones(3300) + u")"), (CompileErrorAt{22, 1}));
}

TEST(CodeBufferTest, GrowsBy2048OrByTheAppendedLength) {
  CodeBuffer buffer;
  const std::vector<std::uint8_t> one(1), rest(2047), big(5000);
  ASSERT_TRUE(buffer.Append(one));
  EXPECT_EQ(buffer.Capacity(), 2048u);
  ASSERT_TRUE(buffer.Append(rest));
  EXPECT_EQ(buffer.Capacity(), 2048u);
  ASSERT_TRUE(buffer.Append(one));
  EXPECT_EQ(buffer.Capacity(), 4096u);
  // The size went 1, 2048, 2049, and the exactly full buffer did not grow. Now 7049 bytes are
  // needed, past 4096, and as 5000 is more than 2048 the capacity grows by 5000.
  ASSERT_TRUE(buffer.Append(big));
  EXPECT_EQ(buffer.Capacity(), 9096u);
  EXPECT_EQ(buffer.Size(), 7049u);
  const std::uint8_t patch[] = {7, 8};
  buffer.Overwrite(1, patch);
  EXPECT_EQ(buffer.Bytes()[1], 7);
  EXPECT_EQ(buffer.Bytes()[2], 8);
}

class GermanCompilerTest : public CompilerTest {
 protected:
  void SetUp() override {
    // The base goes first, so that the German locale is the one in force whatever the base sets.
    CompilerTest::SetUp();
    LoadLocaleInfoFor("de_DE");
  }
};

TEST_F(GermanCompilerTest, ArgumentsAreSeparatedBySemicolons) {
  EXPECT_EQ(ValueToText(Run(u"=Round(1,25;1)")).text, u"1,3");
  EXPECT_EQ(ValueToText(Run(u"=Sum(1,5;2;3)")).text, u"6,5");
  EXPECT_EQ(ErrorOf(u"=Abs(1;2)"), (CompileErrorAt{18, 8}));
  // The period is no decimal separator here, so the error stands at it, position 8.
  EXPECT_EQ(ErrorOf(u"=Round(1.5;2)"), (CompileErrorAt{2, 8}));
}

}  // namespace
}  // namespace kavel
