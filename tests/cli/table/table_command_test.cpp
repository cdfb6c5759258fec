// kavelcalc-cli table as a user runs it: a loan calculator over hand-made CSV tables.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/calculator_file.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "engine/unicode_text.h"
#include "support/cli_runner.h"

namespace kavel {
namespace {

using testing::CliOutcome;
using testing::ReadWholeFile;

// An input line of each checked kind, a combobox whose items carry values, and computed fields
// whose texts need quoting in CSV.
constexpr const char* kLoanJson = R"json({"fields": [
  {"kind": "InputField", "title": "Label:", "name": "label", "inputKind": "AnyValue"},
  {"kind": "InputField", "title": "Rate:", "name": "annual", "inputKind": "Number"},
  {"kind": "ComboField", "title": "Years:", "name": "years", "items": "ten::10||thirty::30"},
  {"kind": "InputField", "title": "Amount:", "name": "amount", "inputKind": "Number"},
  {"kind": "ComputedField", "title": "Payment:", "name": "payment",
   "formula": "=Round(Pmt(annual/12,years*12,amount),2)"},
  {"kind": "ComputedField", "title": "Summary:", "name": "summary",
   "formula": "=label&\": \"&payment"}]})json";

// A byte order mark, CRLF line ends, a quoted comma, doubled quotes, a line break inside a
// field, rows that fail in three ways, and a last row without a line end.
constexpr const char* kLoanRows =
    "\xEF\xBB\xBFlabel,annual,years,amount\r\n"
    "\"Smith, \"\"Ann\"\"\",0.05,thirty,200000\r\n"
    "\"two\nlines\",0.06,ten,100000\r\n"
    "bad,abc,ten,100000\r\n"
    "odd,0.05,forty,1000\r\n"
    "short,0.05\r\n"
    "last,0.04,thirty,100000";

// Gives a test a temporary folder that already holds loan.ca, imported from kLoanJson, and runs
// the built program on files there. A test writes its CSV with Write, starts the program through
// Cli or CliReading, and compares exit status, standard output and standard error with exact
// texts.
class TableCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and the test body does not run. TearDown still does, with
    // folder left an empty path, so it finds nothing to remove.
    if (!std::filesystem::exists(testing::CliProgram()))
      GTEST_SKIP() << "kavelcalc-cli is not built";
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep test processes that run side by side out of one another's
    // files.
    folder = std::filesystem::path(::testing::TempDir()) /
             ("kavel-table-" + std::to_string(getpid()) + "-" + test->name());
    // A run cut off before TearDown may have left a folder of the same name; a stale out.csv in it
    // would upset the check that no output was written.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // A fatal failure in SetUp keeps the body from running, so a broken import shows up here and
    // not as a puzzling failure in a later check.
    ASSERT_EQ(Import(kLoanJson, "loan.ca").status, 0);
    Write("rows.csv", kLoanRows);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string File(const char* name) const { return (folder / name).string(); }
  // The temporary stream closes at the end of the statement, so a program started next reads the
  // full text. Binary mode keeps CRLF as given. A NUL byte survives only if the caller passes a
  // std::string, since conversion from const char* stops at the first one.
  void Write(const char* name, const std::string& text) const {
    std::ofstream(folder / name, std::ios::binary) << text;
  }
  // Reuses import.json, so a second call replaces the JSON of the first. Nothing is asserted here;
  // the caller has to check the outcome.
  CliOutcome Import(const char* json, const char* calculator) const {
    Write("import.json", json);
    return Cli({"import", File("import.json"), File(calculator)});
  }

  // Takes args by value, so the locale can go in front of the subcommand without changing the
  // caller's list. Passing it explicitly pins the decimal sign that the expected texts depend on.
  CliOutcome Cli(std::vector<std::string> args, const char* locale = "en_US") const {
    args.insert(args.begin(), {"--locale", locale});
    return testing::RunCli(args, folder);
  }
  // The rows come on standard input from the named file.
  CliOutcome CliReading(const char* input, const std::vector<std::string>& args) const {
    // popen carries one direction only, so the shell's redirections supply standard input and send
    // standard error to a file, which leaves the pipe for standard output. Quoting lets paths and
    // arguments with spaces reach the program unchanged.
    std::string command = testing::ShellQuoted(testing::CliProgram().string()) + " --locale en_US";
    for (const std::string& arg : args) command += " " + testing::ShellQuoted(arg);
    command += " <" + testing::ShellQuoted(File(input)) + " 2>" + testing::ShellQuoted(File("err"));
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    // Output is drained before pclose; waiting first could leave the program blocked on a full
    // pipe.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    const int status = pclose(pipe);
    // The err file is read after pclose has waited for the command, when its text is complete. A
    // command ended by a signal has no exit code and gives -1, which no test expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ReadWholeFile(File("err"))};
  }

  std::filesystem::path folder;
};

