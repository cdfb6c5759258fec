// eval, print and functions: formulas compiled and run in a fresh calculator of --set variables.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>

#include "cli/commands.h"
#include "cli/value_json.h"
#include "engine/conversion.h"
#include "engine/engine_reset.h"
#include "engine/error_slot.h"
#include "engine/interpreter.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"
#include "formula/compiler.h"
#include "formula/printer.h"
#include "functions/catalogue.h"

namespace kavel::cli {

namespace {

struct FormulaArguments {
  std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=TEXT, in order
  long repeat = 0;
  std::vector<std::string> texts;
};

std::optional<long> ParseCount(const std::string& word) {
  try {
    std::size_t used = 0;
    const long n = std::stol(word, &used);
    if (used == word.size() && n >= 0) return n;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// Returns an error text for a usage error.
std::optional<std::string> ParseFormulaArguments(std::span<const std::string> args,
                                                 bool allowRepeat, FormulaArguments& out) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (optionsEnded || !word.starts_with("--")) {
      out.texts.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "--set" && i + 1 < args.size()) {
      const std::string& setting = args[++i];
      const auto equals = setting.find('=');
      if (equals == std::string::npos || equals == 0) return "--set needs NAME=TEXT";
      out.settings.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
    } else if (word == "--repeat" && allowRepeat && i + 1 < args.size()) {
      const auto n = ParseCount(args[++i]);
      if (!n) return "--repeat needs a count";
      out.repeat = *n;
    } else {
      return "unknown option " + word;
    }
  }
  if (out.texts.empty()) return "no formula given";
  return std::nullopt;
}

void ReportError(const std::string& text, bool json) {
  const auto& slot = TheErrorSlot();
  if (json) {
    std::cout << ErrorJson(slot.code, slot.position).dump() << '\n';
  } else {
    std::cerr << "kavelcalc-cli: " << ToUtf8(MessageText(slot.code)) << " at position "
              << slot.position << " in " << text << '\n';
  }
  ClearError();
}

// Appends each --set variable holding its text read as typed input; a formula is run once.
bool DefineVariables(const FormulaArguments& arguments, bool json) {
  for (const auto& [name, text] : arguments.settings) {
    ParsedValue parsed = ParseValue(FromUtf8(text), ParseMode::Input);
    if (!parsed.ok) {
      ReportError(text, json);
      return false;
    }
    CurrentVariables().entries.push_back({FromUtf8(name), parsed.cell});
  }
  for (Variable& variable : CurrentVariables().entries) EnsureEvaluated(variable);
  return true;
}

std::optional<ValueCell> Compile(const std::string& text, bool json) {
  ValueCell formula;
  if (CompileFormula(formula, {}, FromUtf8(text))) return formula;
  ReportError(text, json);
  return std::nullopt;
}

void PrintValue(const ValueCell& value, bool json) {
  if (json) std::cout << ValueJson(value).dump() << '\n';
  else std::cout << ToUtf8(ValueToText(value)) << '\n';
}

void TimeRuns(FormulaRecord& record, long runs, const std::string& text) {
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < runs; ++i) RunFormula(record);
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  std::cerr << text << ": " << spent.count() / static_cast<double>(runs) << " ns per run ("
            << runs << " runs)\n";
}

template <class PerFormula>
int ForEachFormula(std::span<const std::string> args, bool json, bool allowRepeat,
                   PerFormula perFormula) {
  FormulaArguments arguments;
  if (const auto problem = ParseFormulaArguments(args, allowRepeat, arguments))
    return UsageError(*problem);
  ResetEngine();
  if (!DefineVariables(arguments, json)) return kExitError;
  int status = kExitOk;
  for (const std::string& text : arguments.texts) {
    auto formula = Compile(text, json);
    if (!formula) {
      status = kExitError;
      continue;
    }
    perFormula(*formula->Record(), text, arguments.repeat);
    ReleaseValue(*formula);
  }
  ResetEngine();
  return status;
}

std::string CategoryName(std::uint16_t category) {
  return ToUtf8(StringResource(kCategoryNameBaseId + category));
}

}  // namespace

int UsageError(const std::string& message) {
  std::cerr << "kavelcalc-cli: " << message << '\n';
  return kExitUsage;
}

int EvalCommand(std::span<const std::string> args, bool json) {
  return ForEachFormula(args, json, true, [json](FormulaRecord& record, const std::string& text, long repeat) {
    RunFormula(record);
    PrintValue(record.result, json);
    if (repeat > 0) TimeRuns(record, repeat, text);
  });
}

int PrintCommand(std::span<const std::string> args, bool json) {
  return ForEachFormula(args, json, false, [json](FormulaRecord& record, const std::string&, long) {
    const std::string text = ToUtf8(PrintFormula(record));
    if (json) std::cout << nlohmann::ordered_json{{"formula", text}}.dump() << '\n';
    else std::cout << text << '\n';
  });
}

int FunctionsCommand(std::span<const std::string> args, bool json) {
  if (!args.empty()) return UsageError("functions takes no arguments");
  const auto catalogue = FunctionCatalogue();
  for (std::size_t number = 0; number < catalogue.size(); ++number) {
    const FunctionEntry& row = catalogue[number];
    const std::string arguments = ToUtf8(StringResource(row.argsHelpId));
    const std::string description = ToUtf8(StringResource(row.descriptionId));
    if (json) {
      std::cout << nlohmann::ordered_json{{"number", number}, {"name", ToUtf8(row.name)},
                                  {"minArgs", row.minArgs}, {"maxArgs", row.maxArgs},
                                  {"category", CategoryName(row.category)},
                                  {"arguments", arguments}, {"description", description},
                                  {"evaluated", row.evaluator != nullptr}}
                       .dump()
                << '\n';
    } else {
      std::cout << number << '\t' << ToUtf8(row.name) << '\t' << int{row.minArgs} << '-'
                << int{row.maxArgs} << '\t' << CategoryName(row.category) << '\t' << arguments
                << '\t' << description << '\t' << (row.evaluator ? "evaluated" : "not evaluated")
                << '\n';
    }
  }
  return kExitOk;
}

}  // namespace kavel::cli
