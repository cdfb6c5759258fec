// kavelcalc-cli: evaluate formulas, and run, export and import calculators, run them over a
// table, solve and sweep them, without a display.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"
#include "functions/catalogue.h"

namespace {

namespace cli = kavel::cli;

// One of a command's own options: as the help shows it, with its value, and what it does.
struct Option {
  // Kept on one line: OptionLines takes its whole length as the width of the column.
  std::string_view usage;
  // May hold "\n"; OptionLines indents what follows to the text's own column.
  std::string_view text;
};

// A command: its name, its arguments as the usage text shows them (a continuation line after
// "\n"), what it does, its options, the common options that apply to it, an example, what its
// exit status 1 means, and the function that runs it. The table's order is the usage text's;
// it gives the usage text and each command's help.
struct Command {
  // FindCommand compares it exactly, letter case included.
  std::string_view name;
  // Empty for a command without arguments; the usage lines then add no space after the name.
  std::string_view synopsis;
  // Begins in lower case and has no final period: CommandHelp raises the first letter, adds the
  // period and turns "\n" into spaces.
  std::string_view summary;
  // A view of one of the arrays above, which outlive every use; empty leaves the section out of
  // the help.
  std::span<const Option> options;
  std::span<const Option> common;
  std::string_view example;
  // Empty leaves the status 1 line out of the help, as for help itself.
  std::string_view failure;
  // Returns the program's exit status. `args` holds the words after the command's name, with the
  // common options already taken out by ParseCommandLine but a "--" still among them.
  int (*run)(std::span<const std::string> args, bool json);
};

// Shared by run, table and sweep, so that their helps describe it in the same words.
constexpr Option kRawValues = {
    "--raw", "values as the engine shows them, without the fields' formats"};
// Shared by eval, print and disasm; the commands that load a calculator describe their own --set,
// which types into a field instead of making a variable.
constexpr Option kSetFormulaVariable = {
    "--set NAME=TEXT", "a variable NAME holding TEXT read as typed input (a formula when it\n"
                       "starts with \"=\", run once); given before the formulas that read it"};
constexpr Option kEvalOptions[] = {
    kSetFormulaVariable,
    {"--repeat N", "runs each formula N more times and prints the mean time per run on\n"
                   "standard error"}};
constexpr Option kFormulaOptions[] = {kSetFormulaVariable};
constexpr Option kRunOptions[] = {
    {"--set NAME=TEXT", "types TEXT into the field NAME (a combobox chooses the item TEXT,\n"
                        "letter case ignored where that leaves one); then all are committed"},
    {"--recalc N", "times N further recalculations, on standard error"},
    {"--save", "writes the calculator back to FILE.ca after the commit"},
    kRawValues};
constexpr Option kTableOptions[] = {
    {"--input CSV", "reads the table from CSV instead of standard input"},
    {"--output CSV", "writes to CSV instead of standard output"},
    {"--fields NAME,...", "the fields written after the input columns (default: every\n"
                          "computed field)"},
    {"--strict", "a row whose output fields show an error value fails"},
    {"--escape-formulas", "puts ' before output cells a spreadsheet would run as formulas"},
    kRawValues};
constexpr Option kSolveOptions[] = {
    {"--goal NAME=VALUE", "the field and the number it should show"},
    {"--by INPUT", "the number input to change"},
    {"--between LOW,HIGH", "the lowest and highest value to try (separated by the locale's\n"
                           "list separator)"}};
constexpr Option kSweepOptions[] = {
    {"--vary NAME=FROM:TO:STEPS", "the input and its range, in STEPS equal steps; a second\n"
                                  "--vary makes a table of one field over two inputs"},
    {"--fields NAME,...", "the fields written (default: every computed field)"},
    kRawValues};
constexpr Option kExplainOptions[] = {
    {"--set NAME=TEXT", "types TEXT into the field NAME first, as run does"}};
constexpr Option kTestOptions[] = {
    {"--record NAME", "adds what the calculator gives as the example NAME (with --set: for\n"
                      "those inputs) instead of running the examples"},
    {"--set NAME=TEXT", "with --record: types TEXT into the field NAME first"}};
constexpr Option kPublishOptions[] = {
    {"--output PAGE.html", "where the page is written (default: FILE.html beside FILE.ca, or\n"
                           "FILE-embed.html with --embed)"},
    {"--style FILE.css", "adds the author's CSS after the page's style (UTF-8, no </style)"},
    {"--live", "makes the results follow typing"},
    {"--embed", "writes instead the snippet that embeds the page in a website's page"},
    {"--no-batch", "leaves out the page's \"Compute a CSV file...\" control"}};

// The common options that apply to a command.
constexpr Option kCommonOptions[] = {
    {"--locale NAME", "regional settings by ICU id (en_US, de_DE, ...); default from the\n"
                      "environment"},
    {"--json", "JSON output, one object per line"}};
constexpr std::span<const Option> kLocaleAndJson(kCommonOptions);
// Takes just the first element, so --locale must stay first in kCommonOptions.
constexpr std::span<const Option> kLocaleOnly(kCommonOptions, 1);

// Declared ahead because the table holds its address, while its definition reads the table through
// ShowHelp.
int HelpCommand(std::span<const std::string> args, bool json);

// The options named here feed only the help texts. What a command accepts is set where it parses
// its arguments, as PublishCommand does with its OptionSet, so a new option has to be added in
// both places. Export's function takes no `json`, so a lambda gives it the signature that `run`
// needs.
constexpr Command kCommands[] = {
    {"eval", "[--set NAME=TEXT]... [--repeat N] TEXT...",
     "evaluate formulas, one result per line", kEvalOptions, kLocaleAndJson,
     "kavelcalc-cli eval --set rate=5 '=-Pmt(rate/100/12,360,200000)'",
     "a formula did not compile (the others still run) or an error was reported",
     &cli::EvalCommand},
    {"print", "[--set NAME=TEXT]... TEXT...", "print formulas as compiled", kFormulaOptions,
     kLocaleAndJson, "kavelcalc-cli print '= sum( 1 , 2 )'",
     "a formula did not compile or could not be printed", &cli::PrintCommand},
    {"disasm", "[--set NAME=TEXT]... TEXT...", "list the instructions formulas compile to",
     kFormulaOptions, kLocaleAndJson, "kavelcalc-cli disasm '=If(1>2,\"a\",\"b\")'",
     "a formula did not compile", &cli::DisasmCommand},
    {"functions", "", "list the function catalogue", {}, kLocaleAndJson,
     "kavelcalc-cli functions | grep Pmt", "an error was reported", &cli::FunctionsCommand},
    {"run", "FILE.ca [--set NAME=TEXT]... [--recalc N] [--save] [--raw]",
     "recalculate a calculator and show its fields", kRunOptions, kLocaleAndJson,
     "kavelcalc-cli run loan.ca --set amount=250000 --set years=20",
     "an error was reported; when a --set fails nothing is written to standard output",
     &cli::RunCommand},
    {"export", "FILE.ca", "write a calculator as JSON", {}, kLocaleOnly,
     "kavelcalc-cli export loan.ca > loan.json", "an error was reported",
     [](std::span<const std::string> args, bool) { return cli::ExportCommand(args); }},
    {"import", "FILE.json FILE.ca", "build a calculator from JSON", {}, kLocaleAndJson,
     "kavelcalc-cli import loan.json loan.ca", "an error was reported and nothing was written",
     &cli::ImportCommand},
    {"table",
     "FILE.ca [--input CSV] [--output CSV] [--fields NAME,...] [--strict]\n"
     "[--escape-formulas] [--raw]",
     "run a calculator over every row of a table", kTableOptions, kLocaleOnly,
     "kavelcalc-cli table loan.ca --input quotes.csv --output payments.csv",
     "an error was reported or a row failed", &cli::TableCommand},
    {"solve", "FILE.ca --goal NAME=VALUE --by INPUT [--between LOW,HIGH]",
     "the input value that makes a field equal VALUE", kSolveOptions, kLocaleAndJson,
     "kavelcalc-cli solve loan.ca --goal payment=-1000 --by amount",
     "an error was reported or no such value was found", &cli::SolveCommand},
    {"sweep",
     "FILE.ca --vary NAME=FROM:TO:STEPS [--vary NAME2=FROM:TO:STEPS]\n"
     "[--fields NAME,...] [--raw]",
     "the fields over a range of inputs, as CSV", kSweepOptions, kLocaleOnly,
     "kavelcalc-cli sweep loan.ca --vary amount=100000:300000:2 --fields payment",
     "an error was reported", &cli::SweepCommand},
    {"explain", "FILE.ca NAME [--set NAME=TEXT]...",
     "why a field shows what it shows: its formula\nand the values it comes from",
     kExplainOptions, kLocaleAndJson, "kavelcalc-cli explain loan.ca payment --set years=20",
     "an error was reported or a --set failed", &cli::ExplainCommand},
    {"test", "FILE.ca... [--record NAME [--set NAME=TEXT]...]",
     "run each calculator's examples; --record adds\nthe inputs and results as an example",
     kTestOptions, kLocaleAndJson, "kavelcalc-cli test loan.ca mortgage.ca",
     "an example failed or an error was reported", &cli::TestCommand},
    {"publish", "FILE.ca [--output PAGE.html] [--style FILE.css] [--live] [--embed]\n[--no-batch]",
     "write the calculator as one web page that\ncomputes it offline (default FILE.html), or\nwith --embed the snippet that embeds it\n(FILE-embed.html)",
     kPublishOptions, kLocaleAndJson,
     "kavelcalc-cli --locale de_DE publish loan.ca --output loan.html", "an error was reported",
     &cli::PublishCommand},
    {"help", "[COMMAND]", "the usage, or one command's synopsis, options\nand example", {}, {},
     "kavelcalc-cli help run", "", &HelpCommand},
};

constexpr std::string_view kUsageHead =
    "Usage: kavelcalc-cli [--locale NAME] [--json] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n";


// The raw string starts with a line break, which makes the blank line between the last command and
// "Options:".
constexpr std::string_view kUsageTail = R"(
Options:
  --locale NAME   regional settings by ICU id (en_US, de_DE, ...); default from the environment
  --json          JSON output, one object per line
  --help          this text; after a command, that command's help
  --version       the program's version

Exit status: 0 success, 1 an error was reported, 2 usage error.
)";

