// kavelcalc-cli test and test --record as a user runs them, and examples through export and
// import: a loan calculator whose examples pass and fail.
#include <nlohmann/json.hpp>

#include "support/cli_folder_test.h"

namespace kavel {
namespace {

using testing::CliOutcome;
using testing::ReadWholeFile;

// Runs the test command over a loan calculator whose examples give one pass, one differing result
// and one refused input, then records, exports and imports examples. The fixture joins this
// fragment and the next into one JSON object and imports it as loan.ca before each test; other
// tests join the fields with no examples or with faulty ones. Results are checked through the exit
// status, both outputs, the exported JSON and, where nothing may change, the file's bytes.
constexpr const char* kLoanFields = R"json("fields": [
  {"kind": "InputField", "title": "Rate:", "name": "annual", "inputKind": "Number", "input": "0.05"},
  {"kind": "ComboField", "title": "Years:", "name": "years", "items": "ten::10||thirty::30",
   "selectedIndex": 1},
  {"kind": "InputField", "title": "Amount:", "name": "amount", "inputKind": "Number",
   "input": "200000"},
  {"kind": "ComputedField", "title": "Payment:", "name": "payment",
   "formula": "=Round(Pmt(annual/12,years*12,amount),2)"},
  {"kind": "ComputedField", "title": "Total:", "name": "total", "formula": "=payment*years*12"}])json";

// At 5 percent over 30 years the total is -1073.64 * 30 * 12 = -386510.4, so the first example
// passes. In the second the payment is right but the total is deliberately off: -1060.66 * 10 * 12
// = -127279.2, not -127278. The third gives a text where a number belongs and fails with nothing
// expected. Changing any of these numbers changes the outputs compared below.
constexpr const char* kLoanExamples = R"json("examples": [
  {"name": "thirty years", "inputs": {"years": "thirty"},
   "expect": {"payment": "-1073.64", "total": "-386510.4"}},
  {"name": "ten years", "inputs": {"years": "ten", "amount": "100000"},
   "expect": {"total": "-127278", "payment": "-1060.66"}},
  {"name": "bad rate", "inputs": {"annual": "five"}, "expect": {}}])json";

class TestCommandTest : public testing::CliFolderTest {
 protected:
  void SetUp() override {
    CliFolderTest::SetUp();
    if (IsSkipped()) return;
    Import(std::string("{") + kLoanFields + ", " + kLoanExamples + "}", "loan.ca");
  }
  // Returns a value, so it can't use the fatal ASSERT macros, which need a void function; after a
  // failed import the test goes on. The JSON goes to the same in.json each time, and an existing
  // calculator of that name is replaced.
  CliOutcome Import(const std::string& json, const std::string& calculator) {
    const CliOutcome imported = Cli({"import", Write("in.json", json), File(calculator)});
    EXPECT_EQ(imported.status, 0) << imported.err;
    return imported;
  }
};

