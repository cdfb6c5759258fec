// The command-line tool's calculator commands, run as the built program: import and export in
// both directions, run with typed settings, and the errors they report.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "document/calculator_file.h"
#include "tests/document/document_test_support.h"
#include "tests/support/cli_runner.h"

namespace kavel {
namespace {

using nlohmann::json;

using testing::CliOutcome;
using testing::CliProgram;
using testing::ReadWholeFile;
using Outcome = CliOutcome;

// Runs the built program in the fixture's private folder and checks its exit status, its two
// output streams and the files it leaves. The usual path is that WriteJson puts down a JSON
// document, Cli imports it into a calculator file, and Export or run reads that file back for
// comparison. The calculator that the fixture holds in memory matters just to the last test, which
// saves it and runs the saved file. Expected dates and numbers are in the en_US form because Cli
// fixes the locale.
class DocumentCommandsTest : public testing_support::DocumentTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, since the folder is made there. A skip during SetUp keeps the
    // test body from running, while TearDown still removes the folder.
    DocumentTest::SetUp();
    if (!std::filesystem::exists(CliProgram())) GTEST_SKIP() << "kavelcalc-cli is not built";
  }

  Outcome Cli(std::vector<std::string> args) const {
    // The option goes before the command, so {"export", path} becomes --locale en_US export path.
    // The list was passed by value, so the caller's own is unchanged.
    args.insert(args.begin(), {"--locale", "en_US"});
    return testing::RunCli(args, folder);
  }

  std::string File(const char* name) const { return (folder / name).string(); }

  void WriteJson(const char* name, const json& document) const {
    // The stream is a temporary that closes at the end of the statement, so the whole document is
    // on disk before a command reads it.
    std::ofstream(folder / name) << document.dump();
  }

  json Export(const char* name) const {
    const Outcome exported = Cli({"export", File(name)});
    // ASSERT_EQ needs a void function, so a failed export is noted here and goes on to the parse,
    // which throws if the output is not JSON.
    EXPECT_EQ(exported.status, 0) << exported.err;
    return json::parse(exported.out);
  }
};

// All three kinds, every input kind, an unnamed field, and an item whose value is a formula.
const json kLoan = json::parse(R"({
  "fieldsStyle": "TwoLines",
  "fields": [
    {"kind": "InputField", "title": "Label:", "name": "label", "inputKind": "AnyValue", "input": "'12"},
    {"kind": "InputField", "title": "Amount:", "name": "amount", "inputKind": "Number", "input": "2.5"},
    {"kind": "InputField", "title": "When:", "name": "when", "inputKind": "DateTime", "input": "1/2/2006"},
    {"kind": "InputField", "title": "Twice:", "name": "twice", "inputKind": "Formula", "input": "amount*2"},
    {"kind": "InputField", "title": "", "inputKind": "AnyValue"},
    {"kind": "ComboField", "title": "Colour:", "name": "colour", "items": "Red||Green::2||Blue::=amount+1", "selectedIndex": 2},
    {"kind": "ComputedField", "title": "Total:", "name": "total", "formula": "=amount*10&\" \"&label&\" \"&colour"}
  ]})");

TEST_F(DocumentCommandsTest, ImportThenExportKeepsEveryFieldAndValue) {
  WriteJson("loan.json", kLoan);
  const Outcome imported = Cli({"import", File("loan.json"), File("loan.ca")});
  ASSERT_EQ(imported.status, 0) << imported.err;

  const json exported = Export("loan.ca");
  EXPECT_EQ(exported["title"], "loan");
  EXPECT_EQ(exported["fieldsStyle"], "TwoLines");
  // Each input's text as its line shows it: a date in the locale's short form, a formula line's
  // result, a text that would read as a number marked as plain text.
  json expected = kLoan["fields"];
  // The list counts from zero: 2 is the date, 3 the formula line, whose amount*2 comes back as its
  // result 2.5*2 = 5, and 4 the unnamed field.
  expected[2]["input"] = "1/2/06";
  expected[3]["input"] = "5";
  expected[4]["name"] = "input5";  // the default name: four variables, plus one
  // The document gave this field neither a name nor an input; the export writes both keys, so they
  // have to be added for the comparison to hold.
  expected[4]["input"] = "";
  EXPECT_EQ(exported["fields"], expected);

  std::vector<std::string> displays;
  for (const json& variable : exported["variables"])
    displays.push_back(variable["value"]["display"]);
  // The variables come in field order. Blue is chosen and its value is amount+1 = 3.5, so the
  // total joins 2.5*10 = 25, the label 12 and 3.5.
  EXPECT_EQ(displays,
            (std::vector<std::string>{"12", "2.5", "1/2/06", "5", "", "3.5", "25 12 3.5"}));
  // The display 12 looks the same for a number and a text; the type shows that the apostrophe kept
  // it a text.
  EXPECT_EQ(exported["variables"][0]["value"]["type"], "Text");
  EXPECT_EQ(exported["variables"][2]["value"]["type"], "DateTime");
  EXPECT_EQ(exported["variables"][6]["formula"], kLoan["fields"][6]["formula"]);

  // The exported document imports again to the same calculator.
  WriteJson("again.json", exported);
  ASSERT_EQ(Cli({"import", File("again.json"), File("again.ca")}).status, 0);
  json again = Export("again.ca");
  EXPECT_EQ(again["fields"], exported["fields"]);
  EXPECT_EQ(again["variables"], exported["variables"]);
}

