// kavelcalc-cli given what a careless or hostile user gives it: odd locale names, formulas too
// long to print, inputs that are not files, texts with NUL characters, names that do not exist.
// Every one ends with a clear message and a defined exit status, never a crash or a silent cut.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/cli_folder_test.h"

namespace kavel {
namespace {

using testing::CliOutcome;

// Gives the program bad locale names, oversized formulas, unreadable inputs and wrong settings,
// and checks the exact message and exit status for each. Tables of cases drive the tests, with one
// run or more per case. Where import is to fail, the tests also check that out.ca was not created.
// ScopedEnvironment changes variables of the test process itself, which the started program
// inherits, and puts them back when its scope ends.
class HostileInputTest : public testing::CliFolderTest {};

// Sets an environment variable for the programs the test starts, and restores it.
class ScopedEnvironment {
 public:
  // Keeps the pointer to the name, so the name must outlive the object; the callers pass literals.
  // The old value is copied, because setenv may invalidate what getenv returned.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  // A variable that was not set is removed again and not left empty, since the two can mean
  // different things to a program.
  ~ScopedEnvironment() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  // Empty when the variable was not set at all, as opposed to set to an empty text.
  std::optional<std::string> old_;
};

std::string Repeated(char c, std::size_t n) { return std::string(n, c); }

TEST_F(HostileInputTest, AnUnusableLocaleNameFallsBackToEnUsWithOneWarning) {
  struct Case {
    const char* variable;  // the environment variable that names the locale, or none: --locale
    const char* name;
    const char* warned;  // the name the warning quotes
  };
  for (const Case& c : std::vector<Case>{
           {nullptr, "abcdefghijkl", "abcdefghijkl"},
           {nullptr, "abcdefghijklmnopqrstuvwxyz_DE", "abcdefghijklmnopqrstuvwxyz_DE"},
           {nullptr, "xx_YY", "xx_YY"},
           {"KAVELCALC_LOCALE", "abcdefghijkl.UTF-8", "abcdefghijkl"},
           {"LANG", "abcdefghijkl.UTF-8", "abcdefghijkl"}}) {
    SCOPED_TRACE(c.name);
    // The four variables are blanked first, so that the locale of the machine running the test
    // cannot decide the result.
    ScopedEnvironment chosen("KAVELCALC_LOCALE", "");
    ScopedEnvironment all("LC_ALL", "");
    ScopedEnvironment numeric("LC_NUMERIC", "");
    ScopedEnvironment lang("LANG", "");
    // Overwrites one of the variables blanked above. No guard of its own is needed: the one above
    // saved the original value and restores it at the end of the round.
    if (c.variable != nullptr) setenv(c.variable, c.name, 1);
    std::vector<std::string> args = {"eval", "=1.5", "=1/2/2006"};
    if (c.variable == nullptr) args.insert(args.begin(), {"--locale", c.name});
    const CliOutcome outcome = testing::RunCli(args, folder);
    EXPECT_EQ(outcome.status, 0);
    // Both results show en_US at work: a decimal point, and the month before the day with a
    // two-digit year.
    EXPECT_EQ(outcome.out, "1.5\n1/2/06\n");
    // The whole error output is compared, so a second warning for the second formula would fail.
    // The encoding suffix .UTF-8 is not part of the quoted name.
    EXPECT_EQ(outcome.err,
              "kavelcalc-cli: unknown locale \"" + std::string(c.warned) + "\", using en_US\n");
  }
  // Known names and the C locale say nothing.
  EXPECT_EQ(testing::RunCli({"--locale", "de_DE", "eval", "=1,5"}, folder).err, "");
  EXPECT_EQ(testing::RunCli({"--locale", "C", "eval", "=1.5"}, folder).err, "");
}

TEST_F(HostileInputTest, AFormulaTooLongToPrintIsReportedForItselfAlone) {
  // The = and the two quotes add 3 characters, so 997 letters make a formula of 1000, the shortest
  // refused; the 996 letters below make 999 and still print.
  for (const std::size_t letters : {997u, 999u, 2000u}) {
    SCOPED_TRACE(letters);
    const std::string tooLong = "=\"" + Repeated('a', letters) + "\"";
    const CliOutcome outcome = Cli({"print", "=1+2", tooLong, "=3+4"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "=1+2\n=3+4\n");
    EXPECT_EQ(outcome.err, "print: Formula is too complex in " + tooLong + "\n");
  }
  const std::string fits = "=\"" + Repeated('a', 996) + "\"";
  EXPECT_EQ(Cli({"print", fits}).out, fits + "\n");
}

TEST_F(HostileInputTest, ExportRefusesACalculatorWithAFormulaTooLongToPrint) {
  // In the JSON text each quote is written as a backslash and a quote; once parsed, the formula
  // has 1000 characters. It compiles, so the import succeeds and the limit is met only on export.
  const std::string formula = "=\\\"" + Repeated('a', 997) + "\\\"";
  const std::string json = Write("long.json", R"({"fields": [
      {"kind": "ComputedField", "title": "Long:", "name": "long", "formula": ")" + formula + R"("}]})");
  ASSERT_EQ(Cli({"import", json, File("long.ca")}).status, 0);
  const CliOutcome exported = Cli({"export", File("long.ca")});
  EXPECT_EQ(exported.status, 1);
  // Nothing is printed, not even the start of the JSON, so a redirected export cannot be mistaken
  // for a complete one.
  EXPECT_EQ(exported.out, "");
  EXPECT_EQ(exported.err, "export: variable long: Formula is too complex\n");
}

TEST_F(HostileInputTest, ImportOfWhatIsNoReadableFileEndsAtOnce) {
  struct Case {
    std::string input;
    std::string message;
  };
  // One byte over the limit. Spaces are legal JSON whitespace, so the size has to be what is
  // refused.
  const std::string big = Write("big.json", Repeated(' ', 64 * 1024 * 1024 + 1));
  for (const Case& c : std::vector<Case>{
           {folder.string(), folder.string() + " is not a regular file"},
           {"/dev/zero", "/dev/zero is not a regular file"},
           {File("missing.json"), "cannot read " + File("missing.json")},
           {big, big + " is larger than 64 MiB"}}) {
    SCOPED_TRACE(c.input);
    const CliOutcome outcome = Cli({"import", c.input, File("out.ca")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "import: " + c.message + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "out.ca"));
  }
}

TEST_F(HostileInputTest, ImportRefusesWhatWouldBeCutOrChangedSilently) {
  struct Case {
    const char* field;
    const char* problem;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"kind": "ComputedField", "name": "f", "formula": "=1\u0000+zz"})",
            "field 1: formula must not contain a NUL character"},
           {R"({"kind": "InputField", "name": "i", "input": "1\u0000"})",
            "field 1: input must not contain a NUL character"},
           {R"({"kind": "InputField", "title": "a\u0000b"})",
            "field 1: title must not contain a NUL character"},
           {R"({"kind": "ComboField", "items": "a||b", "selectedIndex": 2})",
            "field 1: selectedIndex 2 is past the last of 2 items"},
           {R"({"kind": "ComboField", "selectedIndex": 0})",
            "field 1: selectedIndex 0 is past the last of 0 items"}}) {
    SCOPED_TRACE(c.field);
    const std::string json = Write("in.json", std::string(R"({"fields": [)") + c.field + "]}");
    const CliOutcome outcome = Cli({"import", json, File("out.ca")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "import: " + json + ": " + c.problem + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "out.ca"));
  }
  // The last item and "nothing selected" are fine.
  const std::string json = Write("in.json", R"({"fields": [
      {"kind": "ComboField", "items": "a||b", "selectedIndex": 1},
      {"kind": "ComboField", "items": "a||b", "selectedIndex": -1}]})");
  EXPECT_EQ(Cli({"import", json, File("out.ca")}).status, 0);
}

