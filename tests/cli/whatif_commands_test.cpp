// kavelcalc-cli solve and sweep as a user runs them, on a loan calculator made with import.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/cli_runner.h"

namespace kavel {
namespace {

using testing::CliOutcome;
using testing::UsageTail;

// Each test imports the loan calculator described by this JSON into a folder of its own, runs
// solve or sweep on it as a command line, and compares exit status, stdout and stderr with exact
// text. The expected numbers all derive from the inputs set here. SetUp keeps the bytes of the
// imported file and TearDown compares them again, so leaving the calculator file alone is a
// condition of each test. In the refusal tables status 1 comes with the message alone, while
// status 2 comes with the message followed by the command's usage text.
constexpr const char* kLoanJson = R"json({"fields": [
  {"kind": "InputField", "title": "Rate:", "name": "annual", "inputKind": "Number", "input": "0.05"},
  {"kind": "InputField", "title": "Months:", "name": "months", "inputKind": "Number", "input": "360"},
  {"kind": "InputField", "title": "Amount:", "name": "amount", "inputKind": "Number", "input": "200000"},
  {"kind": "InputField", "title": "Label:", "name": "label", "inputKind": "AnyValue", "input": "loan"},
  {"kind": "InputField", "title": "Guess:", "name": "guess", "inputKind": "Formula", "input": "=1"},
  {"kind": "ComputedField", "title": "Payment:", "name": "payment",
   "formula": "=Pmt(annual/12,months,amount)"},
  {"kind": "ComputedField", "title": "Total:", "name": "total", "formula": "=payment*months"},
  {"kind": "ComputedField", "title": "Note:", "name": "note", "formula": "=label&\", \"&amount"},
  {"kind": "ComputedField", "title": "Spread:", "name": "spread", "formula": "=1/(annual-0.05)"},
  {"kind": "ComputedField", "title": "Band:", "name": "band", "formula": "=If(amount<150000,1,2)"}]})json";