TEST_F(TestCommandTest, PrintsEachExampleAndEachDifferingFieldAndFailsWhenOneFails) {
  const CliOutcome tested = Cli({"test", File("loan.ca")});
  EXPECT_EQ(tested.status, 1);
  const std::string file = File("loan.ca");
  // Only the differing field is listed: the second example's payment matches and isn't mentioned.
  // An input that is refused is reported by the field's title, in place of differences.
  EXPECT_EQ(tested.out, file + ": thirty years: passed\n" +
                        file + ": ten years: failed\n"
                               "  total: expected \"-127278\", shown \"-127279.2\"\n" +
                        file + ": bad rate: failed\n"
                               "  Rate: Number expected\n"
                               "1 passed, 2 failed\n");
  EXPECT_EQ(tested.err, "");

  const CliOutcome json = Cli({"--json", "test", File("loan.ca")});
  EXPECT_EQ(json.status, 1);
  std::vector<nlohmann::json> lines;
  // Each output line is a JSON document of its own. The search stops when no newline is left, so a
  // last line without one would not be collected and the count below would fail.
  for (std::size_t at = 0, end; (end = json.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(nlohmann::json::parse(json.out.substr(at, end - at)));
  // Three examples and the closing counts. The check is fatal because the lines are indexed next.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1]["differences"][0],
            (nlohmann::json{{"field", "total"}, {"expected", "-127278"}, {"shown", "-127279.2"}}));
  EXPECT_EQ(lines[2]["problems"][0], "Rate: Number expected");
  EXPECT_EQ(lines[3], (nlohmann::json{{"passed", 1}, {"failed", 2}}));
}

TEST_F(TestCommandTest, RunsSeveralFilesAndSaysWhichCouldNotBeRead) {
  Import(std::string("{") + kLoanFields + "}", "plain.ca");
  // The missing file stands in the middle to show that the files after it still run.
  const CliOutcome tested = Cli({"test", File("plain.ca"), File("missing.ca"), File("loan.ca")});
  EXPECT_EQ(tested.status, 1);
  EXPECT_TRUE(tested.out.starts_with(File("plain.ca") + ": no examples\n")) << tested.out;
  // The counts cover the examples of all files together; the unreadable file goes to the error
  // output and adds nothing to the failed ones.
  EXPECT_TRUE(tested.out.ends_with("\n1 passed, 2 failed\n")) << tested.out;
  EXPECT_EQ(tested.err, "test: File open error: " + File("missing.ca") + "\n");
  // A file without examples is no failure.
  const CliOutcome none = Cli({"test", File("plain.ca")});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, File("plain.ca") + ": no examples\n0 passed, 0 failed\n");
}