// Lines of `text` split at "\n", the first after `first`, the others indented to `column`.
std::string Continued(std::string first, std::string_view text, std::size_t column) {
  const std::string indent(column, ' ');
  // Only the view moves forward, so the caller's text stays as it is. With first "ab ", text
  // "x\ny" and column 3, the loop appends "x", a line break and three spaces, leaves "y" for the
  // return, and the result is "ab x\n   y".
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;
       text.remove_prefix(end + 1)) {
    first += std::string(text.substr(0, end)) + '\n' + indent;
  }
  return first + std::string(text);
}

// The text in one line: its "\n" become spaces.
std::string OneLine(std::string_view text) {
  std::string line(text);
  std::ranges::replace(line, '\n', ' ');
  return line;
}

// A command's lines: its synopsis, continuation lines under its first argument, and its
// summary in a column of its own (continued in that column after "\n"), on a line of its own
// when the synopsis reaches that column.
std::string UsageLines(const Command& command) {
  // Counted from 0: the summary has 51 characters before it on its line.
  constexpr std::size_t kSummaryColumn = 51;
  constexpr std::size_t kLeastGap = 2;  // between a synopsis and a summary on its line
  const std::string indent = "  ";
  std::string head = indent + std::string(command.name);
  if (!command.synopsis.empty()) head += ' ';
  // The head's own length is the column, so for "  table " the continuation line starts after 8
  // spaces, right under FILE.ca.
  std::string lines = Continued(head, command.synopsis, head.size());
  // Length of the last line only, since the summary would follow that one. Without a line break
  // rfind gives npos, and npos + 1 wraps to 0, so the whole string is counted.
  const std::size_t lineLength = lines.size() - (lines.rfind('\n') + 1);
  // A line of up to 49 characters keeps its summary beside it. Eval's has 48, so 3 spaces follow;
  // run's has 64, so its summary goes to the next line. The test also keeps the unsigned
  // subtraction in the else branch from wrapping.
  if (lineLength + kLeastGap > kSummaryColumn) lines += '\n' + std::string(kSummaryColumn, ' ');
  else lines += std::string(kSummaryColumn - lineLength, ' ');
  return Continued(lines, command.summary, kSummaryColumn) + '\n';
}

