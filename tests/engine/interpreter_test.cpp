/*
 * Runs hand-built instruction blocks through the formula interpreter and checks results, failures
 * and evaluation order without going through the compiler. A BlockBuilder collects postfix code,
 * Formula() turns it into a cell with a record, and RunFormula or EnsureEvaluated leaves the
 * outcome in that record. Variables are addressed by their index in the shared list, so the order
 * in which a test adds them is part of its formulas. A run that fails keeps the record's earlier
 * result, which is why tests plant a recognisable one first. Many tests also check that the shared
 * stack is empty afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>

#include "engine/interpreter.h"
#include "engine/opcodes.h"
#include "engine/stack_ops.h"
#include "formula/value_text.h"
#include "functions/catalogue.h"
#include "support/block_builder.h"
#include "support/engine_fixture.h"

namespace kavel {
namespace {

using testing::BlockBuilder;

class InterpreterTest : public testing::EngineTest {
 protected:
  // Runs the block once and returns its result's type and display text.
  std::pair<ValueType, std::u16string> Run(BlockBuilder block) {
    ValueCell formula = block.Formula();
    RunFormula(*formula.Record());
    // The type and the display text are both taken before ReleaseValue, because the result belongs
    // to the formula's record and must not be read once that is released.
    const ValueCell result = formula.Record()->result;
    auto shown = std::pair(result.type, ValueToText(result).text);
    ReleaseValue(formula);
    return shown;
  }
  // Appends to the shared list, so the first variable added is index 0 for
  // BlockBuilder().Variable, the next one 1, and so on. A formula may name an index that is added
  // later, as long as it is there when the formula runs.
  void AddVariable(std::u16string name, ValueCell value) {
    CurrentVariables().entries.push_back({std::move(name), value});
  }
};

BlockBuilder Num(double v) { return BlockBuilder().Number(v); }
// Postfix order: the left operand's code runs first and its value lies below the right one's when
// the operator pops both. Swapping them would change subtraction, division, and which of two
// errors wins.
BlockBuilder Binary(BlockBuilder left, BlockBuilder right, std::uint8_t op) {
  return left.Append(right).Op(op);
}
BlockBuilder Text(std::u16string_view t) { return BlockBuilder().Text(t); }
BlockBuilder Empty() { return BlockBuilder().Op(OpEmpty); }
BlockBuilder Bool(bool v) { return BlockBuilder().Logical(v); }
BlockBuilder DivZero() { return Binary(Num(1), Num(0), OpDiv); }

struct Case {
  const char* what;
  std::function<BlockBuilder()> block;
  ValueType type;
  std::u16string display;
};

// The less obvious rows follow from a few rules. Empty counts as 0 in arithmetic, but an empty
// text does not and gives !!Val. Text against a number can be tested for equality, while an
// ordering gives !!Val. An error on the left of a comparison is the result, yet 1>(1/0) is false.
// The difference of two dates stays a date, so 38719 - 38718 is day 1 and shows as 12/31/99. An If
// without a third argument gives false when its condition is false.
TEST_F(InterpreterTest, OperatorsFollowTheirTables) {
  const Case cases[] = {
      {"empty formula", [] { return Empty(); }, ValueType::Empty, u""},
      {"1/0", [] { return DivZero(); }, ValueType::Error, u"!!Div0"},
      {"0^0", [] { return Binary(Num(0), Num(0), OpPow); }, ValueType::Error, u"!!Num"},
      {"0^-1", [] { return Binary(Num(0), Num(-1), OpPow); }, ValueType::Number, u"0"},
      {"10^400", [] { return Binary(Num(10), Num(400), OpPow); }, ValueType::Error, u"!!Num"},
      {"2^0.5", [] { return Binary(Num(2), Num(0.5), OpPow); }, ValueType::Number, u"1.4142135623731"},
      {"date+1", [] { return Binary(BlockBuilder().DateTime(38718), Num(1), OpAdd); }, ValueType::DateTime, u"1/2/06"},
      {"date-date", [] { return Binary(BlockBuilder().DateTime(38719), BlockBuilder().DateTime(38718), OpSub); }, ValueType::DateTime, u"12/31/99"},
      {"50% of date", [] { return BlockBuilder().DateTime(38718).Op(OpPercent); }, ValueType::Number, u"387.18"},
      {"-date", [] { return BlockBuilder().DateTime(0.5).Op(OpNeg); }, ValueType::DateTime, u"12:00:00"},
      {"text=1", [] { return Binary(Text(u"abc"), Num(1), OpEq); }, ValueType::Logical, u"false"},
      {"text<1", [] { return Binary(Text(u"abc"), Num(1), OpLt); }, ValueType::Error, u"!!Val"},
      {"text>1", [] { return Binary(Text(u"abc"), Num(1), OpGt); }, ValueType::Error, u"!!Val"},
      {"case-blind equal", [] { return Binary(Text(u"ABC"), Text(u"abc"), OpEq); }, ValueType::Logical, u"true"},
      {"a<B", [] { return Binary(Text(u"apple"), Text(u"Banana"), OpLt); }, ValueType::Logical, u"true"},
      {"TRUE>Empty", [] { return Binary(Bool(true), Empty(), OpGt); }, ValueType::Logical, u"true"},
      {"TRUE<Empty", [] { return Binary(Bool(true), Empty(), OpLt); }, ValueType::Logical, u"false"},
      {"\"\"=Empty", [] { return Binary(Text(u""), Empty(), OpEq); }, ValueType::Logical, u"true"},
      {"-1<Empty", [] { return Binary(Num(-1), Empty(), OpLt); }, ValueType::Logical, u"true"},
      {"Empty=Empty", [] { return Binary(Empty(), Empty(), OpEq); }, ValueType::Logical, u"true"},
      {"error<>Empty", [] { return Binary(DivZero(), Empty(), OpNe); }, ValueType::Logical, u"true"},
      {"1>(1/0)", [] { return Binary(Num(1), DivZero(), OpGt); }, ValueType::Logical, u"false"},
      {"(1/0)>1", [] { return Binary(DivZero(), Num(1), OpGt); }, ValueType::Error, u"!!Div0"},
      {"(1/0)<>1", [] { return Binary(DivZero(), Num(1), OpNe); }, ValueType::Error, u"!!Div0"},
      {"2<=2", [] { return Binary(Num(2), Num(2), OpLe); }, ValueType::Logical, u"true"},
      {"TRUE>=FALSE", [] { return Binary(Bool(true), Bool(false), OpGe); }, ValueType::Logical, u"true"},
      {"Empty+1", [] { return Binary(Empty(), Num(1), OpAdd); }, ValueType::Number, u"1"},
      {"\"\"+1", [] { return Binary(Text(u""), Num(1), OpAdd); }, ValueType::Error, u"!!Val"},
      {"\"12\"+1", [] { return Binary(Text(u"12"), Num(1), OpAdd); }, ValueType::Number, u"13"},
      {"\"=1\"+1", [] { return Binary(Text(u"=1"), Num(1), OpAdd); }, ValueType::Error, u"!!Val"},
      {"left error wins", [] { return Binary(BlockBuilder().Error(ErrNA), DivZero(), OpMul); }, ValueType::Error, u"!!NA"},
      {"text&TRUE", [] { return Binary(Text(u"is "), Bool(true), OpConcat); }, ValueType::Text, u"is true"},
      {"1&2.5", [] { return Binary(Num(1), Num(2.5), OpConcat); }, ValueType::Text, u"12.5"},
      {"unary plus and paren", [] { return Num(3).Op(OpPlus).Op(OpParen); }, ValueType::Number, u"3"},
      {"uncatalogued evaluation (Offset)", [] { return Num(1).Number(2).Number(3).Call(*FindFunction(u"Offset"), 3); }, ValueType::Error, u"!!NA"},
      {"If(FALSE,1)", [] { return BlockBuilder().If(Bool(false), Num(1)); }, ValueType::Logical, u"false"},
      {"If(TRUE,1)", [] { return BlockBuilder().If(Bool(true), Num(1)); }, ValueType::Number, u"1"},
      {"If(TRUE,1,1/0)", [] { return BlockBuilder().If(Bool(true), Num(1), DivZero()); }, ValueType::Number, u"1"},
      {"If(FALSE,1/0,2)", [] { return BlockBuilder().If(Bool(false), DivZero(), Num(2)); }, ValueType::Number, u"2"},
      {"If(error,1,2)", [] { return BlockBuilder().If(BlockBuilder().Error(ErrNA), Num(1), Num(2)); }, ValueType::Error, u"!!NA"},
      {"If(error,1)+1", [] { return BlockBuilder().If(DivZero(), Num(1)).Number(1).Op(OpAdd); }, ValueType::Error, u"!!Div0"},
  };
  for (const Case& c : cases) {
    const auto [type, display] = Run(c.block());
    EXPECT_EQ(type, c.type) << c.what;
    EXPECT_EQ(display, c.display) << c.what;
  }
}

// Every instruction the compiler emits runs its own action: a block using it gives that
// action's result, where an opcode without one would end the run and keep the previous result.
TEST_F(InterpreterTest, EveryInstructionTheCompilerEmitsRunsItsAction) {
  // The OpVariable case below reads index 0, which is this variable.
  AddVariable(u"x", NumberCell(3));
  const struct {
    Opcode opcode;
    std::function<BlockBuilder()> block;
    ValueType type;
    std::u16string display;
  } cases[] = {
      {OpEnd, [] { return Num(5); }, ValueType::Number, u"5"},
      {OpNumber, [] { return Num(2.5); }, ValueType::Number, u"2.5"},
      {OpCall, [] { return Num(-3).Call(*FindFunction(u"Abs"), 1); }, ValueType::Number, u"3"},
      {OpAdd, [] { return Binary(Num(1), Num(2), OpAdd); }, ValueType::Number, u"3"},
      {OpSub, [] { return Binary(Num(1), Num(2), OpSub); }, ValueType::Number, u"-1"},
      {OpMul, [] { return Binary(Num(2), Num(3), OpMul); }, ValueType::Number, u"6"},
      {OpDiv, [] { return Binary(Num(1), Num(4), OpDiv); }, ValueType::Number, u"0.25"},
      {OpPlus, [] { return Num(3).Op(OpPlus); }, ValueType::Number, u"3"},
      {OpNeg, [] { return Num(3).Op(OpNeg); }, ValueType::Number, u"-3"},
      {OpText, [] { return Text(u"ab"); }, ValueType::Text, u"ab"},
      {OpEq, [] { return Binary(Num(1), Num(1), OpEq); }, ValueType::Logical, u"true"},
      {OpLt, [] { return Binary(Num(1), Num(2), OpLt); }, ValueType::Logical, u"true"},
      {OpGt, [] { return Binary(Num(1), Num(2), OpGt); }, ValueType::Logical, u"false"},
      {OpLe, [] { return Binary(Num(2), Num(1), OpLe); }, ValueType::Logical, u"false"},
      {OpGe, [] { return Binary(Num(2), Num(1), OpGe); }, ValueType::Logical, u"true"},
      {OpNe, [] { return Binary(Num(1), Num(1), OpNe); }, ValueType::Logical, u"false"},
      {OpConcat, [] { return Binary(Text(u"a"), Text(u"b"), OpConcat); }, ValueType::Text, u"ab"},
      {OpPow, [] { return Binary(Num(2), Num(3), OpPow); }, ValueType::Number, u"8"},
      {OpPercent, [] { return Num(50).Op(OpPercent); }, ValueType::Number, u"0.5"},
      {OpParen, [] { return Num(3).Op(OpParen); }, ValueType::Number, u"3"},
      {OpError, [] { return BlockBuilder().Error(ErrNA); }, ValueType::Error, u"!!NA"},
      {OpLogical, [] { return Bool(true); }, ValueType::Logical, u"true"},
      {OpDateTime, [] { return BlockBuilder().DateTime(38718); }, ValueType::DateTime, u"1/1/06"},
      {OpJump, [] { return BlockBuilder().If(Bool(true), Num(1), Num(2)); }, ValueType::Number, u"1"},
      {OpJumpIfFalse, [] { return BlockBuilder().If(Bool(false), Num(1), Num(2)); }, ValueType::Number, u"2"},
      {OpVariable, [] { return BlockBuilder().Variable(0); }, ValueType::Number, u"3"},
      {OpEmpty, [] { return Empty(); }, ValueType::Empty, u""},
  };
  // Driven by the opcode table and not by the cases, so an opcode newly marked as emitted fails
  // here until it gets a case.
  for (const OpcodeInfo& row : kOpcodes) {
    if (!row.emitted) continue;
    const auto c = std::find_if(std::begin(cases), std::end(cases),
                                [&row](const auto& c) { return c.opcode == row.opcode; });
    ASSERT_NE(c, std::end(cases)) << row.name << " has no case here";
    BlockBuilder block = c->block();
    bool uses = false;
    // Walks whole instructions instead of searching the bytes, since an operand byte, such as part
    // of a number, could happen to equal the opcode.
    ForEachInstruction(block.Bytes(), [&](std::size_t, std::uint8_t op) { uses |= op == row.opcode; });
    EXPECT_TRUE(uses || row.opcode == OpEnd) << row.name;  // Formula() appends the OpEnd
    ValueCell formula = block.Formula();
    FormulaRecord& record = *formula.Record();
    // The case for OpError also expects type Error, so there it is the display text, !!NA, that
    // tells a real result from this planted one.
    record.result = ErrorCell(99);  // what a failed run would leave
    RunFormula(record);
    EXPECT_EQ(record.result.type, c->type) << row.name;
    EXPECT_EQ(ValueToText(record.result).text, c->display) << row.name;
    EXPECT_EQ(StackDepth(), 0) << row.name;
    ReleaseValue(formula);
  }
}

// A value very close to an integer goes to that integer, and others lose their fraction toward
// zero: 2.99999 gives 3, but 2.5 gives 2 and -2.5 gives -2. Out-of-range values clamp and NaN
// gives 0, without raising an error. The lowest integer is written as a subtraction because
// 2147483648 does not fit in 32 bits before the minus is applied.
TEST_F(InterpreterTest, PopIntegerTakesTheNearIntegerAndClampsToThirtyTwoBits) {
  const std::pair<double, std::int32_t> cases[] = {
      {2.99999, 3}, {2.5, 2}, {-2.99999, -3}, {-2.5, -2}, {1e30, 2147483647},
      {-1e30, -2147483647 - 1}, {std::nan(""), 0}};
  for (const auto& [x, expected] : cases) {
    PushNumber(x);
    EXPECT_EQ(PopInteger(), expected) << x;
  }
  EXPECT_EQ(PendingError(), 0);
}

TEST_F(InterpreterTest, FailedRunsKeepThePreviousResult) {
  const std::function<BlockBuilder()> failing[] = {
      [] {  // more than 380 cells
        BlockBuilder b;
        for (int i = 0; i < 382; ++i) b.Number(i);
        return b;
      },
      [] { return Num(1).Op(45); },        // invalid opcode
      [] { return Num(1).Op(36).Op(0).Op(0); },  // reserved opcode
      [] { return Num(1).Number(2); },     // two cells left
      [] { return Num(1).Op(OpAdd).Op(OpAdd); },  // pops below its base
      [] { return Num(1).Jump(-200); },    // jumps outside the block
  };
  for (const auto& block : failing) {
    ValueCell formula = block().Formula();
    FormulaRecord& record = *formula.Record();
    // A planted 7 shows that the failed run did not overwrite the result. The state must still
    // become Evaluated, and the cells the run had pushed must be gone from the stack, or the next
    // run would start on top of them.
    record.result = NumberCell(7);
    RunFormula(record);
    EXPECT_EQ(ValueToText(record.result).text, u"7");
    EXPECT_EQ(record.state, EvalState::Evaluated);
    EXPECT_EQ(StackDepth(), 0);
    ReleaseValue(formula);
  }
}

// Calls reach the evaluators installed at start-up, by function number; a number past them ends
// the run, which keeps its previous result.
TEST_F(InterpreterTest, CallsReachTheInstalledEvaluators) {
  // The installed evaluators are shared by the whole program, so the destructor puts the real ones
  // back however the test is left. Otherwise later tests would call the two-entry table below.
  struct Reinstall {
    ~Reinstall() { InstallFunctionEvaluators(); }
  } reinstall;
  // The position in the array is the function number. Entry 0 has no evaluator, and calling it
  // gives !!NA. Entry 1 shows what an evaluator must do with the stack: remove its arguments, then
  // push one result. Number 2 lies past the end, so that run stops and the fresh formula keeps its
  // Empty result.
  static constexpr Evaluator kEvaluators[] = {
      nullptr, [] {
        DropValues(ArgCount());
        PushNumber(42);
      }};
  InstallEvaluators(kEvaluators);
  EXPECT_EQ(Run(Num(1).Call(1, 1)), std::pair(ValueType::Number, std::u16string(u"42")));
  EXPECT_EQ(Run(Num(1).Call(0, 1)), std::pair(ValueType::Error, std::u16string(u"!!NA")));
  EXPECT_EQ(Run(Num(1).Call(2, 1)).first, ValueType::Empty);  // the run ended
  EXPECT_EQ(StackDepth(), 0);
}

// The death test runs the call in a child process, so the emptied evaluator table never reaches
// the other tests and nothing needs to be reinstalled.
TEST(InterpreterDeathTest, ACallBeforeTheEvaluatorsAreInstalledEndsTheProgram) {
  const auto callWithoutEvaluators = [] {
    InstallEvaluators({});
    ValueCell formula = Num(1).Call(0, 1).Formula();
    RunFormula(*formula.Record());
  };
  EXPECT_DEATH(callWithoutEvaluators(), "before the evaluators were installed");
}

TEST_F(InterpreterTest, VariablesRunTheirFormulasOnFirstUse) {
  AddVariable(u"a", NumberCell(2));
  AddVariable(u"b", BlockBuilder().Variable(2).Number(10).Op(OpMul).Formula());  // =c*10
  AddVariable(u"c", BlockBuilder().Variable(0).Number(1).Op(OpAdd).Formula());   // =a+1
  // Taken after the last AddVariable, since adding may move the entries.
  auto& vars = CurrentVariables().entries;
  // Asking for b alone must run c as well, although c comes later in the list: c is 2 + 1 = 3, so
  // b is 3 * 10 = 30.
  EnsureEvaluated(vars[1]);
  EXPECT_EQ(ValueToText(vars[1].value.Record()->result).text, u"30");
  EXPECT_EQ(vars[2].value.Record()->state, EvalState::Evaluated);
  EXPECT_FALSE(CurrentVariables().circularReference);
}

TEST_F(InterpreterTest, CircularReferencesSetTheFlagAndUseThePreviousResult) {
  AddVariable(u"a", BlockBuilder().Variable(1).Number(1).Op(OpAdd).Formula());  // =b+1
  AddVariable(u"b", BlockBuilder().Variable(0).Number(1).Op(OpAdd).Formula());  // =a+1
  auto& vars = CurrentVariables().entries;
  for (int pass = 1; pass <= 2; ++pass) {
    // The states are all reset before the first formula runs. Resetting each one just before
    // running it would mark formulas that a nested run had already finished as not evaluated, and
    // they would run twice in one pass.
    for (auto& v : vars) v.value.Record()->state = EvalState::NotEvaluated;
    CurrentVariables().circularReference = false;
    // On the first pass a starts, needs b, and b reads a's previous result, Empty, as 0: b is 1
    // and a is 2. On the second pass b reads that 2, so b is 3 and a is 4.
    for (auto& v : vars) EnsureEvaluated(v);
    EXPECT_TRUE(CurrentVariables().circularReference);
    EXPECT_EQ(vars[0].value.Record()->state, EvalState::Evaluated);
    EXPECT_EQ(vars[1].value.Record()->state, EvalState::Evaluated);
  }
  // Each pass raises both by 2: a = (a_prev + 1) + 1.
  EXPECT_EQ(ValueToText(vars[0].value.Record()->result).text, u"4");
  EXPECT_EQ(ValueToText(vars[1].value.Record()->result).text, u"3");
}

// Formulas listed before the ones they read run those nested, on first use, at any depth. Each
// formula here names the next one in the list; the last one reads the first when closed.
class NestedRunTest : public InterpreterTest {
 protected:
  // v(i) = <pending cells> + v(i+1) + 1; the last is 0, or reads v(0) when the chain is closed.
  void AddChain(int length, int pendingCells, bool closed) {
    for (int i = 0; i < length; ++i) {
      BlockBuilder b;
      // These zeros lie on the stack while the next formula runs, so a nested run that disturbed
      // its reader's cells would change the sum or fail the run. At its fullest a run holds them
      // plus two more cells.
      for (int cell = 0; cell < pendingCells; ++cell) b.Number(0);
      if (i + 1 < length) b.Variable(static_cast<std::uint16_t>(i + 1));
      else if (closed) b.Variable(0);
      else b.Number(-1);
      // The first addition gives v(i+1) + 1, and each one in the loop below folds in one pending
      // zero, so exactly one cell remains. In an open chain of three the last formula is -1 + 1 =
      // 0, the middle one 1 and the first 2, which is the length less one.
      b.Number(1).Op(OpAdd);
      for (int cell = 0; cell < pendingCells; ++cell) b.Op(OpAdd);
      AddVariable(u"v", b.Formula());
    }
  }
  std::u16string ResultOf(int index) {
    return ValueToText(CurrentVariables().entries[index].value.Record()->result).text;
  }
  // The values are released while the entries still lead to them; after the clear there would be
  // no way to reach them.
  void ClearVariables() {
    for (auto& v : CurrentVariables().entries) ReleaseValue(v.value);
    CurrentVariables().entries.clear();
  }
  // Starts a full pass: the flag is cleared so that it reports on this pass alone, and every
  // formula is marked before the first one runs, because running one may evaluate many others.
  // Expects each variable to hold a formula, as AddChain makes them.
  void RecalculateAll() {
    auto& variables = CurrentVariables();
    variables.circularReference = false;
    for (auto& v : variables.entries) v.value.Record()->state = EvalState::NotEvaluated;
    for (auto& v : variables.entries) EnsureEvaluated(v);
  }
};

// The first formula of the list waits for all the others, nested, and gets the true value on
// the first run; runs that leave cells pending keep them while the formulas they read run.
TEST_F(NestedRunTest, ChainsOfAnyLengthGiveTheirValuesOnTheFirstRun) {
  // The chains trade depth against pending cells. 65000 formulas stay within the 16-bit index of a
  // variable, and 50 runs with 370 cells each leave some 18500 cells waiting at once, far more
  // than a single run may hold.
  const struct {
    int length;
    int pendingCells;
  } chains[] = {{65000, 0}, {20000, 1}, {300, 2}, {50, 370}};
  for (const auto& chain : chains) {
    ClearVariables();
    AddChain(chain.length, chain.pendingCells, false);
    // The first formula alone is asked for, so the loop below finding each one Evaluated shows
    // that the nested runs did the rest.
    EnsureEvaluated(CurrentVariables().entries[0]);
    EXPECT_EQ(ResultOf(0), FormatNumber(chain.length - 1)) << chain.length;
    EXPECT_EQ(ResultOf(chain.length - 1), u"0");
    EXPECT_EQ(StackDepth(), 0);
    EXPECT_FALSE(CurrentVariables().circularReference);
    for (const auto& v : CurrentVariables().entries) {
      ASSERT_EQ(v.value.Record()->state, EvalState::Evaluated);
    }
  }
}

// A cycle is found whatever its length; the formula that closes it reads the previous result
// of the first (Empty, so 0, on the first pass), and every pass raises the first by the length.
TEST_F(NestedRunTest, CyclesOfAnyLengthAreFound) {
  // Length 1 is a formula that reads itself. For length 2 the last formula reads 0 and gives 1,
  // and the first gives 2; on the next pass the last reads that 2 and gives 3, and the first gives
  // 4, twice the length.
  for (const int length : {1, 2, 201, 20000}) {
    ClearVariables();
    AddChain(length, 0, true);
    RecalculateAll();
    EXPECT_TRUE(CurrentVariables().circularReference) << length;
    EXPECT_EQ(ResultOf(0), FormatNumber(length)) << length;
    EXPECT_EQ(ResultOf(length - 1), u"1") << length;
    RecalculateAll();
    EXPECT_TRUE(CurrentVariables().circularReference) << length;
    EXPECT_EQ(ResultOf(0), FormatNumber(2 * length)) << length;
    EXPECT_EQ(StackDepth(), 0);
  }
}

// A nested run that fails keeps its previous result and leaves the run that waited for it
// going, with its own pending cells intact.
TEST_F(NestedRunTest, AFailingNestedRunLeavesItsReaderRunning) {
  AddVariable(u"a", Num(5).Number(1).Variable(1).Op(OpAdd).Op(OpAdd).Formula());  // =5+(1+b)
  AddVariable(u"b", Num(1).Op(45).Formula());  // invalid opcode
  // What the reader should see once b's own run has failed: 5 and 1 wait on the stack, b supplies
  // this 10, and the two additions give 5 + (1 + 10) = 16.
  CurrentVariables().entries[1].value.Record()->result = NumberCell(10);
  EnsureEvaluated(CurrentVariables().entries[0]);
  EXPECT_EQ(ResultOf(0), u"16");
  EXPECT_EQ(ResultOf(1), u"10");
  EXPECT_EQ(StackDepth(), 0);
}

// Each run may hold up to its own limit of cells, however many runs wait beneath it.
TEST_F(NestedRunTest, EachNestedRunHasTheWholeCellLimit) {
  // Three runs together hold over 1100 cells, yet none passes its own limit, so the chain still
  // gives 3 - 1 = 2. A limit counted over the whole stack would fail here.
  AddChain(3, 370, false);
  EnsureEvaluated(CurrentVariables().entries[0]);
  EXPECT_EQ(ResultOf(0), u"2");
  ClearVariables();
  AddChain(2, kRunCellLimit, false);  // one cell too many in each run
  // The pending zeros alone fill the limit, so the next cell pushed ends the first formula's run,
  // and this 7 has to survive.
  CurrentVariables().entries[0].value.Record()->result = NumberCell(7);
  EnsureEvaluated(CurrentVariables().entries[0]);
  EXPECT_EQ(ResultOf(0), u"7");
  EXPECT_EQ(StackDepth(), 0);
}

}  // namespace
}  // namespace kavel