// The example holds the inputs and results with the settings committed; the file keeps its
// inputs as they were, and recording again under the same name replaces the example.
TEST_F(TestCommandTest, RecordAddsTheInputsAndResultsAsAnExample) {
  // Taken before recording, to show below that --set reached the example but not the file's own
  // inputs.
  const std::string before = Cli({"run", File("loan.ca")}).out;
  const CliOutcome recorded =
      Cli({"test", File("loan.ca"), "--record", "Six percent", "--set", "annual=0.06"});
  EXPECT_EQ(recorded.status, 0) << recorded.err;
  EXPECT_EQ(recorded.out, "recorded \"Six percent\" in " + File("loan.ca") + ": 3 inputs, 2 results\n");
  EXPECT_EQ(Cli({"run", File("loan.ca")}).out, before);
  const auto document = nlohmann::json::parse(Cli({"export", File("loan.ca")}).out);
  ASSERT_EQ(document["examples"].size(), 4u);
  // All three inputs are recorded, not just the one set, and the choice by its label. At 6 percent
  // the total is -1199.1 * 30 * 12 = -431676. The order of the keys doesn't matter, as JSON
  // objects compare by key.
  EXPECT_EQ(document["examples"][3],
            (nlohmann::json{{"name", "Six percent"},
                            {"inputs", {{"amount", "200000"}, {"annual", "0.06"}, {"years", "thirty"}}},
                            {"expect", {{"payment", "-1199.1"}, {"total", "-431676"}}}}));

  // Names match whatever their case, and the new spelling is kept. No --set is given this time, so
  // the payment is again that of the file's 5 percent.
  const CliOutcome again = Cli({"test", File("loan.ca"), "--record", "six PERCENT"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(again.out.starts_with("replaced \"six PERCENT\"")) << again.out;
  const auto replaced = nlohmann::json::parse(Cli({"export", File("loan.ca")}).out);
  ASSERT_EQ(replaced["examples"].size(), 4u);
  EXPECT_EQ(replaced["examples"][3]["expect"]["payment"], "-1073.64");
  EXPECT_NE(Cli({"test", File("loan.ca")}).out.find(": six PERCENT: passed\n"), std::string::npos);
}

TEST_F(TestCommandTest, RefusesWhatItCannotDoAndWritesNothingThen) {
  // One reading serves every case, as none of them may change the file.
  const std::string bytes = ReadWholeFile(File("loan.ca"));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 2 marks a wrong use of the options, 1 an input that is refused. The same file given
  // twice still counts as two.
  const Case cases[] = {
      {{"test"}, 2, "test needs FILE.ca"},
      {{"test", File("loan.ca"), "--set", "annual=1"}, 2, "--set goes with --record"},
      {{"test", File("loan.ca"), File("loan.ca"), "--record", "x"}, 2,
       "test --record needs one FILE.ca"},
      {{"test", File("loan.ca"), "--record", ""}, 2, "--record needs the example's NAME"},
      {{"test", File("loan.ca"), "--record", "x", "--set", "annual=abc"}, 1,
       "Rate: Number expected"},
      {{"test", File("loan.ca"), "--record", "x", "--set", "rate=1"}, 1,
       "test: no field named \"rate\"; name one of annual, years, amount"},
  };
  for (const Case& c : cases) {
    const CliOutcome outcome = Cli(c.args);
    EXPECT_EQ(outcome.status, c.status) << c.message;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_EQ(ReadWholeFile(File("loan.ca")), bytes) << c.message;
  }
}

// A calculator goes to JSON and back to the same bytes, its examples included.
TEST_F(TestCommandTest, ExamplesRoundTripThroughExportAndImport) {
  const std::string bytes = ReadWholeFile(File("loan.ca"));
  const CliOutcome exported = Cli({"export", File("loan.ca")});
  ASSERT_EQ(exported.status, 0);
  // Imports over the very file that was exported, so the comparison is between the bytes before
  // and after.
  Import(exported.out, "loan.ca");
  EXPECT_EQ(ReadWholeFile(File("loan.ca")), bytes);
  EXPECT_EQ(Cli({"export", File("loan.ca")}).out, exported.out);
  const auto document = nlohmann::json::parse(exported.out);
  // The example's inputs leave out annual, and the round trip must not fill it in.
  EXPECT_EQ(document["examples"][1]["inputs"],
            (nlohmann::json{{"amount", "100000"}, {"years", "ten"}}));
}

TEST_F(TestCommandTest, ImportRefusesExamplesThatAreNotSound) {
  struct Case {
    const char* examples;
    std::string message;
  };
  // Faults of form are reported by the example's position, counted from 1; faults against the
  // calculator's fields by its name. Names differing only in case count as the same, for examples
  // (a and A) as for inputs (Years and years).
  const Case cases[] = {
      {R"("examples": {})", "examples must be an array"},
      {R"("examples": [{"inputs": {}}])", "example 1: name must be a text that is not empty"},
      {R"("examples": [{"name": "a"}, {"name": "A"}])", "two examples are named A"},
      {R"("examples": [{"name": "a", "inputs": {"annual": 5}}])",
       "example 1: inputs: annual must be a text"},
      {R"("examples": [{"name": "a", "inputs": {"Years": "ten", "years": "ten"}}])",
       "example 1: inputs names years twice"},
      {R"("examples": [{"name": "a", "inputs": {"payment": "1"}}])",
       "example a: payment is a computed field"},
      {R"("examples": [{"name": "a", "expect": {"rate": "1"}}])", "example a: no field named rate"},
  };
  for (const Case& c : cases) {
    const std::string json = std::string("{") + kLoanFields + ", " + c.examples + "}";
    const CliOutcome imported = Cli({"import", Write("bad.json", json), File("bad.ca")});
    EXPECT_EQ(imported.status, 1) << c.message;
    EXPECT_NE(imported.err.find(c.message), std::string::npos) << imported.err;
    // A refused import must leave no calculator behind, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(File("bad.ca"))) << c.message;
  }
}

}  // namespace
}  // namespace kavel