const std::string& UsageText() {
  // Built on the first call and kept until the program ends, so the reference and its c_str() stay
  // valid for callers.
  static const std::string usage = [] {
    std::string text(kUsageHead);
    for (const Command& command : kCommands) text += UsageLines(command);
    return text + std::string(kUsageTail);
  }();
  return usage;
}

// "  --set NAME=TEXT   what it does", its text continued in its column.
std::string OptionLines(std::span<const Option> options) {
  std::size_t width = 0;
  for (const Option& option : options) width = std::max(width, option.usage.size());
  // Two spaces of indent and at least three between the longest usage and its text. For the common
  // options the longest is "--locale NAME" with 13 characters, so the texts start at column 18.
  const std::size_t column = 2 + width + 3;
  std::string lines;
  for (const Option& option : options) {
    std::string head = "  " + std::string(option.usage);
    // The head is at most column - 3 long, as `width` is the maximum over the same options; the
    // unsigned difference therefore cannot wrap.
    head += std::string(column - head.size(), ' ');
    lines += Continued(head, option.text, column) + '\n';
  }
  return lines;
}

// One command's help: its synopsis, what it does, its options, an example and what its exit
// status says.
std::string CommandHelp(const Command& command) {
  // The summary's line breaks are placed for the narrow column of the usage text; here it has the
  // full width.
  std::string summary = OneLine(command.summary);
  // The cast is needed because toupper is undefined for a negative char other than EOF.
  summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
  std::string usage = "Usage: kavelcalc-cli " + std::string(command.name);
  if (!command.synopsis.empty()) usage += ' ';
  // Continuation lines again fall under the first argument: "Usage: kavelcalc-cli table " is 27
  // characters long, so they get 27 spaces.
  std::string text = Continued(usage, command.synopsis, usage.size()) + "\n\n" + summary + ".\n";
  if (!command.options.empty()) text += "\nOptions:\n" + OptionLines(command.options);
  if (!command.common.empty()) text += "\nCommon options:\n" + OptionLines(command.common);
  text += "\nExample:\n  " + std::string(command.example) + "\n\nExit status:\n  0  success\n";
  if (!command.failure.empty()) text += "  1  " + std::string(command.failure) + "\n";
  return text + "  2  usage error\n";
}

