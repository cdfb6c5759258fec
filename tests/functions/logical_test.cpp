// The logical and information functions run from formula text, and the If row's evaluator run
// from a hand-written block (the compiler turns If into jumps and never calls it).
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "engine/opcodes.h"
#include "engine/pools.h"
#include "engine/value_cell.h"
#include "formula/value_text.h"
#include "support/block_builder.h"
#include "support/formula_fixture.h"

namespace kavel {
namespace {

using testing::BlockBuilder;
using testing::Narrow;

// Built as Logical cells, so an expected truth value doesn't match a Number 1 or 0:
// ExpectSameValue compares types first.
ValueCell True() { return LogicalCell(1); }
ValueCell False() { return LogicalCell(0); }

// The type check comes first because the payload is read according to the type. A mismatch returns
// from this helper only, so a caller's loop goes on to its next case. Numbers must match exactly,
// with no tolerance. For a Text cell Int32 is the index in the string pool, not the characters, so
// tests with text results compare the text separately.
void ExpectSameValue(const ValueCell& result, const ValueCell& expected) {
  ASSERT_EQ(result.type, expected.type) << Narrow(ValueToText(result).text);
  if (expected.IsNumeric()) {
    EXPECT_EQ(result.Double(), expected.Double());
  } else {
    EXPECT_EQ(result.Int32(), expected.Int32());
  }
}

// The calculator has one variable, e, holding an empty value (an empty field).
class LogicalTest : public testing::FormulaTest {
 protected:
  void SetUp() override {
    FormulaTest::SetUp();
    AddVariable(u"e");
  }
  // The blocks go first, while the base fixture that provides the code and string pools is still
  // set up.
  void TearDown() override {
    for (ValueCell& block : blocks_) ReleaseValue(block);
    FormulaTest::TearDown();
  }

  struct Case {
    std::u16string_view formula;
    ValueCell expected;
  };
  // The trace names the formula in a failure message, since all cases fail at the same source
  // line.
  void ExpectResults(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(Narrow(c.formula));
      ExpectSameValue(Run(c.formula), c.expected);
    }
  }

  // Runs hand-written code; the result stays owned by the fixture.
  ValueCell RunBlock(BlockBuilder code) {
    // The block is stored before it runs, so TearDown releases it whatever the outcome. The
    // returned cell is a bare copy of the record's result and takes no reference of its own: it
    // must not be released by the caller or used after TearDown.
    ValueCell& block = blocks_.emplace_back(code.Formula());
    RunFormula(*block.Record());
    return block.Record()->result;
  }

