// kavelcalc-cli eval, print, disasm and functions as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "functions/catalogue.h"
#include "support/cli_runner.h"

namespace kavel {
namespace {

using testing::CliOutcome;

// Passes formulas to the program as arguments and compares its output and exit status with exact
// texts; no calculator file is involved. SetUp skips a test when the program has not been built.
// Cli adds no locale of its own, so a test whose output depends on one passes --locale itself.
// Where a run mixes good and bad formulas, the tests expect the good ones to be answered and the
// exit status to be 1.
class FormulaCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(testing::CliProgram())) GTEST_SKIP() << "kavelcalc-cli is not built";
  }
  CliOutcome Cli(const std::vector<std::string>& args) {
    return testing::RunCli(args, ::testing::TempDir());
  }
};

TEST_F(FormulaCommandsTest, EvalJsonPrintsOneObjectPerFormulaAndFailsAfterTheRest) {
  // =x does not compile and gives an error object, while =1/0 compiles and gives a value of type
  // Error. The formulas after =x are still answered. The display of 1/3 is shorter than its
  // number, which keeps the full precision.
  const CliOutcome outcome =
      Cli({"--locale", "en_US", "eval", "--json", "=1/3", "=If(1,2,3)", "=x", "=\"a\"&TRUE",
           "=1/0", "=TRUE", "=Date(2006,1,1)"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out,
            "{\"type\":\"Number\",\"display\":\"0.33333333333333\",\"number\":0.3333333333333333}\n"
            "{\"type\":\"Number\",\"display\":\"2\",\"number\":2}\n"
            "{\"error\":{\"code\":29,\"message\":\"Unknown name\",\"position\":1}}\n"
            "{\"type\":\"Text\",\"display\":\"atrue\"}\n"
            "{\"type\":\"Error\",\"display\":\"!!Div0\",\"code\":7}\n"
            "{\"type\":\"Logical\",\"display\":\"true\",\"logical\":true}\n"
            "{\"type\":\"DateTime\",\"display\":\"1/1/06\",\"number\":38718}\n");
}

TEST_F(FormulaCommandsTest, EvalFollowsTheLocaleAndTheSetVariables) {
  EXPECT_EQ(Cli({"--locale", "de_DE", "eval", "=1,5+1", "=Sum(1;2)"}).out, "2,5\n3\n");
  // The first = ends the name and a second one starts a formula, so b is a*2 = 10 and a+b is 15.
  // The apostrophe before 12 is not part of the text.
  const CliOutcome set = Cli({"eval", "--set", "a=5", "--set", "b==a*2", "--set", "label='12",
                              "--locale", "en_US", "a+b", "=label&\"!\""});
  EXPECT_EQ(set.status, 0);
  EXPECT_EQ(set.out, "15\n12!\n");
  const CliOutcome broken = Cli({"--locale", "en_US", "eval", "=1+"});
  EXPECT_EQ(broken.status, 1);
  // Positions count from 0 at the =, so 3 is just past the last character of =1+.
  EXPECT_EQ(broken.err, "eval: Unexpected end of formula at position 3 in =1+\n");
}

TEST_F(FormulaCommandsTest, PrintRegeneratesTheFormula) {
  const CliOutcome outcome = Cli({"--locale", "en_US", "print", "= 1 + ( 2 )", "=sum(1, 2)"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "=1+(2)\n=Sum(1,2)\n");
}

// Offsets, opcode names from the opcode table and decoded operands; an If's jumps land on its
// tail call and its end.
TEST_F(FormulaCommandsTest, DisasmListsTheCompiledInstructions) {
  const CliOutcome outcome = Cli({"--locale", "en_US", "disasm", "--set", "a=2", "=Sum(1,a)*-3%",
                                  "=If(a>1,\"x\")", "=1+"});
  EXPECT_EQ(outcome.status, 1);
  // An offset grows by the size of the instruction before it: OpNumber takes 9 bytes, OpVariable
  // 3, OpCall 4. In the If, OpJumpIfFalse ends at 16, and 16 + 8 = 24 is the tail call.
  EXPECT_EQ(outcome.out,
            "0\tOpNumber\t1\n9\tOpVariable\t0\n12\tOpCall\t3 Sum 2\n16\tOpNumber\t3\n25\tOpNeg\n"
            "26\tOpPercent\n27\tOpMul\n28\tOpEnd\n"
            "0\tOpVariable\t0\n3\tOpNumber\t1\n12\tOpGt\n13\tOpJumpIfFalse\t8\n16\tOpText\t0\n"
            "21\tOpJump\t3\n24\tOpCall\t37 If 2 tail\n28\tOpEnd\n");
  EXPECT_EQ(outcome.err, "disasm: Unexpected end of formula at position 3 in =1+\n");
  EXPECT_EQ(Cli({"--json", "disasm", "=TRUE"}).out,
            "{\"offset\":0,\"opcode\":\"OpLogical\",\"operand\":\"1\"}\n"
            "{\"offset\":2,\"opcode\":\"OpEnd\",\"operand\":\"\"}\n");
}

TEST_F(FormulaCommandsTest, FunctionsListsTheCatalogue) {
  const CliOutcome outcome = Cli({"functions"});
  EXPECT_EQ(outcome.status, 0);
  std::istringstream lines(outcome.out);
  std::string line;
  int rows = 0;
  std::string first;
  while (std::getline(lines, line)) {
    if (rows++ == 0) first = line;
  }
  // The row count is compared with the catalogue's own constant, so a new function needs no change
  // here; the first row is compared whole, including the space before a tab.
  EXPECT_EQ(rows, kFunctionCount);
  EXPECT_EQ(first, "0\tAbs\t1-1\tMath & Trig\tnumber\tReturns the absolute value of a number. \tevaluated");
}

TEST_F(FormulaCommandsTest, UsageErrorsExitTwo) {
  EXPECT_EQ(Cli({}).status, 2);
  EXPECT_EQ(Cli({"frobnicate"}).status, 2);
  EXPECT_EQ(Cli({"eval"}).status, 2);
  EXPECT_EQ(Cli({"eval", "--repeat", "x", "=1"}).status, 2);
  EXPECT_EQ(Cli({"--locale"}).status, 2);
  EXPECT_EQ(Cli({"--help"}).status, 0);
}

}  // namespace
}  // namespace kavel
