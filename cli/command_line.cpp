/*
 * Holds what the commands share: splitting arguments, opening a calculator, applying settings to
 * its fields, and reporting failures. ParseArguments sorts the words into an Arguments by the
 * rules of an OptionSet, and EditSettings applies settings of the kind it collects to a form.
 * Failures take two routes: a plain problem text, returned to the caller and printable with
 * ReportProblem, or an error pending in the engine's slot, which ReportPendingError takes out and
 * prints. Reports go to standard output as JSON or to standard error as text. The text form begins
 * with the command name, process-wide state that is the program's name until SetCommandName
 * changes it.
 */
#include "cli/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "cli/value_json.h"
#include "document/calculator_commands.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "document/file_stream.h"
#include "document/input_field.h"
#include "document/table_field.h"
#include "document/table_text.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"
#include "formula/hints.h"

namespace kavel::cli {

namespace {

// Digits only: a sign, spaces or a fraction make it no count.
std::optional<long> ParseCount(const std::string& word) {
  // Nine digits stay below 2147483647, so std::stol can't go out of range even where long has 32
  // bits. Leading zeros count as digits: 007 gives 7.
  constexpr std::size_t kMaxDigits = 9;
  if (word.empty() || word.size() > kMaxDigits ||
      word.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stol(word);
}

std::optional<Setting> ParseSetting(const std::string& word) {
  const auto equals = word.find('=');
  // The first equals sign splits the word, so "f=a=b" sets f to "a=b". "x=" is valid and gives an
  // empty text; "=5" has no name and is refused.
  if (equals == std::string::npos || equals == 0) return std::nullopt;
  return Setting{word.substr(0, equals), word.substr(equals + 1)};
}

std::string& TheCommandName() {
  // Built on the first call, so it is ready whenever it is first asked for.
  static std::string name(kProgramName);
  return name;
}

// Every option the set takes, for a did-you-mean on one it does not.
std::vector<std::u16string> OptionNames(const OptionSet& options) {
  // ParseArguments also uses this list to tell an option that lacks its value from an unknown one,
  // so an option it accepts has to be listed here too.
  std::vector<std::u16string> names;
  if (options.takesSettings) names.emplace_back(u"--set");
  if (options.countOption != nullptr) names.push_back(FromUtf8(options.countOption));
  if (options.takesSave) names.emplace_back(u"--save");
  for (const std::string_view option : options.textOptions) names.push_back(FromUtf8(option));
  for (const std::string_view option : options.flagOptions) names.push_back(FromUtf8(option));
  return names;
}

// The options closest to the word, compared without the "--" every option starts with.
std::string OptionHint(const std::string& word, const std::vector<std::u16string>& options) {
  constexpr std::size_t kDashes = 2;
  std::vector<std::u16string> bare;
  // Relies on names of at least two characters: substr throws when it starts past the end.
  for (const std::u16string& option : options) bare.push_back(option.substr(kDashes));
  std::vector<std::u16string> closest =
      ClosestNames(FromUtf8(word).substr(std::min(word.size(), kDashes)), bare);
  for (std::u16string& option : closest) option.insert(0, u"--");
  return ToUtf8(DidYouMeanText(closest));
}

// What was typed, as a message quotes it: a long text by its start.
std::string Quoted(std::u16string_view typed) {
  constexpr std::size_t kQuoted = 60;
  if (typed.size() <= kQuoted) return "\"" + ToUtf8(typed) + "\"";
  std::size_t cut = kQuoted;
  // With a pair in units 60 and 61, a cut at 60 would keep its first half alone, so the cut moves
  // back to 59.
  if (typed[cut - 1] >= 0xD800 && typed[cut - 1] < 0xDC00) --cut;  // not between a surrogate pair
  return "\"" + ToUtf8(typed.substr(0, cut)) + "…\"";
}

std::string Sentence(std::string text, const std::string& hint) {
  return hint.empty() ? text : text + ". " + hint;
}

}  // namespace

std::optional<std::string> ParseArguments(std::span<const std::string> args, OptionSet options,
                                          Arguments& out) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Any following word counts as a value, even one that starts with dashes. An option without
    // one fails its own branch and falls through to the "needs a value" answer further down.
    const bool hasValue = i + 1 < args.size();
    // Words with a single dash, such as -5, are positional. After a "--" so is everything else, a
    // second "--" included.
    if (optionsEnded || !word.starts_with("--")) {
      out.words.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (options.takesSettings && word == "--set" && hasValue) {
      // Steps over the value so that the loop doesn't read it again. The reference word still
      // names the option, which the messages below depend on.
      const auto setting = ParseSetting(args[++i]);
      if (!setting) return "--set needs NAME=TEXT";
      out.settings.push_back(*setting);
    } else if (options.countOption != nullptr && word == options.countOption && hasValue) {
      const auto count = ParseCount(args[++i]);
      if (!count) return word + " needs a count";
      out.count = *count;
    } else if (std::ranges::find(options.textOptions, word) != options.textOptions.end() &&
               hasValue) {
      // A repeated text option keeps its last value, whereas repeated settings add up in their
      // order.
      out.texts[word] = args[++i];
    } else if (std::ranges::find(options.flagOptions, word) != options.flagOptions.end()) {
      out.flags.insert(word);
    } else if (options.takesSave && word == "--save") {
      out.save = true;
    } else if (const std::vector<std::u16string> known = OptionNames(options);
               std::ranges::find(known, FromUtf8(word)) != known.end()) {
      // Flags and --save were accepted above, so a known option that gets here takes a value and
      // stood last.
      return word + " needs a value";
    } else {
      return Sentence("unknown option " + word, OptionHint(word, known));
    }
  }
  return std::nullopt;
}

std::vector<std::string> Positionals(std::span<const std::string> args) {
  std::vector<std::string> words;
  for (const std::string& word : args) {
    // Unlike ParseArguments, this drops each "--" wherever it stands and keeps words like --x as
    // they are.
    if (word != "--") words.push_back(word);
  }
  return words;
}

void SetCommandName(std::string_view name) {
  TheCommandName() = name;
}

const std::string& CommandName() {
  return TheCommandName();
}

int UsageError(const std::string& message) {
  const std::string program(kProgramName);
  // As long as no command name is set, the two names are equal and the hint leaves out the command
  // part.
  const std::string help =
      CommandName() == program ? program + " --help" : program + " " + CommandName() + " --help";
  std::cerr << CommandName() << ": " << message << "\nTry '" << help << "' for more information.\n";
  return kExitUsage;
}

void ReportPendingError(bool json, const Subject& subject) {
  // Copied before the slot is cleared, since the report is built from the copy. Clearing means
  // that the same error isn't reported twice.
  const ErrorSlot slot = TheErrorSlot();
  ClearError();
  using Kind = Subject::Kind;
  if (json) {
    nlohmann::ordered_json report = ErrorJson(slot);
    if (subject.kind == Kind::Field) report["error"]["field"] = subject.name;
    if (subject.kind == Kind::Variable) report["error"]["variable"] = subject.name;
    if (subject.kind == Kind::File) report["error"]["file"] = subject.name;
    if (!subject.hint.empty()) report["error"]["hint"] = subject.hint;
    std::cout << Dump(report) << '\n';
    return;
  }
  std::cerr << CommandName() << ": ";
  // A rule's words name their field already.
  const bool namesItsField = static_cast<Message>(slot.code) == Message::InputRuleBroken;
  // The text form uses the subject's title, while the JSON form above uses its name; FieldSubject
  // fills the two differently.
  if (subject.kind == Kind::Field && !namesItsField) std::cerr << subject.title << ": ";
  if (subject.kind == Kind::Variable) std::cerr << "variable " << subject.name << ": ";
  std::cerr << ToUtf8(ErrorMessage(slot));
  if (subject.kind == Kind::File) std::cerr << ": " << subject.name;
  // Position 0 means that no place is known. For a formula subject with position 7, the line ends
  // in "at position 7 in" and the subject's name.
  if (slot.position > 0) std::cerr << " at position " << slot.position;
  if (subject.kind == Kind::Formula) std::cerr << " in " << subject.name;
  if (!subject.quote.empty()) std::cerr << " (" << subject.quote << ')';
  if (!subject.hint.empty()) std::cerr << ". " << subject.hint;
  std::cerr << '\n';
}

int ReportProblem(bool json, const std::string& message) {
  // The double braces make the inner value an object; with one pair fewer, nlohmann would build an
  // array of two texts.
  if (json)
    std::cout << Dump(nlohmann::ordered_json{{"error", {{"message", message}}}}) << '\n';
  else
    std::cerr << CommandName() << ": " << message << '\n';
  return kExitError;
}

std::unique_ptr<Calculator> CommandCalculator(std::u16string_view path, Contents contents) {
  // An error left from earlier is dropped first, so one pending on return comes from this opening.
  ClearError();
  std::unique_ptr<Calculator> open;
  if (contents == Contents::FromFile)
    OpenCalculator(open, path);
  else
    ReplaceCalculator(open, path);
  return open;
}

namespace {

// A table field takes a CSV file, NAME=@FILE.csv: its header names the columns, each later line
// is a row. Returns what keeps the file from becoming the table, which then stays as it was.
std::optional<std::string> ReadTableFile(TableField& table, const std::string& name,
                                         const std::string& text) {
  if (!text.starts_with('@'))
    return name + " is a table field: give it a CSV file, " + name + "=@FILE.csv";
  const std::string path = text.substr(1);
  // The path is built from the argument's own bytes, without going through UTF-16.
  const int fd = OpenRegularFile(PathFromBytes(path));
  if (fd < 0) return "cannot read " + path + ": no such regular file";
  TableRead read = ReadTableCsv(fd);
  // The descriptor belongs to this function and is closed before the result is looked at, so both
  // returns below leave it closed.
  close(fd);
  if (!read.table) return path + ": " + ToUtf8(read.problem);
  table.ReplaceCells(std::move(*read.table));
  return std::nullopt;
}

}  // namespace

std::optional<std::string> EditSettings(Form& form, const std::vector<Setting>& settings) {
  const FieldIndex fields(form);
  // Settings are applied in order and the first problem ends the loop. Edits made by earlier
  // settings stay in the form, so the caller has to decide what becomes of it.
  for (const Setting& setting : settings) {
    const std::string& name = setting.name;  // named references: the lambdas below capture them
    const std::string& text = setting.text;
    Field* field = fields.Find(FromUtf8(name));
    if (field == nullptr) {
      return WithNamesToChoose("no field named \"" + name + "\"", name,
                               FieldNames(form, TakesInput));
    }
    // The lambdas can't return from EditSettings, so they leave their problem here. An input field
    // just takes the typed text and reports nothing at this point.
    std::optional<std::string> problem;
    VisitField(
        *field, [&text](InputField& input) { input.EditText(FromUtf8(text)); },
        [&](ComboField& combo) {
          const int item = combo.FindItem(FromUtf8(text));
          if (item < 0) problem = NoItemProblem(combo, text);
          if (item >= 0) combo.PickItem(item);
        },
        [&](ComputedField&) {
          problem = name + " is a computed field, which --set cannot change";
        },
        [&](TableField& table) { problem = ReadTableFile(table, name, text); });
    if (problem) return problem;
  }
  return std::nullopt;
}

std::string Label(const Field& field) {
  if (!field.title.empty()) return ToUtf8(field.title);
  const Variable* variable = field.BoundVariable();
  // A field without a title shows as its variable's name in brackets, such as "(rate)", or as "()"
  // when it has no variable either.
  return "(" + (variable != nullptr ? ToUtf8(variable->name) : std::string()) + ")";
}

Subject FieldSubject(const Field& field) {
  return {.kind = Subject::Kind::Field, .name = Label(field), .title = ToUtf8(FieldLabel(field))};
}

void ReportCommitError(const std::optional<InputFailure>& failure, bool json) {
  // Without a failing field the error is not about one field, so it is reported with no subject.
  if (!failure) return ReportPendingError(json);
  Subject subject = FieldSubject(*failure->field);
  // Other kinds of field have no typed text to quote. For an input the line may read: the field's
  // title, the error's words, then (typed "12x") and the hint.
  if (const auto* input = As<InputField>(*failure->field)) {
    subject.quote = "typed " + Quoted(input->Input());
    subject.hint = ToUtf8(input->FailureHint());
  }
  ReportPendingError(json, subject);
}

}  // namespace kavel::cli