  // Blocks stay in the order they were run, so back() is the one RunBlock ran last.
  std::vector<ValueCell> blocks_;
};

// Numbers other than 0 count as true, including -1 and a date, and the empty value counts as
// false. Text is accepted only as a truth word, in either case.
TEST_F(LogicalTest, AndOrNotCombineTruthValues) {
  ExpectResults({
      {u"=And(1,TRUE,\"true\")", True()},
      {u"=And(1,0)", False()},
      {u"=And(e)", False()},
      {u"=And(2,-1,1/2/2006)", True()},
      {u"=Or(0,0,2)", True()},
      {u"=Or(0,\"FALSE\",e)", False()},
      {u"=Or(1>2,2>1)", True()},
      {u"=Not(0)", True()},
      {u"=Not(5)", False()},
      {u"=Not(e)", True()},
      {u"=Not(\"false\")", True()},
  });
}

// Every argument is read, so an error after a deciding value still becomes the result, and
// the leftmost error wins.
TEST_F(LogicalTest, AndOrNotPassArgumentErrorsOn) {
  // Empty text is an error here, although the empty value e reads as false. "12" fails too: text
  // is not converted through a number.
  ExpectResults({
      {u"=And(\"abc\")", ErrorCell(ErrValue)},
      {u"=And(\"\")", ErrorCell(ErrValue)},
      {u"=And(0,NA())", ErrorCell(ErrNA)},
      {u"=And(1,NA(),1/0)", ErrorCell(ErrNA)},
      {u"=Or(NA(),TRUE)", ErrorCell(ErrNA)},
      {u"=Or(TRUE,1/0)", ErrorCell(ErrDiv0)},
      {u"=Or(1,\"12\")", ErrorCell(ErrValue)},
      {u"=Not(NA())", ErrorCell(ErrNA)},
      {u"=Not(\"abc\")", ErrorCell(ErrValue)},
  });
}

// A text condition that is no truth word takes the else branch, where And("abc") gives ErrValue;
// an error condition still becomes the result. Without a third argument a false condition yields
// FALSE. The date is read month first: 1 January 2006 is day 38718, so 1/2/2006 is 38719.
TEST_F(LogicalTest, CompiledIfEvaluatesOnlyTheChosenBranch) {
  ExpectResults({
      {u"=If(1>2,\"a\")", False()},
      {u"=If(1<2,5)", NumberCell(5)},
      {u"=If(TRUE,1/0,2)", ErrorCell(ErrDiv0)},
      {u"=If(FALSE,1/0,2)", NumberCell(2)},
      {u"=If(\"abc\",1,2)", NumberCell(2)},
      {u"=If(e,1,2)", NumberCell(2)},
      {u"=If(TRUE,1/2/2006)", DateTimeCell(38719)},
      {u"=If(NA(),1,2)", ErrorCell(ErrNA)},
  });
  EXPECT_EQ(ValueToText(Run(u"=If(0,\"a\",\"b\")")).text, u"b");
}

// Nothing is converted before the test: "5" is not a number, "true" is not a logical and "!!NA" in
// quotes is plain text. IsErr leaves out NA, which IsError includes, and IsNonText accepts errors
// and the empty value.
TEST_F(LogicalTest, InformationFunctionsLookAtTheKindOfTheCell) {
  ExpectResults({
      {u"=IsBlank(e)", True()},
      {u"=IsBlank(\"\")", False()},
      {u"=IsBlank(0)", False()},
      {u"=IsError(NA())", True()},
      {u"=IsError(1/0)", True()},
      {u"=IsError(!!Ref)", True()},
      {u"=IsError(1)", False()},
      {u"=IsErr(NA())", False()},
      {u"=IsErr(1/0)", True()},
      {u"=IsErr(\"abc\"+1)", True()},
      {u"=IsErr(e)", False()},
      {u"=IsNA(NA())", True()},
      {u"=IsNA(1/0)", False()},
      {u"=IsNA(\"!!NA\")", False()},
      {u"=IsLogical(TRUE)", True()},
      {u"=IsLogical(1)", False()},
      {u"=IsLogical(\"true\")", False()},
      {u"=IsNumber(5)", True()},
      {u"=IsNumber(1/2/2006)", False()},
      {u"=IsNumber(\"5\")", False()},
      {u"=IsNumber(e)", False()},
      {u"=IsText(\"a\")", True()},
      {u"=IsText(\"\")", True()},
      {u"=IsText(1)", False()},
      {u"=IsText(e)", False()},
      {u"=IsNonText(e)", True()},
      {u"=IsNonText(NA())", True()},
      {u"=IsNonText(\"a\")", False()},
  });
}

// N maps an error to a number that depends on its kind, 42 for NA and 7 for a division by zero,
// while text, dates and the empty value give 0. Type reports dates and the empty value as 1, like
// numbers.
TEST_F(LogicalTest, NAndTypeNeverYieldAnError) {
  ExpectResults({
      {u"=NA()", ErrorCell(ErrNA)},
      {u"=N(TRUE)", NumberCell(1)},
      {u"=N(FALSE)", NumberCell(0)},
      {u"=N(NA())", NumberCell(42)},
      {u"=N(1/0)", NumberCell(7)},
      {u"=N(\"abc\"+1)", NumberCell(15)},
      {u"=N(3.5)", NumberCell(3.5)},
      {u"=N(1/2/2006)", NumberCell(0)},
      {u"=N(\"12\")", NumberCell(0)},
      {u"=N(e)", NumberCell(0)},
      {u"=Type(1)", NumberCell(1)},
      {u"=Type(\"a\")", NumberCell(2)},
      {u"=Type(TRUE)", NumberCell(4)},
      {u"=Type(NA())", NumberCell(16)},
      {u"=Type(e)", NumberCell(1)},
      {u"=Type(1/2/2006)", NumberCell(1)},
  });
  EXPECT_EQ(ValueToText(Run(u"=NA()")).text, u"!!NA");
}

// Here both branches are already on the stack when the function is called, unlike in compiled
// formulas. An error therefore counts only as the condition or in the chosen branch, and the
// condition's error wins over those in the branches.
TEST_F(LogicalTest, IfEvaluatorChoosesAmongStackedArguments) {
  const struct {
    const char* what;
    BlockBuilder code;
    ValueCell expected;
  } cases[] = {
      {"true", BlockBuilder().Logical(true).Number(1).Number(2).Call(kIfFunction, 3),
       NumberCell(1)},
      {"false", BlockBuilder().Logical(false).Number(1).Number(2).Call(kIfFunction, 3),
       NumberCell(2)},
      {"number", BlockBuilder().Number(-3).Number(1).Number(2).Call(kIfFunction, 3),
       NumberCell(1)},
      {"false, two arguments", BlockBuilder().Logical(false).Number(1).Call(kIfFunction, 2),
       False()},
      {"true, two arguments", BlockBuilder().Logical(true).Number(1).Call(kIfFunction, 2),
       NumberCell(1)},
      {"error branch", BlockBuilder().Logical(true).Error(ErrRef).Number(2).Call(kIfFunction, 3),
       ErrorCell(ErrRef)},
      {"error condition", BlockBuilder().Error(ErrNA).Number(1).Number(2).Call(kIfFunction, 3),
       ErrorCell(ErrNA)},
      {"error condition, error branches",
       BlockBuilder().Error(ErrNA).Error(ErrDiv0).Error(ErrRef).Call(kIfFunction, 3),
       ErrorCell(ErrNA)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameValue(RunBlock(c.code), c.expected);
  }
}

// The chosen text is handed on unchanged; the one not chosen is released.
TEST_F(LogicalTest, IfEvaluatorReleasesTheBranchNotChosen) {
  const ValueCell result = RunBlock(
      BlockBuilder().Logical(false).Text(u"dropped").Text(u"chosen").Call(kIfFunction, 3));
  ASSERT_EQ(result.type, ValueType::Text);
  EXPECT_EQ(TextOf(result), u"chosen");
  // The two OpText operands follow OpLogical and its operand.
  const std::span<const std::uint8_t> code = Codes().Code(blocks_.back().Record()->code);
  // The offsets follow from the encoding: OpLogical and its operand fill bytes 0 and 1, the first
  // OpText is byte 2 with its 32-bit index in bytes 3 to 6, and the second OpText is byte 7 with
  // its index from byte 8.
  const std::int32_t dropped = ReadS32(&code[3]);
  const std::int32_t chosen = ReadS32(&code[8]);
  EXPECT_EQ(result.Int32(), chosen);
  // Counted while the block is still alive. A branch left unreleased would show 2 here, and a
  // chosen text released by mistake would show 1 below.
  EXPECT_EQ(Strings().Pool().RefCount(dropped), 1);  // the block's own reference
  EXPECT_EQ(Strings().Pool().RefCount(chosen), 2);   // the block's and the result's
}

}  // namespace
}  // namespace kavel