TEST_F(TableCommandTest, RunsEveryRowAndGivesAFailingRowItsMessage) {
  const CliOutcome outcome = Cli({"table", File("loan.ca"), "--input", File("rows.csv")});
  EXPECT_EQ(outcome.status, 1);
  // Input cells are echoed and quoted again where they hold a comma, a quote or a line break; the
  // byte order mark is gone and lines end in LF. The item thirty stands for 30, so Pmt(0.05/12,
  // 360, 200000) gives -1073.64. A failing row keeps its full width: short,0.05 is padded with two
  // empty inputs and two empty results, so its message still falls under error, the seventh
  // column.
  EXPECT_EQ(outcome.out,
            "label,annual,years,amount,payment,summary,error\n"
            "\"Smith, \"\"Ann\"\"\",0.05,thirty,200000,-1073.64,\"Smith, \"\"Ann\"\": -1073.64\",\n"
            "\"two\nlines\",0.06,ten,100000,-1110.21,\"two\nlines: -1110.21\",\n"
            "bad,abc,ten,100000,,,Number expected\n"
            "odd,0.05,forty,1000,,,\"years has no item \"\"forty\"\"; choose one of ten, thirty\"\n"
            "short,0.05,,,,,2 fields where the header has 4\n"
            "last,0.04,thirty,100000,-477.42,last: -477.42,\n");
  EXPECT_EQ(outcome.err, "table: 3 of 6 rows failed\n");
}

TEST_F(TableCommandTest, HeaderAndFieldProblemsStopBeforeAnyRowIsWritten) {
  // A near miss gets a suggestion, a name like x gets the list of usable names: inputs for a
  // header, computed fields as well for --fields. Problems in both places are reported together.
  // Names compare without regard to case, so AMOUNT repeats amount. The trailing comma of the last
  // header makes a fourth, empty name, hence two nameless columns, 2 and 4.
  const struct {
    const char* header;
    std::vector<std::string> options;
    const char* err;
  } cases[] = {
      {"label,anual,years",
       {},
       "table: no field named \"anual\" (column 2). Did you mean annual?\n"},
      {"label,payment", {}, "table: payment is a computed field\n"},
      {"amount,AMOUNT", {}, "table: column AMOUNT appears twice\n"},
      {"label,x",
       {"--fields", "summary,y"},
       "table: no field named \"x\" (column 2); name one of label, annual, years, amount\n"
       "table: no field named \"y\"; name one of label, annual, years, amount, payment, summary\n"},
      {",label", {}, "table: column 1 has no name\n"},
      {"label,,amount,", {}, "table: 2 columns have no name, the first is column 2\n"},
  };
  for (const auto& c : cases) {
    // The data line gives the program a row it could have written, so a missing out.csv is due to
    // the refusal and not to a lack of rows. The cases share that file name: one that created it
    // would make the later ones fail too.
    Write("header.csv", std::string(c.header) + "\nA,0.05\n");
    std::vector<std::string> args = {"table",    File("loan.ca"), "--input", File("header.csv"),
                                     "--output", File("out.csv")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliOutcome outcome = Cli(args);
    EXPECT_EQ(outcome.status, 1) << c.header;
    EXPECT_EQ(outcome.err, c.err) << c.header;
    EXPECT_FALSE(std::filesystem::exists(File("out.csv"))) << c.header;
  }
}

// A header of nothing but separators is refused whole, with one message rather than one per column.
TEST_F(TableCommandTest, AHeaderOfEmptyNamesIsRefusedWithOneMessage) {
  // 1,999,999 commas separate 2,000,000 names, and that larger number is the one the message must
  // give.
  Write("commas.csv", std::string(1'999'999, ',') + "\n1\n");
  const CliOutcome outcome = Cli({"table", File("loan.ca"), "--input", File("commas.csv")});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "table: 2000000 columns have no name, the first is column 1\n");
  EXPECT_EQ(outcome.out, "");
}