// Null when no command has the name. The pointer leads into the constant table, so it stays valid
// for the whole run.
const Command* FindCommand(std::string_view name) {
  const auto found = std::ranges::find(kCommands, name, &Command::name);
  return found != std::end(kCommands) ? &*found : nullptr;
}

// Taken from the table, so a new command is offered in the unknown command message without a
// change here; converted to UTF-16 for WithNamesToChoose.
std::vector<std::u16string> CommandNames() {
  std::vector<std::u16string> names;
  for (const Command& command : kCommands) names.push_back(kavel::FromUtf8(command.name));
  return names;
}

int UnknownCommand(const std::string& name) {
  // With "help foo", Dispatch has already set the name to "help"; it goes back to the program's
  // own, since "foo" was looked up among the program's commands.
  cli::SetCommandName(cli::kProgramName);
  return cli::UsageError(
      cli::WithNamesToChoose("unknown command \"" + name + "\"", name, CommandNames()));
}

// The usage text, or the command's help.
int ShowHelp(std::string_view name) {
  // Empty comes from --help without a command and from help without an argument; both get the full
  // usage on standard output with status 0.
  if (name.empty()) {
    std::fputs(UsageText().c_str(), stdout);
    return cli::kExitOk;
  }
  const Command* command = FindCommand(name);
  if (command == nullptr) return UnknownCommand(std::string(name));
  std::fputs(CommandHelp(*command).c_str(), stdout);
  return cli::kExitOk;
}

int HelpCommand(std::span<const std::string> args, bool) {
  // The arguments are counted as ParseCommandLine left them, so "help --json run" still has one.
  if (args.size() > 1) return cli::UsageError("takes one COMMAND");
  return ShowHelp(args.empty() ? std::string_view() : std::string_view(args[0]));
}

