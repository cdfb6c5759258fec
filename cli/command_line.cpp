#include "cli/command_line.h"

#include <algorithm>
#include <iostream>

#include "cli/value_json.h"
#include "document/calculator_commands.h"
#include "document/case_run.h"
#include "document/field.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"

namespace kavel::cli {

namespace {

// Digits only: a sign, spaces or a fraction make it no count.
std::optional<long> ParseCount(const std::string& word) {
  constexpr std::size_t kMaxDigits = 9;
  if (word.empty() || word.size() > kMaxDigits ||
      word.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stol(word);
}

std::optional<Setting> ParseSetting(const std::string& word) {
  const auto equals = word.find('=');
  if (equals == std::string::npos || equals == 0) return std::nullopt;
  return Setting{word.substr(0, equals), word.substr(equals + 1)};
}

}  // namespace

std::optional<std::string> ParseArguments(std::span<const std::string> args, OptionSet options,
                                          Arguments& out) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    const bool hasValue = i + 1 < args.size();
    if (optionsEnded || !word.starts_with("--")) {
      out.words.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (options.takesSettings && word == "--set" && hasValue) {
      const auto setting = ParseSetting(args[++i]);
      if (!setting) return "--set needs NAME=TEXT";
      out.settings.push_back(*setting);
    } else if (options.countOption != nullptr && word == options.countOption && hasValue) {
      const auto count = ParseCount(args[++i]);
      if (!count) return word + " needs a count";
      out.count = *count;
    } else if (std::ranges::find(options.textOptions, word) != options.textOptions.end() &&
               hasValue) {
      out.texts[word] = args[++i];
    } else if (std::ranges::find(options.flagOptions, word) != options.flagOptions.end()) {
      out.flags.insert(word);
    } else if (options.takesSave && word == "--save") {
      out.save = true;
    } else {
      return "unknown option " + word;
    }
  }
  return std::nullopt;
}

std::vector<std::string> Positionals(std::span<const std::string> args) {
  std::vector<std::string> words;
  for (const std::string& word : args) {
    if (word != "--") words.push_back(word);
  }
  return words;
}

int UsageError(const std::string& message) {
  std::cerr << "kavelcalc-cli: " << message << '\n';
  return kExitUsage;
}

void ReportPendingError(bool json, const Subject& subject) {
  const ErrorSlot slot = TheErrorSlot();
  ClearError();
  using Kind = Subject::Kind;
  if (json) {
    nlohmann::ordered_json report = ErrorJson(slot);
    if (subject.kind == Kind::Field) report["error"]["field"] = subject.name;
    if (subject.kind == Kind::Variable) report["error"]["variable"] = subject.name;
    if (subject.kind == Kind::File) report["error"]["file"] = subject.name;
    std::cout << Dump(report) << '\n';
    return;
  }
  std::cerr << "kavelcalc-cli: " << ToUtf8(ErrorMessage(slot));
  // A rule's words name their field already.
  const bool namesItsField = static_cast<Message>(slot.code) == Message::InputRuleBroken;
  switch (namesItsField ? Kind::Nothing : subject.kind) {
    case Kind::File: std::cerr << ": " << subject.name; break;
    case Kind::Field: std::cerr << " in field " << subject.name; break;
    case Kind::Variable: std::cerr << " in variable " << subject.name; break;
    case Kind::Formula:
    case Kind::Nothing: break;
  }
  if (slot.position > 0) std::cerr << " at position " << slot.position;
  if (subject.kind == Kind::Formula) std::cerr << " in " << subject.name;
  std::cerr << '\n';
}

int ReportProblem(bool json, const std::string& message) {
  if (json)
    std::cout << Dump(nlohmann::ordered_json{{"error", {{"message", message}}}}) << '\n';
  else
    std::cerr << "kavelcalc-cli: " << message << '\n';
  return kExitError;
}

std::unique_ptr<Calculator> CommandCalculator(std::u16string_view path, Contents contents) {
  ClearError();
  std::unique_ptr<Calculator> open;
  if (contents == Contents::FromFile)
    OpenCalculator(open, path);
  else
    ReplaceCalculator(open, path);
  return open;
}

std::optional<std::string> EditSettings(Form& form, const std::vector<Setting>& settings) {
  const FieldIndex fields(form);
  for (const Setting& setting : settings) {
    if (const auto problem = EditNamed(fields, FromUtf8(setting.name), FromUtf8(setting.text))) {
      return ToUtf8(*problem);
    }
  }
  return std::nullopt;
}

std::string Label(const Field& field) {
  if (!field.title.empty()) return ToUtf8(field.title);
  const Variable* variable = field.BoundVariable();
  return "(" + (variable != nullptr ? ToUtf8(variable->name) : std::string()) + ")";
}

void ReportCommitError(const std::optional<InputFailure>& failure, bool json) {
  if (!failure) return ReportPendingError(json);
  ReportPendingError(json, {Subject::Kind::Field, Label(*failure->field)});
}

}  // namespace kavel::cli