// Each row starts from the calculator as loaded: an input formula that reads a computed field or
// another input sees its loaded value, never the row before's, just as run --set does.
TEST_F(TableCommandTest, EachRowComputesAsRunWithItsSettingsDoes) {
  // Cells and results must hold no comma, quote or line break here, because the texts below are
  // joined without quoting. In the last row label reads summary, whose own formula reads label;
  // this is no circular reference, as the input formula takes the loaded value.
  const std::vector<std::vector<std::string>> rows = {
      {"=payment", "0.05", "thirty", "200000"},
      {"=payment", "0.06", "ten", "100000"},
      {"=annual*100", "0.04", "thirty", "100000"},
      {"=summary", "0.05", "ten", "5000"},
  };
  const std::vector<std::string> names = {"label", "annual", "years", "amount"};
  std::string table = "label,annual,years,amount\n";
  std::string expected = "label,annual,years,amount,payment,summary,error\n";
  for (const auto& row : rows) {
    std::vector<std::string> args = {"run", File("loan.ca")};
    // One row goes three ways: into the CSV, into the expected echo and into the --set arguments.
    // The two commands are comparable only while these stay the same.
    for (std::size_t i = 0; i < row.size(); ++i) {
      table += (i > 0 ? "," : "") + row[i];
      expected += (i > 0 ? "," : "") + row[i];
      args.insert(args.end(), {"--set", names[i] + "=" + row[i]});
    }
    table += "\n";
    const CliOutcome run = Cli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // run prints "Title:<TAB>text" per field; the computed fields are the last two.
    std::vector<std::string> shown;
    // Takes the text between the tab and the line end: in "Rate:\t0.05\n" with start 0, tab is 5
    // and end is 10, so 10 - 5 - 1 = 4 characters from position 6 give 0.05.
    for (std::size_t start = 0; start < run.out.size();) {
      const std::size_t tab = run.out.find('\t', start);
      const std::size_t end = run.out.find('\n', tab);
      shown.push_back(run.out.substr(tab + 1, end - tab - 1));
      start = end + 1;
    }
    // Guards the reads of shown[4] and shown[5] below, which are payment and summary in the field
    // order of kLoanJson.
    ASSERT_EQ(shown.size(), 6u) << run.out;
    expected += "," + shown[4] + "," + shown[5] + ",\n";
  }
  Write("formulas.csv", table);
  const CliOutcome outcome = Cli({"table", File("loan.ca"), "--input", File("formulas.csv")});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, expected);
}

TEST_F(TableCommandTest, ANulByteFailsItsRow) {
  // The NUL is added as a char of its own: inside a literal it would end the text on conversion to
  // std::string, and \0 directly before 345 would be read as the octal escape \034 followed by 5.
  // It sits in a number field, a text field and a combobox in turn, and the message must name the
  // right one.
  const std::string rows = std::string("label,annual,years,amount\n") +
                           "amount,0.05,ten,12" + '\0' + "345\n" +
                           "la" + '\0' + "bel,0.05,ten,100\n" +
                           "years,0.05,te" + '\0' + "n,1000\n" + "fine,0.05,ten,1000\n";
  Write("nul.csv", rows);
  const CliOutcome outcome =
      Cli({"table", File("loan.ca"), "--input", File("nul.csv"), "--fields", "payment"});
  EXPECT_EQ(outcome.status, 1);
  // Failed rows echo their cells with the NUL in place, not cut off at it, and the row after them
  // still computes.
  EXPECT_EQ(outcome.out, std::string("label,annual,years,amount,payment,error\n") +
                             "amount,0.05,ten,12" + '\0' + "345,,amount holds a NUL byte\n" +
                             "la" + '\0' + "bel,0.05,ten,100,,label holds a NUL byte\n" +
                             "years,0.05,te" + '\0' + "n,1000,,years holds a NUL byte\n" +
                             "fine,0.05,ten,1000,-10.61,\n");
  EXPECT_EQ(outcome.err, "table: 3 of 4 rows failed\n");
}