// Whatever an input holds, its exported text imports to that very value: export, import and
// export again give the same document, and the calculator shows the same texts.
TEST_F(DocumentCommandsTest, ExportImportExportGivesTheSameDocument) {
  // The raw string needs the delimiter json because the Upper formula contains a parenthesis
  // followed by a quote, which would end a string opened without one.
  const json document = json::parse(R"json({"fieldsStyle": "OneLine", "fields": [
    {"kind": "InputField", "title": "Word:", "name": "word", "inputKind": "AnyValue", "input": "loan"},
    {"kind": "InputField", "title": "Digits:", "name": "digits", "inputKind": "AnyValue", "input": "'12"},
    {"kind": "InputField", "title": "Plus:", "name": "plus", "inputKind": "AnyValue", "input": "'=1+2"},
    {"kind": "InputField", "title": "Quote:", "name": "quote", "inputKind": "AnyValue", "input": "''x"},
    {"kind": "InputField", "title": "Nothing:", "name": "nothing", "inputKind": "AnyValue", "input": "'"},
    {"kind": "InputField", "title": "Yes:", "name": "yes", "inputKind": "AnyValue", "input": "'true"},
    {"kind": "InputField", "title": "Quarter:", "name": "quarter", "inputKind": "Number", "input": "=1/4"},
    {"kind": "InputField", "title": "When:", "name": "when", "inputKind": "DateTime", "input": "1/2/2006 13:30"},
    {"kind": "InputField", "title": "Twice:", "name": "twice", "inputKind": "Formula", "input": "quarter*2"},
    {"kind": "InputField", "title": "Shout:", "name": "shout", "inputKind": "Formula", "input": "Upper(\"a \"\"b\"\"\")"},
    {"kind": "ComboField", "title": "Colour:", "name": "colour", "items": "Red||Green::2||Blue::3", "selectedIndex": 1},
    {"kind": "ComputedField", "title": "All:", "name": "all",
     "formula": "=word&digits&plus&quote&nothing&yes&quarter&when&twice&shout&colour"}]})json");
  WriteJson("first.json", document);
  ASSERT_EQ(Cli({"import", File("first.json"), File("first.ca")}).status, 0);
  const json first = Export("first.ca");
  WriteJson("second.json", first);
  const Outcome imported = Cli({"import", File("second.json"), File("second.ca")});
  ASSERT_EQ(imported.status, 0) << imported.err;
  const json second = Export("second.ca");
  EXPECT_EQ(second["fields"], first["fields"]);
  EXPECT_EQ(second["variables"], first["variables"]);
  // Compares the printed lines as well, so a difference that shows up in run but not in the
  // exported JSON is also caught.
  EXPECT_EQ(Cli({"run", File("second.ca")}).out, Cli({"run", File("first.ca")}).out);
  EXPECT_EQ(first["fields"][0]["input"], "loan") << "a plain text needs no mark";
}