TEST_F(HostileInputTest, RunReportsASettingThatNamesNothingAsAnError) {
  const std::string json = Write("in.json", R"({"fields": [
      {"kind": "InputField", "name": "amount"},
      {"kind": "ComboField", "name": "colour", "items": "Red||Green"},
      {"kind": "ComputedField", "name": "total", "formula": "=amount*2"}]})");
  ASSERT_EQ(Cli({"import", json, File("t.ca")}).status, 0);
  struct Case {
    const char* setting;
    const char* problem;
  };
  // The list offered for nosuch leaves out total, because it holds the fields that --set can
  // change; naming total gets a message of its own.
  for (const Case& c : std::vector<Case>{
           {"nosuch=1", "no field named \"nosuch\"; name one of amount, colour"},
           {"colour=Purple", "colour has no item \"Purple\"; choose one of Red, Green"},
           {"total=3", "total is a computed field, which --set cannot change"}}) {
    SCOPED_TRACE(c.setting);
    const CliOutcome outcome = Cli({"run", File("t.ca"), "--set", c.setting});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, std::string("run: ") + c.problem + "\n");
  }
}

// The printed text of a date literal compiles back to the same date: two digits where they
// read back the same, four where they would land in another century.
TEST_F(HostileInputTest, DateLiteralsPrintWithAYearThatReadsBackTheSame) {
  struct Case {
    const char* locale;
    const char* formula;
    const char* printed;
  };
  // Two-digit years stand for 1930 to 2029. 1930 can print as 30 and 2029 as 29, but 1929 needs
  // four digits, as 29 would read as 2029, and so does 2030, as 30 would read as 1930. Times print
  // with seconds.
  for (const Case& c : std::vector<Case>{
           {"en_US", "=1/1/1929", "=1/1/1929"},
           {"en_US", "=1/1/1930", "=1/1/30"},
           {"en_US", "=12/31/2029", "=12/31/29"},
           {"en_US", "=1/1/2030", "=1/1/2030"},
           {"en_US", "=1/1/1850+1", "=1/1/1850+1"},
           {"en_US", "=12/31/1899", "=12/31/1899"},
           {"en_US", "=1/1/1900", "=1/1/1900"},
           {"en_US", "=1/1/1850 12:00", "=1/1/1850 12:00:00"},
           {"en_US", "=1/1/9999", "=1/1/9999"},
           {"en_US", "=12:30", "=12:30:00"},
           {"de_DE", "=31.12.1929", "=31.12.1929"},
           {"de_DE", "=31.12.1999", "=31.12.99"}}) {
    SCOPED_TRACE(c.formula);
    const CliOutcome printed = testing::RunCli({"--locale", c.locale, "print", c.formula}, folder);
    EXPECT_EQ(printed.out, std::string(c.printed) + "\n");
    // c.formula + 1 skips the =, so the literal can stand inside Year( ). One run evaluates the
    // typed and the printed form, giving two lines.
    const CliOutcome years = testing::RunCli(
        {"--locale", c.locale, "eval", std::string("=Year(") + (c.formula + 1) + ")",
         std::string("=Year(") + (c.printed + 1) + ")"}, folder);
    const std::size_t newline = years.out.find('\n');
    // Compares the first line, newline included, with the rest: for 1929 the output splits into
    // two equal texts of five characters.
    EXPECT_EQ(years.out.substr(0, newline + 1), years.out.substr(newline + 1));
  }
}

}  // namespace
}  // namespace kavel