// The words of the command line sorted by ParseCommandLine. An empty `command` means that none was
// given.
struct CommandLine {
  std::string command;
  std::vector<std::string> args;
  // Unset only when the option was not given: "--locale=" leaves an empty string here, which does
  // not fall back to the environment's locale.
  std::optional<std::string> locale;
  bool json = false;
  bool help = false;
  bool version = false;
};

// The common options may stand before or after the subcommand; everything else is the
// subcommand's. After "--" every word is an argument.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  bool optionsEnded = false;
  // Starts at 1 to pass over the program's name. When --locale is repeated, the last one counts.
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      // The "--" itself is passed on, so the command also gets the mark that ends the options.
      // "eval -- --json" gives the command "eval" with the arguments "--" and "--json", and `json`
      // stays false.
      line.args.push_back(word);
    } else if (!optionsEnded && word == "--json") {
      line.json = true;
    } else if (!optionsEnded && (word == "--help" || word == "-h")) {
      line.help = true;
    } else if (!optionsEnded && word == "--version") {
      line.version = true;
    } else if (!optionsEnded && word == "--locale") {
      // Takes the next word whatever it looks like: "--locale --json" asks for a locale named
      // "--json". A missing word is the one failure of this function, so the caller knows which
      // message to give.
      if (++i == argc) return std::nullopt;
      line.locale = argv[i];
    } else if (!optionsEnded && word.starts_with("--locale=")) {
      // 9 is the length of "--locale=".
      line.locale = word.substr(9);
    } else if (line.command.empty()) {
      // The first word that is no common option becomes the command, even one starting with "-";
      // Dispatch then reports it as unknown.
      line.command = word;
    } else {
      // The command's own options, such as --set and its value, go through unread and in their
      // order.
      line.args.push_back(word);
    }
  }
  return line;
}

int Dispatch(const CommandLine& line) {
  const Command* command = FindCommand(line.command);
  if (command == nullptr) return UnknownCommand(line.command);
  // Set before the command runs, so that main's handlers name the command when an exception
  // escapes from it.
  cli::SetCommandName(command->name);
  // The span views line.args, which RunCommandLine holds until the command returns.
  return command->run(line.args, line.json);
}

// The commands report their errors themselves; what still escapes (memory exhausted, a library's
// exception) ends the program with a message and status 1, never an abort.
int RunCommandLine(int argc, char** argv) {
  const auto line = ParseCommandLine(argc, argv);
  if (!line) return cli::UsageError("--locale needs a locale name");
  // Help and version are answered before any locale is loaded, so they print no locale warning.
  // Help comes first and wins when both are given; "run --help" shows run's help and ignores its
  // other arguments.
  if (line->help) return ShowHelp(line->command);
  if (line->version) {
    std::fputs("kavelcalc-cli " KAVEL_VERSION "\n", stdout);
    return cli::kExitOk;
  }
  if (line->command.empty()) {
    // Goes to standard error with the usage status, unlike --help, because no command was given to
    // run.
    std::fputs(UsageText().c_str(), stderr);
    return cli::kExitUsage;
  }
  const std::string localeName = line->locale.value_or(kavel::EnvironmentLocaleName());
  // Only a warning, on standard error so that redirected results stay unmixed; the command still
  // runs.
  if (const auto unusable = kavel::LoadLocaleInfoFor(localeName)) {
    std::cerr << cli::kProgramName << ": unknown locale \"" << *unusable << "\", using en_US\n";
  }
  // Comes before Dispatch, so the evaluators are installed whichever command runs.
  kavel::InstallFunctionEvaluators();
  return Dispatch(*line);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Both handlers below fall through to the final return, so an exception they catch ends with
    // kExitError. The bad_alloc handler must stand first: the class derives from std::exception,
    // whose handler would otherwise take it.
    return RunCommandLine(argc, argv);
  } catch (const std::bad_alloc&) {
    // The command's memory is freed by now, so the message has room to be made.
    std::cerr << cli::CommandName() << ": "
              << kavel::ToUtf8(kavel::MessageText(static_cast<int>(kavel::Message::OutOfMemory)))
              << '\n';
  } catch (const std::exception& error) {
    std::cerr << cli::CommandName() << ": " << error.what() << '\n';
  }
  return cli::kExitError;
}
