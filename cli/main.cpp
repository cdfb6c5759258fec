// kavelcalc-cli: evaluate formulas, and run, export and import calculators, run them over a
// table, solve and sweep them, without a display.
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"

namespace {

constexpr const char* kUsage = R"(Usage: kavelcalc-cli [--locale NAME] [--json] COMMAND [ARGS]

Commands:
  eval [--set NAME=TEXT]... [--repeat N] TEXT...   evaluate formulas, one result per line
  print [--set NAME=TEXT]... TEXT...               print formulas as compiled
  disasm [--set NAME=TEXT]... TEXT...              list the instructions formulas compile to
  functions                                        list the function catalogue
  run FILE.ca [--set NAME=TEXT]... [--recalc N] [--save]
                                                   recalculate a calculator and show its fields
  export FILE.ca                                   write a calculator as JSON
  import FILE.json FILE.ca                         build a calculator from JSON
  table FILE.ca [--input CSV] [--output CSV] [--fields NAME,...] [--strict]
        [--escape-formulas]                        run a calculator over every row of a table
  solve FILE.ca --goal NAME=VALUE --by INPUT [--between LOW,HIGH]
                                                   the input value that makes a field equal VALUE
  sweep FILE.ca --vary NAME=FROM:TO:STEPS [--vary NAME2=FROM:TO:STEPS] [--fields NAME,...]
                                                   the fields over a range of inputs, as CSV
  publish FILE.ca [--output PAGE.html]             write the calculator as one web page that
                                                   computes it offline (default FILE.html)

Options:
  --locale NAME   regional settings by ICU id (en_US, de_DE, ...); default from the environment
  --json          JSON output, one object per line
  --help          this text
  --version       the program's version

Exit status: 0 success, 1 an error was reported, 2 usage error.
)";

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
  namespace cli = kavel::cli;
  if (line.command == "eval") return cli::EvalCommand(line.args, line.json);
  if (line.command == "print") return cli::PrintCommand(line.args, line.json);
  if (line.command == "disasm") return cli::DisasmCommand(line.args, line.json);
  if (line.command == "functions") return cli::FunctionsCommand(line.args, line.json);
  if (line.command == "run") return cli::RunCommand(line.args, line.json);
  if (line.command == "export") return cli::ExportCommand(line.args);
  if (line.command == "import") return cli::ImportCommand(line.args, line.json);
  if (line.command == "table") return cli::TableCommand(line.args, line.json);
  if (line.command == "solve") return cli::SolveCommand(line.args, line.json);
  if (line.command == "sweep") return cli::SweepCommand(line.args, line.json);
  if (line.command == "publish") return cli::PublishCommand(line.args, line.json);
  return cli::UsageError("unknown command \"" + line.command + "\" (see --help)");
}

// The commands report their errors themselves; what still escapes (memory exhausted, a library's
// exception) ends the program with a message and status 1, never an abort.
int RunCommandLine(int argc, char** argv) {
  const auto line = ParseCommandLine(argc, argv);
  if (!line) return kavel::cli::UsageError("--locale needs a locale name");
  if (line->help) {
    std::fputs(kUsage, stdout);
    return kavel::cli::kExitOk;
  }
  if (line->version) {
    std::fputs("kavelcalc-cli " KAVEL_VERSION "\n", stdout);
    return kavel::cli::kExitOk;
  }
  if (line->command.empty()) {
    std::fputs(kUsage, stderr);
    return kavel::cli::kExitUsage;
  }
  const std::string localeName = line->locale.value_or(kavel::EnvironmentLocaleName());
  if (const auto unusable = kavel::LoadLocaleInfoFor(localeName)) {
    std::cerr << "kavelcalc-cli: unknown locale \"" << *unusable << "\", using en_US\n";
  }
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
  return kavel::cli::kExitError;
}
