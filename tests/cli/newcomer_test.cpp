// kavelcalc-cli as a newcomer meets it: fields named like functions, divisions that read as
// dates, names typed wrong, each command's help, and a run whose --set fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/cli_runner.h"

namespace kavel {
namespace {

using testing::CliOutcome;
using testing::UsageTail;

// A mortgage with the names such a calculator is given.
constexpr const char* kLoanJson = R"json({"fields": [
  {"kind": "InputField", "title": "Rate:", "name": "rate", "inputKind": "Number", "input": "6"},
  {"kind": "InputField", "title": "Years:", "name": "years", "inputKind": "Number", "input": "30"},
  {"kind": "InputField", "title": "Amount:", "name": "amount", "inputKind": "Number",
   "input": "200000"},
  {"kind": "ComboField", "title": "Paid:", "name": "freq", "items": "Monthly::12||Quarterly::4",
   "selectedIndex": 0},
  {"kind": "ComputedField", "title": "Payment:", "name": "payment",
   "formula": "=-Pmt(rate/100/freq, years*freq, amount)"}]})json";

// Gives each test a folder of its own with a freshly imported loan.ca in it, so that a test may
// change files without touching the next one. Cli and Import hand back the outcome unchecked and
// leave it to the test to judge.
class NewcomerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(testing::CliProgram())) {
      GTEST_SKIP() << "kavelcalc-cli is not built";
    }
    // The folder carries the test's name, which keeps tests that run at the same time apart. It is
    // removed first because an interrupted run may have left files in it.
    folder = std::filesystem::path(::testing::TempDir()) /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const CliOutcome imported = Import("loan", kLoanJson);
    // A fatal failure in SetUp keeps the test body from running, so no test works on a calculator
    // that was not created.
    ASSERT_EQ(imported.status, 0) << imported.err;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string File(const std::string& name) const { return (folder / name).string(); }
  CliOutcome Cli(std::vector<std::string> args) {
    // --locale is an option of the program and not of a command, so it goes in front of the
    // command name. With it the expected texts do not depend on the machine's locale.
    args.insert(args.begin(), {"--locale", "en_US"});
    return testing::RunCli(args, folder);
  }
  CliOutcome Import(const std::string& name, const std::string& json) {
    // The stream is a temporary that closes at the end of this statement, so the JSON is on disk
    // before the program reads it.
    std::ofstream(folder / (name + ".json")) << json;
    return Cli({"import", File(name + ".json"), File(name + ".ca")});
  }

  std::filesystem::path folder;
};

