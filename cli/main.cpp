// kavelcalc-cli: evaluate formulas, and run, export and import calculators, run them over a
// table, solve and sweep them, without a display.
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

// A command: its name, its arguments as the usage text shows them (a continuation line after
// "\n"), what it does, and the function that runs it. The table's order is the usage text's.
struct Command {
  std::string_view name;
  std::string_view synopsis;
  std::string_view summary;
  int (*run)(std::span<const std::string> args, bool json);
};

constexpr Command kCommands[] = {
    {"eval", "[--set NAME=TEXT]... [--repeat N] TEXT...",
     "evaluate formulas, one result per line", &cli::EvalCommand},
    {"print", "[--set NAME=TEXT]... TEXT...", "print formulas as compiled", &cli::PrintCommand},
    {"disasm", "[--set NAME=TEXT]... TEXT...", "list the instructions formulas compile to",
     &cli::DisasmCommand},
    {"functions", "", "list the function catalogue", &cli::FunctionsCommand},
    {"run", "FILE.ca [--set NAME=TEXT]... [--recalc N] [--save] [--raw]",
     "recalculate a calculator and show its fields", &cli::RunCommand},
    {"export", "FILE.ca", "write a calculator as JSON",
     [](std::span<const std::string> args, bool) { return cli::ExportCommand(args); }},
    {"import", "FILE.json FILE.ca", "build a calculator from JSON", &cli::ImportCommand},
    {"table",
     "FILE.ca [--input CSV] [--output CSV] [--fields NAME,...] [--strict]\n"
     "[--escape-formulas] [--raw]",
     "run a calculator over every row of a table", &cli::TableCommand},
    {"solve", "FILE.ca --goal NAME=VALUE --by INPUT [--between LOW,HIGH]",
     "the input value that makes a field equal VALUE", &cli::SolveCommand},
    {"sweep",
     "FILE.ca --vary NAME=FROM:TO:STEPS [--vary NAME2=FROM:TO:STEPS]\n"
     "[--fields NAME,...] [--raw]",
     "the fields over a range of inputs, as CSV", &cli::SweepCommand},
    {"publish", "FILE.ca [--output PAGE.html] [--style FILE.css] [--live] [--embed]\n[--no-batch]",
     "write the calculator as one web page that\ncomputes it offline (default FILE.html), or\nwith --embed the snippet that embeds it\n(FILE-embed.html)",
     &cli::PublishCommand},
};

constexpr std::string_view kUsageHead =
    "Usage: kavelcalc-cli [--locale NAME] [--json] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n";

constexpr std::string_view kUsageTail = R"(
Options:
  --locale NAME   regional settings by ICU id (en_US, de_DE, ...); default from the environment
  --json          JSON output, one object per line
  --help          this text
  --version       the program's version

Exit status: 0 success, 1 an error was reported, 2 usage error.
)";

// A command's lines: its synopsis, continuation lines under its first argument, and its
// summary in a column of its own (continued in that column after "\n"), on a line of its own
// when the synopsis reaches that column.
std::string UsageLines(const Command& command) {
  constexpr std::size_t kSummaryColumn = 51;
  constexpr std::size_t kLeastGap = 2;  // between a synopsis and a summary on its line
  const std::string indent = "  ";
  std::string lines = indent + std::string(command.name);
  std::string_view synopsis = command.synopsis;
  if (!synopsis.empty()) lines += ' ';
  const std::string continuation(indent.size() + command.name.size() + 1, ' ');
  for (std::size_t end; (end = synopsis.find('\n')) != std::string_view::npos;
       synopsis.remove_prefix(end + 1)) {
    lines += std::string(synopsis.substr(0, end)) + '\n' + continuation;
  }
  lines += synopsis;
  const std::size_t lineLength = lines.size() - (lines.rfind('\n') + 1);
  const std::string summaryIndent(kSummaryColumn, ' ');
  if (lineLength + kLeastGap > kSummaryColumn) lines += '\n' + summaryIndent;
  else lines += std::string(kSummaryColumn - lineLength, ' ');
  std::string_view summary = command.summary;
  for (std::size_t end; (end = summary.find('\n')) != std::string_view::npos;
       summary.remove_prefix(end + 1)) {
    lines += std::string(summary.substr(0, end)) + '\n' + summaryIndent;
  }
  return lines + std::string(summary) + '\n';
}

const std::string& UsageText() {
  static const std::string usage = [] {
    std::string text(kUsageHead);
    for (const Command& command : kCommands) text += UsageLines(command);
    return text + std::string(kUsageTail);
  }();
  return usage;
}

struct CommandLine {
  std::string command;
  std::vector<std::string> args;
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
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      line.args.push_back(word);
    } else if (!optionsEnded && word == "--json") {
      line.json = true;
    } else if (!optionsEnded && (word == "--help" || word == "-h")) {
      line.help = true;
    } else if (!optionsEnded && word == "--version") {
      line.version = true;
    } else if (!optionsEnded && word == "--locale") {
      if (++i == argc) return std::nullopt;
      line.locale = argv[i];
    } else if (!optionsEnded && word.starts_with("--locale=")) {
      line.locale = word.substr(9);
    } else if (line.command.empty()) {
      line.command = word;
    } else {
      line.args.push_back(word);
    }
  }
  return line;
}

int Dispatch(const CommandLine& line) {
  for (const Command& command : kCommands) {
    if (line.command == command.name) return command.run(line.args, line.json);
  }
  return cli::UsageError("unknown command \"" + line.command + "\" (see --help)");
}

// The commands report their errors themselves; what still escapes (memory exhausted, a library's
// exception) ends the program with a message and status 1, never an abort.
int RunCommandLine(int argc, char** argv) {
  const auto line = ParseCommandLine(argc, argv);
  if (!line) return cli::UsageError("--locale needs a locale name");
  if (line->help) {
    std::fputs(UsageText().c_str(), stdout);
    return cli::kExitOk;
  }
  if (line->version) {
    std::fputs("kavelcalc-cli " KAVEL_VERSION "\n", stdout);
    return cli::kExitOk;
  }
  if (line->command.empty()) {
    std::fputs(UsageText().c_str(), stderr);
    return cli::kExitUsage;
  }
  const std::string localeName = line->locale.value_or(kavel::EnvironmentLocaleName());
  if (const auto unusable = kavel::LoadLocaleInfoFor(localeName)) {
    std::cerr << "kavelcalc-cli: unknown locale \"" << *unusable << "\", using en_US\n";
  }
  kavel::InstallFunctionEvaluators();
  return Dispatch(*line);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return RunCommandLine(argc, argv);
  } catch (const std::bad_alloc&) {
    // The command's memory is freed by now, so the message has room to be made.
    std::cerr << "kavelcalc-cli: "
              << kavel::ToUtf8(kavel::MessageText(static_cast<int>(kavel::Message::OutOfMemory)))
              << '\n';
  } catch (const std::exception& error) {
    std::cerr << "kavelcalc-cli: " << error.what() << '\n';
  }
  return cli::kExitError;
}