TEST_F(TableCommandTest, BlankLinesAreSkipped) {
  // Blank lines stand before the header, between rows and at the end, with LF and CRLF. The header
  // is the first line with content, and status 0 shows that blank lines do not count as rows with
  // too few fields.
  Write("blank.csv", "\nannual,years,amount\r\n\r\n0.05,thirty,200000\r\n\r\n\r\n0.06,ten,100000\r\n\r\n");
  const CliOutcome outcome =
      Cli({"table", File("loan.ca"), "--input", File("blank.csv"), "--fields", "payment"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out,
            "annual,years,amount,payment,error\n0.05,thirty,200000,-1073.64,\n"
            "0.06,ten,100000,-1110.21,\n");
}

// An error value is a result, so the row succeeds; the count on stderr tells the user, and
// --strict makes such rows fail.
TEST_F(TableCommandTest, RowsShowingErrorValuesAreCountedOrFailWithStrict) {
  // Of the computed fields only summary reads label, so =1/0 spoils summary while payment still
  // comes to -10.61.
  Write("errors.csv", "label,annual,years,amount\n=1/0,0.05,ten,1000\nok,0.05,ten,1000\n");
  const CliOutcome counted = Cli({"table", File("loan.ca"), "--input", File("errors.csv")});
  EXPECT_EQ(counted.status, 0);
  EXPECT_EQ(counted.out,
            "label,annual,years,amount,payment,summary,error\n"
            "=1/0,0.05,ten,1000,-10.61,!!Div0,\n"
            "ok,0.05,ten,1000,-10.61,ok: -10.61,\n");
  EXPECT_EQ(counted.err, "table: 1 of 2 rows show error values\n");

  const CliOutcome strict =
      Cli({"table", File("loan.ca"), "--input", File("errors.csv"), "--strict"});
  EXPECT_EQ(strict.status, 1);
  // With --strict the row loses its good result as well: payment is left empty, and the message
  // names the field that shows the error value.
  EXPECT_EQ(strict.out,
            "label,annual,years,amount,payment,summary,error\n"
            "=1/0,0.05,ten,1000,,,summary shows !!Div0\n"
            "ok,0.05,ten,1000,-10.61,ok: -10.61,\n");
  EXPECT_EQ(strict.err, "table: 1 of 2 rows failed\n");
}

// A spreadsheet opening the output must not run a cell as a formula; numbers keep their sign.
TEST_F(TableCommandTest, EscapeFormulasQuotesCellsASpreadsheetWouldRun) {
  // The labels start with @, +, -, tab, carriage return and =, the last two rows being a real
  // formula and a signed number. Tab and carriage return are quoted in the input so that they
  // arrive as part of the cell.
  Write("inject.csv", std::string("label,annual,years,amount\n") + "@cmd,0.05,ten,1000\n" +
                          "+x,0.05,ten,1000\n" + "-5,0.05,ten,1000\n" + "\"\tx\",0.05,ten,1000\n" +
                          "\"\rx\",0.05,ten,1000\n" + "=1+2,0.05,ten,1000\n" +
                          "+5,0.05,ten,1000\n");
  const CliOutcome outcome = Cli(
      {"table", File("loan.ca"), "--input", File("inject.csv"), "--escape-formulas"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The test is whether the whole cell is a number, not its first character alone: -5 and +5 pass
  // unchanged, but the summary "-5: -10.61" is text and gets the apostrophe. Escaping touches the
  // output only, so =1+2 is still computed and its summary starts with 3. The cell with a carriage
  // return needs CSV quotes besides the apostrophe; the one with a tab does not.
  EXPECT_EQ(outcome.out,
            "label,annual,years,amount,payment,summary,error\n"
            "'@cmd,0.05,ten,1000,-10.61,'@cmd: -10.61,\n"
            "'+x,0.05,ten,1000,-10.61,'+x: -10.61,\n"
            "-5,0.05,ten,1000,-10.61,'-5: -10.61,\n"
            "'\tx,0.05,ten,1000,-10.61,'\tx: -10.61,\n"
            "\"'\rx\",0.05,ten,1000,-10.61,\"'\rx: -10.61\",\n"
            "'=1+2,0.05,ten,1000,-10.61,3: -10.61,\n"
            "+5,0.05,ten,1000,-10.61,5: -10.61,\n");
}

TEST_F(TableCommandTest, ReadsStandardInputAndWritesTheChosenFieldsInTheirOrder) {
  Write("two.csv", "AMOUNT,label,annual\n1000,a,0.12\n");
  // Without --input the rows are taken from standard input. Input columns keep the header's
  // spelling and order, while Payment comes out under the field's own name, payment. With ten
  // years and 0.12 a year, Pmt(0.01, 120, 1000) gives -14.35.
  const CliOutcome outcome =
      CliReading("two.csv", {"table", File("loan.ca"), "--fields", "years,Payment"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The combobox shows its stored selection, the first item.
  EXPECT_EQ(outcome.out, "AMOUNT,label,annual,years,payment,error\n1000,a,0.12,ten,-14.35,\n");
}

// A program at the other end of two pipes gets each row's answer while its input is still open.
TEST_F(TableCommandTest, AnswersEachRowBeforeTheInputEnds) {
  int toTable[2];
  int fromTable[2];
  ASSERT_EQ(pipe(toTable), 0);
  ASSERT_EQ(pipe(fromTable), 0);
  const std::string program = testing::CliProgram().string();
  const std::string calculator = File("loan.ca");
  const pid_t child = fork();
  if (child == 0) {
    dup2(toTable[0], STDIN_FILENO);
    dup2(fromTable[1], STDOUT_FILENO);
    // The child must drop its copy of toTable[1]: while it held the write end of its own standard
    // input, it would not see that input end. The dup2 copies stay open.
    for (const int end : {toTable[0], toTable[1], fromTable[0], fromTable[1]}) close(end);
    execl(program.c_str(), program.c_str(), "--locale", "en_US", "table", calculator.c_str(),
          "--fields", "payment", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves without running the exit handlers and buffer
    // flushes copied from the test process.
    _exit(127);
  }
  // The parent gives up the ends the child uses. With fromTable[1] still open here, read would not
  // report the end of output if the child stopped early. toTable[1] stays open on purpose, so the
  // input has not ended when the answer is checked.
  close(toTable[0]);
  close(fromTable[1]);
  const std::string rows = "annual,years,amount\n0.05,thirty,200000\n";
  ASSERT_EQ(write(toTable[1], rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));

  const std::string expected = "annual,years,amount,payment,error\n0.05,thirty,200000,-1073.64,\n";
  std::string answer;
  pollfd readable{fromTable[0], POLLIN, 0};
  // The generous wait only keeps a broken build from hanging the suite.
  while (answer.size() < expected.size() && poll(&readable, 1, 10000) == 1) {
    char buffer[256];
    const ssize_t count = read(fromTable[0], buffer, sizeof buffer);
    if (count <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(count));
  }
  EXPECT_EQ(answer, expected);
  // Closing the write end is what ends the child's input. It has to come before waitpid, or both
  // processes would wait for each other.
  close(toTable[1]);
  close(fromTable[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(TableCommandTest, ValuesFollowTheLocaleAndAreQuotedWhereTheyHoldTheSeparator) {
  // The separator remains a comma under de_DE, so a decimal comma has to be quoted on the way in
  // and out. The loan is the one that gives -1073.64 under en_US.
  Write("de.csv", "annual,years,amount\n\"0,05\",thirty,200000\n");
  const CliOutcome outcome =
      Cli({"table", File("loan.ca"), "--input", File("de.csv"), "--fields", "payment"}, "de_DE");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out,
            "annual,years,amount,payment,error\n\"0,05\",thirty,200000,\"-1073,64\",\n");
}

TEST_F(TableCommandTest, WritesTheOutputFileButNeverOverTheInput) {
  // This run supplies the reference text. Status 1 for the second run comes from the three failing
  // rows of rows.csv, and the file is written in full all the same.
  const CliOutcome toStdout = Cli({"table", File("loan.ca"), "--input", File("rows.csv")});
  const CliOutcome toFile =
      Cli({"table", File("loan.ca"), "--input", File("rows.csv"), "--output", File("out.csv")});
  EXPECT_EQ(toFile.status, 1);
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(ReadWholeFile(File("out.csv")), toStdout.out);

  const CliOutcome overInput =
      Cli({"table", File("loan.ca"), "--input", File("rows.csv"), "--output", File("rows.csv")});
  EXPECT_EQ(overInput.status, 1);
  EXPECT_EQ(overInput.err, "table: the output " + File("rows.csv") + " is the input\n");
  // Refusing is not enough; the input must also still hold its original bytes, which opening it
  // for output would have emptied.
  EXPECT_EQ(ReadWholeFile(File("rows.csv")), kLoanRows);
}

// The calculator is never replaced by the table, whichever path names it.
TEST_F(TableCommandTest, RefusesAnOutputThatIsTheCalculator) {
  const std::string loan = ReadWholeFile(File("loan.ca"));
  std::filesystem::create_symlink(File("loan.ca"), File("link.ca"));
  std::filesystem::create_hard_link(File("loan.ca"), File("hard.ca"));
  // Comparing path texts would catch just the first of these. The dot and the symbolic link
  // disappear when a path is resolved, but the hard link is a second real name, recognisable only
  // by the identity of the file.
  for (const std::string& output :
       {File("loan.ca"), (folder / "." / "loan.ca").string(), File("link.ca"), File("hard.ca")}) {
    const CliOutcome outcome = Cli({"table", File("loan.ca"), "--input", File("rows.csv"),
                                    "--output", output});
    EXPECT_EQ(outcome.status, 1) << output;
    EXPECT_EQ(outcome.err, "table: the output " + output + " is the calculator\n");
    EXPECT_EQ(ReadWholeFile(File("loan.ca")), loan) << output;
  }
}

TEST_F(TableCommandTest, MalformedCsvStopsAfterTheRowsBeforeIt) {
  Write("broken.csv", "label,annual\nok,0.05\n\"open,0.05\nmore,0.06\n");
  const CliOutcome outcome =
      Cli({"table", File("loan.ca"), "--input", File("broken.csv"), "--fields", "label"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "label,annual,label,error\nok,0.05,ok,\n");
  EXPECT_EQ(outcome.err,
            "table: line 3: a quoted field is not closed before the end of the input\n");
}

// The values of a cycle depend on the row before, so no row shows them. Import refuses to save
// a cycle, so the calculator is built here.
TEST_F(TableCommandTest, ACircularReferenceFailsEveryRow) {
  {
    // The inner block ends the calculator's life before the program opens cycle.ca. All three
    // names are bound before a formula is set, so each formula refers to fields that are already
    // named. a needs b and b needs a whatever x holds, so changing x cannot break the cycle.
    std::unique_ptr<Calculator> calculator = CreateCalculator(FromUtf8(File("cycle.ca")));
    Form& form = calculator->EnsureForm();
    InputField& x = form.AddField<InputField>();
    BindName(x, u"x");
    x.kind = KindNumber;
    ComputedField& a = form.AddField<ComputedField>();
    BindName(a, u"a");
    ComputedField& b = form.AddField<ComputedField>();
    BindName(b, u"b");
    ASSERT_TRUE(a.SetFormula(u"=b+x") && b.SetFormula(u"=a+1"));
    ASSERT_TRUE(SaveCalculator(*calculator));
  }
  Write("x.csv", "x\n1\n2\n");
  const CliOutcome outcome = Cli({"table", File("cycle.ca"), "--input", File("x.csv")});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "x,a,b,error\n1,,,Circular reference\n2,,,Circular reference\n");
}

TEST_F(TableCommandTest, UsageAndInputErrors) {
  Write("empty.csv", "");
  // Status 2 marks a wrong command line and 1 a command that was well formed but met a bad file.
  // --json is an option for the whole program, so it stands before the subcommand.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"table"}, 2, "table: needs one FILE.ca\n"},
      {{"table", File("loan.ca"), "--rows"}, 2, "table: unknown option --rows. Did you mean --raw?\n"},
      {{"table", File("loan.ca"), "--set", "annual=0.05"}, 2, "table: unknown option --set\n"},
      {{"table", File("loan.ca"), "--input"}, 2, "table: --input needs a value\n"},
      {{"table", File("absent.ca")}, 1, "table: File open error: " + File("absent.ca") + "\n"},
      {{"--json", "table", File("loan.ca")}, 2, "table: writes CSV; --json does not apply to it\n"},
      {{"table", File("loan.ca"), "--input", File("empty.csv")},
       1,
       "table: the input has no header row\n"},
  };
  for (const auto& c : cases) {
    const CliOutcome outcome = Cli(c.args);
    EXPECT_EQ(outcome.status, c.status) << c.err;
    // The usage text follows the message for status 2 alone; a file problem prints its message and
    // nothing more.
    EXPECT_EQ(outcome.err, c.err + (c.status == 2 ? testing::UsageTail("table") : ""));
    EXPECT_EQ(outcome.out, "");
  }
}

}  // namespace
}  // namespace kavel