// Each of these names, given to a variable or a field, is read as it and not as the function,
// unless a "(" follows.
TEST_F(NewcomerTest, FieldsNamedLikeFunctionsAreRead) {
  // The position in this list gives the value: rate is 1, month 6, day 7, sum 13, count 14 and
  // round 15. The sum checked below relies on these, so a name put in the middle changes its
  // result.
  const std::vector<std::string> names = {"rate",  "pv",  "fv",   "nper",  "year",
                                          "month", "day", "time", "value", "text",
                                          "n",     "t",   "sum",  "count", "round"};
  std::vector<std::string> args = {"eval"};
  std::string expected;
  for (std::size_t i = 0; i < names.size(); ++i) {
    args.insert(args.end(), {"--set", names[i] + "=" + std::to_string(i + 1)});
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    args.push_back("=" + names[i] + "*10");
    expected += std::to_string((i + 1) * 10) + "\n";
  }
  // Names and functions of the same spelling meet in one formula. Round (15 / 10, 0) is 2 and is a
  // call despite the space before its bracket; Date(2006, 6, 7) lies in 2006.
  args.push_back("=Sum(sum, count) + Round (round / 10, 0) + Year(Date(2006, month, day))");
  expected += "2035\n";  // 13 + 14 + 2 + 2006
  const CliOutcome evaluated = Cli(args);
  EXPECT_EQ(evaluated.err, "");
  EXPECT_EQ(evaluated.out, expected);

  // The calculator of the issue, with its formula as typed.
  const CliOutcome run = Cli({"run", File("loan.ca"), "--set", "rate=5", "--set", "years=25"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Rate:\t5\nYears:\t25\nAmount:\t200000\nPaid:\tMonthly\nPayment:\t1169.180083016\n");
  // The printed text tells the two apart by case: the variable keeps its sum, the function gets
  // the catalogue's Sum.
  EXPECT_EQ(Cli({"print", "--set", "sum=1", "= sum * Sum( sum , 2 )"}).out, "=sum*Sum(sum,2)\n");
}

TEST_F(NewcomerTest, ADivisionReadAsADateSaysSo) {
  const struct {
    std::vector<std::string> args;
    std::string out;
    // Without spaces, number/number/ starts a date: 5/100/ is an invalid one, 1/2/3 a valid one.
    // With spaces it is a division, and print keeps a space before the second slash so that its
    // text does not turn into a date. annual/100/freq starts with a name and needs no space.
    std::string err;
  } cases[] = {
      {{"eval", "--set", "freq=12", "=5/100/freq"},
       "",
       "eval: Invalid date/time at position 1 in =5/100/freq. 5/100/ is read as a date; write 5 / "
       "100 / freq or (5/100)/freq\n"},
      {{"eval", "=1/2/3"}, "1/2/03\n", ""},
      {{"print", "--set", "freq=12", "=5 / 100 / freq", "=(5/100)/freq", "=10 / 4 / 6"},
       "=5/100 /freq\n=(5/100)/freq\n=10/4 /6\n",
       ""},
      {{"print", "--set", "annual=5", "--set", "freq=12", "=annual / 100 / freq"},
       "=annual/100/freq\n",
       ""},
      {{"run", File("loan.ca"), "--set", "amount=1/2/3"},
       "",
       "run: Amount: Number expected (typed \"1/2/3\"). 1/2/3 is read as a date; write =1 / 2 / 3 "
       "or =(1/2)/3\n"},
      {{"run", File("loan.ca"), "--set", "amount==5/100/freq"},
       "",
       "run: Amount: Invalid date/time at position 1 (typed \"=5/100/freq\"). 5/100/ is read as a "
       "date; write 5 / 100 / freq or (5/100)/freq\n"},
  };
  for (const auto& c : cases) {
    const CliOutcome outcome = Cli(c.args);
    EXPECT_EQ(outcome.out, c.out) << c.args.back();
    EXPECT_EQ(outcome.err, c.err) << c.args.back();
  }
}

// Every place a name is given names the closest names when it matches nothing, or the names to
// choose from; a combobox item that matches none lists the items.
TEST_F(NewcomerTest, ANameThatMatchesNothingSaysWhatWasMeant) {
  // The misspelt word is the column header here, which table matches against the field names.
  std::ofstream(folder / "header.csv") << "amuont\n1\n";
  std::ofstream(folder / "amounts.csv") << "amount\n1\n";
  const std::string loan = File("loan.ca");
  // Status 1 goes with a name that is wrong inside a known command, status 2 with a wrong command
  // or option, where the usage text follows. zzz is close to nothing, so the fields are listed,
  // without the computed payment; for --fields and --goal payment is a valid suggestion. freq=12
  // fails because items are chosen by their label and not by their value.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"run", loan, "--set", "amonut=1"},
       1,
       "run: no field named \"amonut\". Did you mean amount?\n"},
      {{"run", loan, "--set", "zzz=1"},
       1,
       "run: no field named \"zzz\"; name one of rate, years, amount, freq\n"},
      {{"run", loan, "--set", "freq=12"},
       1,
       "run: freq has no item \"12\"; choose one of Monthly, Quarterly\n"},
      {{"run", loan, "--set", "amount==amonut*2"},
       1,
       "run: Amount: Unknown name at position 1 (typed \"=amonut*2\"). Did you mean amount?\n"},
      {{"table", loan, "--input", File("header.csv")},
       1,
       "table: no field named \"amuont\" (column 1). Did you mean amount?\n"},
      {{"table", loan, "--input", File("amounts.csv"), "--fields", "paymnet"},
       1,
       "table: no field named \"paymnet\". Did you mean payment?\n"},
      {{"sweep", loan, "--vary", "yaers=1:2:1"},
       1,
       "sweep: no field named \"yaers\". Did you mean years?\n"},
      {{"sweep", loan, "--vary", "years=1:2:1", "--fields", "paymnt"},
       1,
       "sweep: no field named \"paymnt\". Did you mean payment?\n"},
      {{"solve", loan, "--goal", "paymnt=-1000", "--by", "amount"},
       1,
       "solve: no field named \"paymnt\". Did you mean payment?\n"},
      {{"solve", loan, "--goal", "payment=-1000", "--by", "amont"},
       1,
       "solve: no field named \"amont\". Did you mean amount?\n"},
      {{"eval", "--set", "amount=1", "=amonut*2"},
       1,
       "eval: Unknown name at position 1 in =amonut*2. Did you mean amount?\n"},
      {{"eval", "=Summ(1,2)"},
       1,
       "eval: Unknown name at position 1 in =Summ(1,2). Did you mean Sum?\n"},
      {{"run", loan, "--sett", "amount=1"},
       2,
       "run: unknown option --sett. Did you mean --set?\n" + UsageTail("run")},
      {{"rnu", loan},
       2,
       "kavelcalc-cli: unknown command \"rnu\". Did you mean run?\n" + UsageTail()},
  };
  for (const auto& c : cases) {
    const CliOutcome outcome = Cli(c.args);
    EXPECT_EQ(outcome.status, c.status) << c.err;
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.out, "") << c.err;
  }
}

