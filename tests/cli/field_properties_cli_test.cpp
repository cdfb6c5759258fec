// Field properties through kavelcalc-cli: export and import carry them, run and table check the
// rules and follow the visibility as the window does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/cli_folder_test.h"

namespace kavel {
namespace {

using nlohmann::json;
using testing::CliOutcome;

// Runs the command line program on calculators built from JSON and compares exit status, standard
// output and standard error with exact texts. Imported turns a field list into a .ca file whose
// path the tests hand to export, run, table, sweep or solve; the refusal tests call import
// directly and check that no file appears. kLoan and kFormattedLoan are shared: tests address
// their fields by position and expect figures that follow from their starting values, so a change
// to either reaches several tests.
class FieldPropertiesCliTest : public testing::CliFolderTest {
 protected:
  // Imports the fields into NAME.ca and returns its path.
  std::string Imported(const std::string& name, const json& fields) const {
    const std::string source = Write(name + ".json", json{{"fields", fields}}.dump());
    const std::string calculator = File(name + ".ca");
    const CliOutcome imported = Cli({"import", source, calculator});
    // EXPECT and not ASSERT, because an ASSERT macro returns without a value and would not compile
    // in a function that returns a string. After a failed import the test goes on, so later
    // failures may only follow from this one.
    EXPECT_EQ(imported.status, 0) << imported.err;
    return calculator;
  }
};

// The starting values keep the rules: 200000 is at most 60000*5 = 300000, and 30 is a whole number
// from 1 to 40. Insured starts at item 0, whose value is false, so Premium starts hidden.
// Positions 4 (Premium) and 5 (Payment) are used below.
const json kLoan = json::parse(R"json([
  {"kind": "InputField", "title": "Amount:", "name": "amount", "inputKind": "Number",
   "input": "200000", "format": "#,##0.00", "min": 0, "max": 5000000, "required": true,
   "validWhen": "=amount<=income*5", "invalidMessage": "Enter up to five times the income",
   "help": "What you borrow"},
  {"kind": "InputField", "title": "Income:", "name": "income", "inputKind": "Number",
   "input": "60000", "min": 0.5},
  {"kind": "InputField", "title": "Years:", "name": "years", "inputKind": "Number",
   "input": "30", "wholeNumber": true, "min": 1, "max": 40},
  {"kind": "ComboField", "title": "Insured:", "name": "insured", "items": "No::false||Yes::true",
   "selectedIndex": 0, "help": "Whether the loan is insured"},
  {"kind": "ComputedField", "title": "Premium:", "name": "premium", "formula": "=amount*0.001",
   "visibleWhen": "=insured", "format": "0.00"},
  {"kind": "ComputedField", "title": "Payment:", "name": "payment",
   "formula": "=Pmt(0.05/12,years*12,amount)"}
])json");

TEST_F(FieldPropertiesCliTest, ExportAndImportCarryEveryPropertyAndOnlyThose) {
  const std::string loan = Imported("loan", kLoan);
  const CliOutcome exported = Cli({"export", loan});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const json fields = json::parse(exported.out)["fields"];
  // Equality works both ways: a lost property fails, and so does an added default such as required
  // false on Income. Key order inside a field does not count, the order of the fields does.
  EXPECT_EQ(fields, kLoan);

  const std::string again = Imported("again", fields);
  EXPECT_EQ(json::parse(Cli({"export", again}).out)["fields"], fields);
}

TEST_F(FieldPropertiesCliTest, ImportRefusesPropertiesItCannotTakeAndWritesNothing) {
  struct Case {
    json field;
    std::string message;
  };
  // Each case is a single field with one fault, and messages count fields from 1. The text "0" is
  // refused, not converted, and 5 and 1 are fine alone but not as min and max together.
  const std::vector<Case> cases = {
      {json{{"kind", "InputField"}, {"min", "0"}}, "field 1: min must be a number"},
      {json{{"kind", "InputField"}, {"min", 5}, {"max", 1}}, "field 1: min must not be above max"},
      {json{{"kind", "InputField"}, {"required", 1}}, "field 1: required must be true or false"},
      {json{{"kind", "InputField"}, {"help", 12}}, "field 1: help must be a text"},
      {json{{"kind", "ComputedField"}, {"required", true}},
       "field 1: required is for fields that take input, not a ComputedField"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string source = Write("bad.json", json{{"fields", {c.field}}}.dump());
    const CliOutcome outcome = Cli({"import", source, File("bad.ca")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "kavelcalc-cli: " + source + ": " + c.message + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "bad.ca"));
  }
  const std::string source = Write(
      "formula.json",
      json{{"fields", {{{"kind", "InputField"}, {"title", "X:"}, {"visibleWhen", "=nothing"}}}}}
          .dump());
  // The JSON is well formed here and the fault lies in compiling the formula, so the message names
  // the field by its title, X: with its colon. Position 0 is the =, position 1 the n of nothing.
  const CliOutcome notCompiled = Cli({"import", source, File("bad.ca")});
  EXPECT_EQ(notCompiled.status, 1);
  EXPECT_EQ(notCompiled.err, "kavelcalc-cli: Unknown name in field X: at position 1\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "bad.ca"));

  // The rules check what users type, not what the author starts the calculator with.
  const std::string starting = Write(
      "start.json",
      json{{"fields",
            {{{"kind", "InputField"}, {"min", 0}, {"required", true}}, {{"kind", "InputField"},
              {"min", 0}, {"input", "-1"}}}}}
          .dump());
  EXPECT_EQ(Cli({"import", starting, File("start.ca")}).status, 0);
}

TEST_F(FieldPropertiesCliTest, RunFailsOnABrokenRuleWithItsWords) {
  const std::string loan = Imported("loan", kLoan);
  struct Case {
    std::vector<std::string> settings;
    std::string error;  // empty: the commit succeeds
  };
  // Order matters, since every case runs with --save on one file: the case that succeeds leaves
  // income 70000 behind, after which amount=300001 alone would pass, being under 350000.
  // income=0.1 also makes amount<=income*5 false, yet the error expected is Income's own.
  const std::vector<Case> cases = {
      {{"amount=-5"}, "Amount: Enter up to five times the income"},
      {{"amount="}, "Amount: Enter up to five times the income"},
      {{"years=2.5"}, "Years: a whole number"},
      {{"years=41"}, "Years: from 1 to 40"},
      {{"income=0.1"}, "Income: at least 0.5"},
      {{"amount=300001"}, "Amount: Enter up to five times the income"},
      {{"amount=300001", "income=70000"}, ""},
      {{"amount=abc"}, "Number expected in field Amount:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.front());
    std::vector<std::string> args = {"run", loan, "--save"};
    // With two settings, amount=300001 comes first and would break its rule against the old income
    // of 60000; it passes because the rules are checked with both settings in place.
    for (const std::string& setting : c.settings) args.insert(args.end(), {"--set", setting});
    const std::string before = testing::ReadWholeFile(loan);
    const CliOutcome outcome = Cli(args);
    EXPECT_EQ(outcome.status, c.error.empty() ? 0 : 1);
    EXPECT_EQ(outcome.err, c.error.empty() ? "" : "kavelcalc-cli: " + c.error + "\n");
    if (!c.error.empty()) {
      EXPECT_EQ(testing::ReadWholeFile(loan), before);
    }
  }
  const CliOutcome asJson = Cli({"--json", "run", loan, "--set", "years=0"});
  EXPECT_EQ(asJson.status, 1);
  // Takes the last line. The search starts at size - 2 to step over the final newline; if there is
  // just one line, rfind gives npos, npos + 1 wraps to 0 and the whole output is taken.
  const std::string lastLine = asJson.out.substr(asJson.out.rfind('\n', asJson.out.size() - 2) + 1);
  EXPECT_EQ(json::parse(lastLine)["error"],
            json::parse(R"({"code": 61, "message": "Years: from 1 to 40", "position": 0,
                            "field": "Years:"})"));
}

TEST_F(FieldPropertiesCliTest, RunLeavesHiddenFieldsOutAndJsonMarksThem) {
  const std::string loan = Imported("loan", kLoan);
  const CliOutcome hidden = Cli({"run", loan});
  ASSERT_EQ(hidden.status, 0) << hidden.err;
  EXPECT_EQ(hidden.out.find("Premium:"), std::string::npos) << hidden.out;
  const CliOutcome shown = Cli({"run", loan, "--set", "insured=Yes"});
  EXPECT_NE(shown.out.find("Premium:"), std::string::npos) << shown.out;

  const json fields = json::parse(Cli({"--json", "run", loan}).out)["fields"];
  // The key visible is written for the hidden Premium and left out for the shown Payment, so its
  // absence means shown.
  EXPECT_EQ(fields[4]["visible"], false);
  EXPECT_FALSE(fields[5].contains("visible"));
}

// A broken rule leaves the row's result empty and puts the message in the error column, and the
// next row is still handled. Premium is hidden, as insured stays No, but --fields asks for it:
// 200000*0.001 in format 0.00 is 200.00.
TEST_F(FieldPropertiesCliTest, TableFailsTheRowsThatBreakARuleAndWritesHiddenFields) {
  const std::string loan = Imported("loan", kLoan);
  const std::string rows = Write("rows.csv", "income,years\n100000,20\n-1,20\n100000,20.5\n");
  const CliOutcome table = Cli({"table", loan, "--input", rows, "--fields", "premium"});
  EXPECT_EQ(table.status, 1);
  EXPECT_EQ(table.out,
            "income,years,premium,error\n"
            "100000,20,200.00,\n"
            "-1,20,,Income: at least 0.5\n"
            "100000,20.5,,Years: a whole number\n");
}

// The inputs are typed with %, $ and a comma and must be read as 0.05 and 200000. The part of
// Payment's format after the semicolon is for negative numbers, which is what Pmt returns here.
const json kFormattedLoan = json::parse(R"json([
  {"kind": "InputField", "title": "Rate:", "name": "annual", "inputKind": "Number",
   "input": "5%", "format": "0.00%"},
  {"kind": "InputField", "title": "Amount:", "name": "amount", "inputKind": "Number",
   "input": "$200,000", "format": "$#,##0.00"},
  {"kind": "ComputedField", "title": "Payment:", "name": "payment",
   "formula": "=Pmt(annual/12,360,amount)", "format": "$#,##0.00;-$#,##0.00"}
])json");

// The same calculator without formats, its inputs typed as plain numbers: what --raw shows.
json WithoutFormats(json fields) {
  // fields is a copy, so kFormattedLoan keeps its formats; erase does nothing for a field that
  // lacks the key.
  for (json& field : fields) field.erase("format");
  fields[0]["input"] = "0.05";
  fields[1]["input"] = "200000";
  return fields;
}

TEST_F(FieldPropertiesCliTest, RunTableSweepAndSolveShowFormatsAndRawGivesTheEnginesDisplay) {
  const std::string loan = Imported("formatted", kFormattedLoan);
  const std::string plain = Imported("plain", WithoutFormats(kFormattedLoan));
  EXPECT_EQ(Cli({"run", loan}).out, "Rate:\t5.00%\nAmount:\t$200,000.00\nPayment:\t-$1,073.64\n");
  EXPECT_EQ(Cli({"run", loan, "--raw"}).out, Cli({"run", plain}).out);
  EXPECT_EQ(Cli({"run", loan, "--set", "amount=250,000"}).out,
            "Rate:\t5.00%\nAmount:\t$250,000.00\nPayment:\t-$1,342.05\n");
  const json formatted = json::parse(Cli({"--json", "run", loan}).out)["fields"][2]["value"];
  const json raw = json::parse(Cli({"--json", "run", plain}).out)["fields"][2]["value"];
  EXPECT_EQ(formatted["display"], "-$1,073.64");
  EXPECT_EQ(formatted["number"], raw["number"]) << "the number stays as it is";
  EXPECT_EQ(json::parse(Cli({"--json", "run", loan, "--raw"}).out)["fields"][2]["value"], raw);

  const std::string rows = Write("rows.csv", "amount\n\"$100,000\"\n");
  EXPECT_EQ(Cli({"table", loan, "--input", rows}).out,
            "amount,payment,error\n\"$100,000\",-$536.82,\n");
  const std::string plainRows = Write("plain.csv", "amount\n100000\n");
  // Both outputs start with a header of 21 characters; the first cell and its comma take 11 more
  // for the quoted $100,000 and 7 more for 100000, hence 32 and 28. What remains to compare is the
  // payment and the error column.
  EXPECT_EQ(Cli({"table", loan, "--input", rows, "--raw"}).out.substr(32),
            Cli({"table", plain, "--input", plainRows}).out.substr(28));

  // The last number of --vary counts steps, not rows: 4% to 6% in 2 steps gives three rows.
  // Payments with a comma in them are quoted.
  EXPECT_EQ(Cli({"sweep", loan, "--vary", "annual=4%:6%:2"}).out,
            "annual,payment\n4.00%,-$954.83\n5.00%,\"-$1,073.64\"\n6.00%,\"-$1,199.10\"\n");
  EXPECT_EQ(Cli({"sweep", loan, "--vary", "annual=4%:6%:2", "--raw"}).out,
            Cli({"sweep", plain, "--vary", "annual=0.04:0.06:2"}).out);

  // The goal is typed in payment's format and the answer comes in amount's: 200000*1000/1073.64 is
  // about 186282.
  const CliOutcome solved = Cli({"solve", loan, "--goal", "payment=-$1,000.00", "--by", "amount"});
  EXPECT_EQ(solved.out, "$186,281.62\n") << solved.err;
  const json report =
      json::parse(Cli({"--json", "solve", loan, "--goal", "payment=-1000", "--by", "annual"}).out);
  EXPECT_EQ(report["value"]["display"], "4.39%");
  EXPECT_EQ(report["goalValue"], "-$1,000.00");
}

TEST_F(FieldPropertiesCliTest, ImportRefusesAFormatThatDoesNotCompileOrIsForAnotherKind) {
  const std::string bad = Write(
      "bad.json", json{{"fields", {{{"kind", "InputField"}, {"format", "0.00x"}}}}}.dump());
  const CliOutcome notCompiled = Cli({"import", bad, File("bad.ca")});
  EXPECT_EQ(notCompiled.status, 1);
  // The wording between these two pieces is left open. Characters count from 1, so the x of 0.00x
  // is character 5.
  EXPECT_NE(notCompiled.err.find("field 1: format 0.00x: "), std::string::npos) << notCompiled.err;
  EXPECT_NE(notCompiled.err.find("(at character 5)"), std::string::npos) << notCompiled.err;
  const std::string combo = Write(
      "combo.json", json{{"fields", {{{"kind", "ComboField"}, {"format", "0.00"}}}}}.dump());
  EXPECT_EQ(Cli({"import", combo, File("bad.ca")}).err,
            "kavelcalc-cli: " + combo +
                ": field 1: format is for input lines and computed fields, not a ComboField\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "bad.ca"));
}

}  // namespace
}  // namespace kavel