class WhatIfCommandsTest : public ::testing::Test {
 protected:
  // A skip or a fatal failure here keeps the test body from running, but GoogleTest still calls
  // TearDown, which therefore has to cope with a half-finished setup.
  void SetUp() override {
    if (!std::filesystem::exists(testing::CliProgram()))
      GTEST_SKIP() << "kavelcalc-cli is not built";
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep tests that run in parallel apart. An earlier process
    // may have had the same id, so whatever it left is removed first.
    folder = std::filesystem::path(::testing::TempDir()) /
             ("kavel-whatif-" + std::to_string(getpid()) + "-" + test->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before import reads it.
    std::ofstream(folder / "loan.json") << kLoanJson;
    ASSERT_EQ(Cli({"import", File("loan.json"), Loan()}).status, 0);
    loanBytes = testing::ReadWholeFile(Loan());
  }
  void TearDown() override {
    // The path is still empty when SetUp skipped, and then there is nothing to compare or remove.
    if (!folder.empty()) {
      EXPECT_EQ(testing::ReadWholeFile(Loan()), loanBytes) << "the calculator file changed";
      std::filesystem::remove_all(folder);
    }
  }

  std::string File(const char* name) const { return (folder / name).string(); }
  std::string Loan() const { return File("loan.ca"); }
  // Puts the locale option ahead of the command name. The locale decides how numbers are read and
  // written: 0.05 with en_US is 0,05 with de_DE.
  CliOutcome Cli(std::vector<std::string> args, const char* locale = "en_US") const {
    args.insert(args.begin(), {"--locale", locale});
    return testing::RunCli(args, folder);
  }

  std::filesystem::path folder;
  std::string loanBytes;
};

TEST_F(WhatIfCommandsTest, SolveFindsTheLoanAmountForAPayment) {
  // The amount that 360 payments of 1000 repay at monthly rate r is 1000 * (1 - (1 + r)^-360) / r,
  // about 186281.617. log1p and expm1 keep the digits that adding a small r to 1 and subtracting
  // from 1 would lose, which the tight tolerance below needs.
  const double r = 0.05 / 12;
  const double closedForm = 1000 * -std::expm1(-360 * std::log1p(r)) / r;
  const CliOutcome plain = Cli({"solve", Loan(), "--goal", "payment=-1000", "--by", "amount"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, "186281.61704608\n");

  // The names are typed in another case than the calculator's, yet the report must give the
  // fields' own names.
  const CliOutcome json =
      Cli({"solve", "--json", Loan(), "--goal", "Payment=-1000", "--by", "AMOUNT"});
  ASSERT_EQ(json.status, 0) << json.err;
  const auto report = nlohmann::json::parse(json.out);
  EXPECT_EQ(report["input"], "amount");
  EXPECT_EQ(report["value"]["display"], "186281.61704608");
  // The display text has 14 significant digits. The number itself must be closer, within about
  // 2e-9 of the closed form.
  EXPECT_NEAR(report["value"]["number"].get<double>(), closedForm, 1e-14 * closedForm);
  EXPECT_EQ(report["goal"], "payment");
  EXPECT_EQ(report["goalValue"], "-1000");
  // A ceiling, not an exact count: the search may take other steps as long as it reports no more
  // than 60 evaluations.
  EXPECT_LE(report["evaluations"].get<int>(), 60);

  // The range in the locale's numbers, split at its list separator.
  const CliOutcome german = Cli({"solve", Loan(), "--goal", "payment=-1000,5", "--by", "amount",
                                 "--between", "0;1000000"},
                                "de_DE");
  EXPECT_EQ(german.status, 0) << german.err;
  // The amount grows in proportion to the payment: 186281.61704608 * 1.0005 is 186374.7578546.
  EXPECT_EQ(german.out, "186374,7578546\n");
}

TEST_F(WhatIfCommandsTest, SolveReportsWhyItFoundNothing) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Three computed fields exist to fail. spread divides by annual-0.05, which is zero at the
  // imported rate; note is a text; band steps from 1 to 2 at 150000 and so never is 1.5. band is 1
  // only below 150000, so the amount printed in its message is a number just under that, rounded
  // for display.
  const std::vector<Case> cases = {
      {{"--goal", "payment=-1000", "--by", "amount", "--between", "0,100000"}, 1,
       "solve: no sign change found: payment does not cross -1000 for amount between 0 "
       "and 100000\n"},
      // The amount, 200000, lies below the range: the search starts on its low bound.
      {{"--goal", "payment=-1000", "--by", "amount", "--between", "250000,300000"}, 1,
       "solve: no sign change found: payment does not cross -1000 for amount between "
       "250000 and 300000\n"},
      {{"--goal", "payment=-1000", "--by", "amount", "--between", "0,lots"}, 1,
       "solve: Amount: Number expected\n"},
      {{"--goal", "spread=100", "--by", "annual"}, 1,
       "solve: spread is the error value !!Div0 at annual=0.05\n"},
      {{"--goal", "band=1.5", "--by", "amount"}, 1,
       "solve: band never equals 1.5: it jumps past it at amount=150000 (where it is 1)\n"},
      {{"--goal", "note=1", "--by", "amount"}, 1,
       "solve: note is not a number at amount=200000 (it is \"loan, 200000\")\n"},
      {{"--goal", "payment=-1000", "--by", "payment"}, 1,
       "solve: payment is not an input field\n"},
      {{"--goal", "payment=-1000", "--by", "guess"}, 1,
       "solve: guess is an input field of formulas, not numbers\n"},
      {{"--goal", "nothing=1", "--by", "amount"}, 1, "solve: no field named \"nothing\"; name one of annual, months, amount, label, guess, "
       "payment, total, note, spread, band\n"},
      {{"--goal", "payment", "--by", "amount"}, 2, "solve: --goal needs NAME=VALUE\n"},
      {{"--goal", "payment=much", "--by", "amount"}, 2,
       "solve: --goal needs a number after \"=\"\n"},
      {{"--goal", "payment=1"}, 2, "solve: needs --goal NAME=VALUE and --by INPUT\n"},
      {{"--goal", "payment=1", "--by", "amount", "--between", "5"}, 2,
       "solve: --between needs LOW,HIGH\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"solve", Loan()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliOutcome outcome = Cli(args);
    // Each row has at least two arguments, so the second, the goal as typed, can label a failure.
    EXPECT_EQ(outcome.status, c.status) << c.args[1];
    EXPECT_EQ(outcome.err, c.message + (c.status == 2 ? UsageTail("solve") : "")) << c.args[1];
    // A failed solve leaves stdout empty, so a script that reads only the output gets no number.
    EXPECT_EQ(outcome.out, "");
  }
}

TEST_F(WhatIfCommandsTest, SweepWritesOneRowPerValue) {
  // STEPS counts intervals, not rows: 2 steps from 100000 to 300000 give the three amounts 100000,
  // 200000 and 300000.
  const CliOutcome outcome = Cli(
      {"sweep", Loan(), "--vary", "amount=100000:300000:2", "--fields", "payment,note"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out,
            "amount,payment,note\n"
            "100000,-536.82162301214,\"loan, 100000\"\n"
            "200000,-1073.6432460243,\"loan, 200000\"\n"
            "300000,-1610.4648690364,\"loan, 300000\"\n");

  // Every computed field by default, numbers in the locale's format and quoted as table does.
  const CliOutcome german = Cli({"sweep", Loan(), "--vary", "annual=0,04:0,05:1"}, "de_DE");
  EXPECT_EQ(german.status, 0) << german.err;
  // With a decimal comma the numbers themselves need quotes, while -100 and 2 do not. At 0,05
  // spread divides by zero: the error value fills its cell, and the sweep goes on and still ends
  // with status 0.
  EXPECT_EQ(german.out,
            "annual,payment,total,note,spread,band\n"
            "\"0,04\",\"-954,83059093092\",\"-343739,01273513\",\"loan, 200000\",-100,2\n"
            "\"0,05\",\"-1073,6432460243\",\"-386511,56856874\",\"loan, 200000\",!!Div0,2\n");
}

TEST_F(WhatIfCommandsTest, SweepOfTwoInputsWritesADataTable) {
  // The first --vary runs down the rows and the second across the columns, with the computed
  // field's name in the corner. The 0.05 row under 360 is the imported loan, so it repeats the
  // payment of the sweep above.
  const CliOutcome outcome = Cli({"sweep", Loan(), "--vary", "annual=0.04:0.06:2", "--vary",
                                  "months=120:360:2", "--fields", "payment"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out,
            "payment,120,240,360\n"
            "0.04,-2024.9027632976,-1211.9606585988,-954.83059093092\n"
            "0.05,-2121.3103047815,-1319.9114784333,-1073.6432460243\n"
            "0.06,-2220.410038833,-1432.8621169563,-1199.1010503055\n");
}

// The step between ends this far apart is past the largest number; the points are not.
TEST_F(WhatIfCommandsTest, SweepOverTheWholeRangeOfNumbersGivesFinitePoints) {
  // The ends lie 2e308 apart and a double ends near 1.8e308, so a point computed from that
  // difference would be infinite. note repeats the amount, which shows that the value reached the
  // calculator and not just the first column.
  const CliOutcome outcome =
      Cli({"sweep", Loan(), "--vary", "amount=-1e308:1e308:4", "--fields", "note"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out,
            "amount,note\n"
            "-1e308,\"loan, -1e308\"\n"
            "-5e307,\"loan, -5e307\"\n"
            "0,\"loan, 0\"\n"
            "5e307,\"loan, 5e307\"\n"
            "1e308,\"loan, 1e308\"\n");
}

TEST_F(WhatIfCommandsTest, SweepRefusesWhatItCannotRun) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Names match in any case, so amount and Amount count as one field. 1e400 is too large for a
  // double and is refused like a text that is no number.
  const std::vector<Case> cases = {
      {{"--vary", "amount=0:1:0"}, 2,
       "sweep: --vary needs NAME=FROM:TO:STEPS with STEPS a count of at least 1\n"},
      {{"--vary", "amount=0:1"}, 2,
       "sweep: --vary needs NAME=FROM:TO:STEPS with STEPS a count of at least 1\n"},
      {{}, 2, "sweep: needs one or two --vary\n"},
      {{"--vary", "annual=0:1:1", "--vary", "amount=0:1:1"}, 1,
       "sweep: a sweep of two inputs needs --fields with one field\n"},
      {{"--vary", "amount=0:1:1", "--vary", "Amount=0:1:1", "--fields", "payment"}, 1,
       "sweep: the two --vary name the same field\n"},
      {{"--vary", "amount=abc:1:1"}, 1, "sweep: Amount: Number expected\n"},
      {{"--vary", "amount=0:1e400:1"}, 1, "sweep: Amount: Number expected\n"},
      // Its header and each of its rows are held whole.
      {{"--vary", "annual=0:1:1", "--vary", "months=0:1:999999999", "--fields", "payment"}, 2,
       "sweep: a sweep of two inputs has at most 1000000 steps across: the second --vary "
       "has 999999999\n"},
      {{"--vary", "total=0:1:1"}, 1, "sweep: total is not an input field\n"},
      {{"--vary", "guess=0:1:1"}, 1,
       "sweep: guess is an input field of formulas, not numbers\n"},
      {{"--vary", "amount=0:1:1", "--fields", "payment,none"}, 1,
       "sweep: no field named \"none\". Did you mean note?\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"sweep", Loan()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliOutcome outcome = Cli(args);
    // One row has no arguments at all, so the label must not index into it.
    EXPECT_EQ(outcome.status, c.status) << (c.args.empty() ? "" : c.args[1]);
    EXPECT_EQ(outcome.err, c.message + (c.status == 2 ? UsageTail("sweep") : ""))
        << (c.args.empty() ? "" : c.args[1]);
    EXPECT_EQ(outcome.out, "");
  }
}

}  // namespace
}  // namespace kavel