// Where letter case leaves one item, it picks that item; two that differ only in case need the
// exact text.
TEST_F(NewcomerTest, ItemsAreMatchedIgnoringCaseWhereThatLeavesOne) {
  const std::string loan = File("loan.ca");
  const CliOutcome quarterly = Cli({"run", loan, "--set", "freq=quarterly"});
  EXPECT_EQ(quarterly.status, 0) << quarterly.err;
  EXPECT_NE(quarterly.out.find("Paid:\tQuarterly\nPayment:\t3603.7039808199\n"), std::string::npos)
      << quarterly.out;
  std::ofstream(folder / "rows.csv") << "freq\nQUARTERLY\nmonthly\n";
  const CliOutcome table = Cli({"table", loan, "--input", File("rows.csv")});
  EXPECT_EQ(table.status, 0) << table.err;
  // The first column repeats the cells as typed, QUARTERLY and monthly, and not the labels of the
  // items they matched.
  EXPECT_EQ(table.out,
            "freq,payment,error\nQUARTERLY,3603.7039808199,\nmonthly,1199.1010503055,\n");

  ASSERT_EQ(Import("cases", R"({"fields": [{"kind": "ComboField", "name": "c", "items": "Ab||aB"},
      {"kind": "ComputedField", "name": "shown", "formula": "=c"}]})")
                .status,
            0);
  // aB matches one item exactly, and that settles it. ab below matches both when case is ignored
  // and neither exactly, so it is refused. A field without a title is shown by its name in
  // brackets.
  EXPECT_EQ(Cli({"run", File("cases.ca"), "--set", "c=aB"}).out, "(c)\taB\n(shown)\taB\n");
  EXPECT_EQ(Cli({"run", File("cases.ca"), "--set", "c=ab"}).err,
            "run: c has no item \"ab\"; choose one of Ab, aB\n");
}