TEST_F(DocumentCommandsTest, RunTypesSettingsCommitsAndSavesOnRequest) {
  WriteJson("loan.json", kLoan);
  ASSERT_EQ(Cli({"import", File("loan.json"), File("loan.ca")}).status, 0);

  // Names are matched whatever their case, and a combo field is set by the text of its item.
  const Outcome shown = Cli({"run", File("loan.ca"), "--set", "AMOUNT=4", "--set", "colour=Green"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The total is 4*10, the label 12 and Green's value 2. Twice stays at 5 although amount is now
  // 4: the input holds the result it was given, not a live formula. The field without a title is
  // shown by its variable's name in parentheses.
  EXPECT_EQ(shown.out,
            "Label:\t12\nAmount:\t4\nWhen:\t1/2/06\nTwice:\t5\n(input5)\t\nColour:\tGreen\n"
            "Total:\t40 12 2\n");
  EXPECT_EQ(Export("loan.ca")["variables"][1]["value"]["display"], "2.5");  // not saved

  // The run before did not save, so this one starts from 2.5 and Blue again. With amount at 4,
  // Blue's amount+1 gives 5, hence the total 40 12 5 below.
  const Outcome saved = Cli({"--json", "run", File("loan.ca"), "--set", "amount=4", "--save"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  const json fields = json::parse(saved.out)["fields"];
  EXPECT_EQ(fields[1], json::parse(R"({"kind": "InputField", "title": "Amount:", "name": "amount",
      "value": {"type": "Number", "display": "4", "number": 4}})"));
  EXPECT_EQ(fields[6]["value"]["display"], "40 12 5");
  EXPECT_EQ(Export("loan.ca")["variables"][6]["value"]["display"], "40 12 5");
}

TEST_F(DocumentCommandsTest, ErrorsAreReportedByMessageAndNothingIsWritten) {
  WriteJson("loan.json", kLoan);
  ASSERT_EQ(Cli({"import", File("loan.json"), File("loan.ca")}).status, 0);
  // Kept whole, so that the refused run below, which asks for --save, can be shown to leave the
  // file the same byte for byte.
  const std::string before = ReadWholeFile(folder / "loan.ca");

  const Outcome wrongInput = Cli({"run", File("loan.ca"), "--set", "amount=abc", "--save"});
  EXPECT_EQ(wrongInput.status, 1);
  // The message names the field by its title, colon included, not by the name used in --set.
  EXPECT_EQ(wrongInput.err, "kavelcalc-cli: Number expected in field Amount:\n");
  EXPECT_EQ(ReadWholeFile(folder / "loan.ca"), before);

  const Outcome asJson = Cli({"--json", "run", File("loan.ca"), "--set", "amount=abc"});
  EXPECT_EQ(asJson.status, 1);
  // The error object is on the last line. The search starts at size - 2 to pass over the closing
  // newline: in "a\nb\n" it finds index 1 and takes "b\n". With a single line rfind returns npos,
  // and adding 1 wraps to 0, which takes the whole output.
  const std::string lastLine = asJson.out.substr(asJson.out.rfind('\n', asJson.out.size() - 2) + 1);
  EXPECT_EQ(json::parse(lastLine)["error"]["code"], 58);

  json broken = kLoan;
  // The formula is eight characters long and ends in an operator with no right operand, which is
  // why the message gives position 8.
  broken["fields"][6]["formula"] = "=amount*";
  WriteJson("broken.json", broken);
  const Outcome notCompiled = Cli({"import", File("broken.json"), File("broken.ca")});
  EXPECT_EQ(notCompiled.status, 1);
  EXPECT_EQ(notCompiled.err,
            "kavelcalc-cli: Unexpected end of formula in field Total: at position 8\n");
  // The formula is refused before a target file appears, so a failed import leaves no half-made
  // calculator.
  EXPECT_FALSE(std::filesystem::exists(folder / "broken.ca"));

  EXPECT_EQ(Cli({"run", File("missing.ca")}).err,
            "kavelcalc-cli: File open error: " + File("missing.ca") + "\n");
  EXPECT_EQ(Cli({"run", File("loan.ca"), "--set", "nothing=1"}).status, 1);
  EXPECT_EQ(Cli({"run", File("loan.ca"), "--set", "colour=Purple"}).status, 1);
  // A missing argument exits with 2, whereas a command that was understood but failed, as in the
  // cases above, exits with 1.
  EXPECT_EQ(Cli({"export"}).status, 2);
}

// A formula reading a field that was deleted shows !!Ref, and run names the variable, as the app
// and the page do.
TEST_F(DocumentCommandsTest, RunNamesTheVariableOfADeletedFieldThatAFormulaReads) {
  AddInput(u"years", KindNumber);
  AddComputed(u"months", u"=years*12");
  // Index 0 is years, the first field added. The formula of months still refers to it when the
  // calculator is saved.
  DeleteField(TheForm(), 0);
  ASSERT_TRUE(SaveCalculator(*calculator));

  const Outcome shown = Cli({"run", File("test.ca")});
  EXPECT_EQ(shown.status, 1);
  // The result is printed even though the run fails: the shown lines go to standard output, the
  // reason to standard error.
  EXPECT_EQ(shown.out, "months:\t!!Ref\n");
  EXPECT_EQ(shown.err, "kavelcalc-cli: years no longer exists\n");
  const Outcome asJson = Cli({"--json", "run", File("test.ca")});
  const std::string lastLine = asJson.out.substr(asJson.out.rfind('\n', asJson.out.size() - 2) + 1);
  EXPECT_EQ(json::parse(lastLine)["error"]["message"], "years no longer exists");
}

}  // namespace
}  // namespace kavel
