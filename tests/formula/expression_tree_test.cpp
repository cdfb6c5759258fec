// The expression tree read back from compiled code: every expression of every corpus formula is a
// stretch of code that the printer writes and the compiler compiles back to the same stretch.
#include "formula/expression_tree.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/opcodes.h"
#include "engine/pools.h"
#include "support/formula_corpus.h"
#include "support/formula_fixture.h"
#include "support/same_code.h"

namespace kavel {
namespace {

using testing::Narrow;
using testing::SameCode;

using ExpressionTreeTest = testing::FormulaTest;

TEST_F(ExpressionTreeTest, EachExpressionPrintsAndCompilesBackToItsOwnCode) {
  // The corpus formulas name these variables, and an unknown name would not compile.
  for (const CorpusVariable& variable : kCorpusVariables)
    AddVariable(std::u16string(variable.name), NumberCell(variable.value));
  for (const std::u16string_view formula : kFormulaCorpus) {
    SCOPED_TRACE(Narrow(formula));
    const std::vector<std::uint8_t> code = CodeOf(formula);
    const std::vector<Expression> tree = ExpressionTree(code);
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree.back().begin, 0u);
    EXPECT_EQ(tree.back().end + 1, code.size());  // all of it but OpEnd
    for (const Expression& expression : tree) {
      for (const std::size_t operand : expression.operands) {
        // Both addresses lie in one vector, so this checks that operands come before the
        // expression that uses them; the whole formula is therefore last.
        EXPECT_LT(&tree[operand], &expression);
        EXPECT_GE(tree[operand].begin, expression.begin);
        EXPECT_LE(tree[operand].end, expression.end);
      }
      const std::u16string printed = PrintExpression(ExpressionCode(code, expression)).text;
      SCOPED_TRACE(Narrow(printed));
      // The stretch from begin up to but not including end, closed with OpEnd, must be what the
      // compiler gives for the printed expression on its own.
      std::vector<std::uint8_t> alone(code.begin() + static_cast<std::ptrdiff_t>(expression.begin),
                                      code.begin() + static_cast<std::ptrdiff_t>(expression.end));
      alone.push_back(OpEnd);
      EXPECT_TRUE(SameCode(CodeOf(u"=" + printed), alone));
    }
  }
}

TEST_F(ExpressionTreeTest, AnIfIsOneCallOfItsConditionAndBranches) {
  AddVariable(u"a", NumberCell(2));
  const std::vector<std::uint8_t> code = CodeOf(u"=If(a>1,Sum(a,1))+If(a<0,1,2)");
  const std::vector<Expression> tree = ExpressionTree(code);
  struct Call {
    std::u16string text;
    std::size_t operands;
    // EXPECT_EQ on the vectors below needs this comparison.
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  for (const Expression& expression : tree) {
    if (expression.opcode != OpCall) continue;
    calls.push_back({PrintExpression(ExpressionCode(code, expression)).text,
                     expression.operands.size()});
  }
  // Inner calls come first, as in the code. The If without a third argument has two operands and
  // the other has three; the jumps between the branches do not count as operands.
  EXPECT_EQ(calls, (std::vector<Call>{{u"Sum(a,1)", 2}, {u"If(a>1,Sum(a,1))", 2},
                                      {u"If(a<0,1,2)", 3}}));
}

// A tree needs exactly one value left at the end. The first code leaves two, the second gives
// OpAdd one operand where it needs two, and the last is empty, without even an OpEnd.
TEST_F(ExpressionTreeTest, CodeThatIsNoSingleExpressionGivesNoTree) {
  const std::uint8_t twoValues[] = {OpEmpty, OpEmpty, OpEnd};
  const std::uint8_t tooFewOperands[] = {OpEmpty, OpAdd, OpEnd};
  EXPECT_TRUE(ExpressionTree(twoValues).empty());
  EXPECT_TRUE(ExpressionTree(tooFewOperands).empty());
  EXPECT_TRUE(ExpressionTree(std::span<const std::uint8_t>{}).empty());
}

}  // namespace
}  // namespace kavel