// The fields from before a failed commit would be taken for its results: nothing goes to
// standard output but, with --json, the error.
TEST_F(NewcomerTest, ARunWhoseSetFailsWritesNothingToStandardOutput) {
  const std::string loan = File("loan.ca");
  for (const std::string setting : {"amount=abc", "amount==1+", "freq=Weekly", "nothing=1"}) {
    // rate=4 is valid and comes before the bad setting, with --save given; the last check of this
    // test relies on it to show that not even the good half was kept.
    const CliOutcome outcome = Cli({"run", loan, "--set", "rate=4", "--set", setting, "--save"});
    EXPECT_EQ(outcome.status, 1) << setting;
    EXPECT_EQ(outcome.out, "") << setting;
    EXPECT_NE(outcome.err, "") << setting;
  }
  EXPECT_EQ(Cli({"run", loan, "--set", "amount=abc"}).err,
            "run: Amount: Number expected (typed \"abc\")\n");
  const CliOutcome json = Cli({"--json", "run", loan, "--set", "amount=abc"});
  EXPECT_EQ(json.out,
            "{\"error\":{\"code\":58,\"message\":\"Number expected\",\"position\":0,\"field\":"
            "\"Amount:\"}}\n");
  // Position 0 means that the output starts with this line. The rate is still the imported 6, not
  // the 4 set above.
  EXPECT_EQ(Cli({"run", loan}).out.find("Rate:\t6\n"), 0u);  // the file was not saved
}

// Each command of the usage text has a help of its own: its synopsis, a text for each option
// the synopsis names, an example and its exit statuses; help COMMAND prints the same.
TEST_F(NewcomerTest, EveryCommandHasItsOwnHelp) {
  const CliOutcome usage = Cli({"--help"});
  ASSERT_EQ(usage.status, 0);
  // The 10 is the length of "Commands:" and its newline, so reading starts at the first command
  // line.
  std::istringstream lines(usage.out.substr(usage.out.find("Commands:\n") + 10));
  std::vector<std::pair<std::string, std::string>> commands;  // name, synopsis
  // A blank line ends the list of commands.
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    // Exactly two spaces of indent start a new command; a deeper indent continues the one before.
    // The first line has to be a command, as back() needs an entry to add to.
    if (line.starts_with("  ") && line[2] != ' ') {
      const std::size_t space = line.find(' ', 2);
      // The name runs from column 2 to the next space. The synopsis ends before column 51, where
      // the description begins, so an option mentioned only in a description is not counted. A
      // changed column in the usage text has to be changed here and in the continuation below.
      commands.emplace_back(line.substr(2, space - 2), line.substr(2, 51 - 2));
    } else {
      commands.back().second += line.substr(0, 51);
    }
  }
  // Fixes the number of commands, so a new one has to be counted here. It also keeps the loop
  // below from passing on a list that was not read.
  ASSERT_EQ(commands.size(), 14u);
  for (const auto& [name, synopsis] : commands) {
    SCOPED_TRACE(name);
    const CliOutcome help = Cli({name, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(Cli({"help", name}).out, help.out);
    EXPECT_TRUE(help.out.starts_with("Usage: kavelcalc-cli " + name)) << help.out;
    const std::size_t example = help.out.find("\nExample:\n  kavelcalc-cli ");
    ASSERT_NE(example, std::string::npos) << help.out;
    // The search starts at the example, because the usage line above it names the command as well.
    EXPECT_NE(help.out.find(" " + name + " ", example), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\nExit status:\n  0  success\n"), std::string::npos) << help.out;
    EXPECT_TRUE(help.out.ends_with("  2  usage error\n")) << help.out;
    const std::size_t options = help.out.find("\nOptions:\n");
    // Takes the options up to the next blank line. A command without that section gives an empty
    // text, which passes only if its synopsis names no option.
    const std::string described =
        options == std::string::npos
            ? ""
            : help.out.substr(options, help.out.find("\n\n", options + 1) - options);
    // ++at moves past the first hyphen of the option just found, so the next search finds the
    // following option.
    for (std::size_t at = 0; (at = synopsis.find("--", at)) != std::string::npos; ++at) {
      // An option ends at a space, an = or a closing bracket: from [--save] this takes --save. If
      // none of these follows, the rest of the synopsis is taken.
      const std::string option = synopsis.substr(at, synopsis.find_first_of(" =]", at) - at);
      // The option has to start a line of its own in the section; a mention within another
      // option's text does not count.
      EXPECT_NE(described.find("\n  " + option), std::string::npos) << option << "\n" << help.out;
    }
  }
  EXPECT_EQ(Cli({"help", "rnu"}).err,
            "kavelcalc-cli: unknown command \"rnu\". Did you mean run?\n" + UsageTail());
}

}  // namespace
}  // namespace kavel
