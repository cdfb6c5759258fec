// solve and sweep: goal seek and sweep tables on trials, so the calculator file never changes.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/value_json.h"
#include "document/csv.h"
#include "document/field.h"
#include "document/goal_seek.h"
#include "document/input_field.h"
#include "document/sweep.h"
#include "document/trial.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/unicode_text.h"
#include "formula/value_text.h"

namespace kavel::cli {
namespace {

using OutputJson = nlohmann::ordered_json;

// Answers what-if questions from the command line: solve looks for the input value that brings a
// goal field to a target, and sweep tabulates results over one or two input ranges. Both parse
// into an argument struct, load through LoadForTrials and resolve names against the form, since
// names and numbers can be judged only once the calculator is there. The search and the walk are
// done by SeekGoal and SweepWalk. Rejected inputs from either come back as a TrialFailure, which
// is put into the error slot to be reported. Sweep output collects in CsvOut and must be flushed
// at the end.
constexpr std::size_t kOutputFlushBytes = std::size_t{64} << 10;
// A data table's header and each of its rows are held whole, one cell per step across.
constexpr long kMostStepsAcross = 1'000'000;

// The calculator of FILE.ca, recalculated; none (reported) when it cannot be read or has a
// circular reference.
std::unique_ptr<Calculator> LoadForTrials(const std::string& file, bool json) {
  std::unique_ptr<Calculator> calculator =
      CommandCalculator(FromUtf8(file), Contents::FromFile);
  // Checked before the recalculation so that a load error is reported with the file as its
  // subject; an error found after it is reported without one.
  if (ErrorPending()) {
    ReportPendingError(json, {Subject::Kind::File, file});
    return nullptr;
  }
  Recalculate(*calculator);
  if (!ErrorPending()) return calculator;
  ReportPendingError(json);
  return nullptr;
}

// The what-if input of that name, or none with the problem reported.
InputField* NamedInput(Form& form, const std::string& name, bool json) {
  // The lookup that succeeds is tried first; only after it fails is the plain field search used,
  // to tell an unknown name from a field of the wrong kind.
  if (InputField* input = WhatIfInputNamed(form, FromUtf8(name))) return input;
  const Field* field = FieldNamed(form, FromUtf8(name));
  if (field == nullptr) {
    ReportProblem(json, "no field named \"" + name + "\"");
  } else if (As<InputField>(*field) != nullptr) {
    ReportProblem(json, name + " is an input field of formulas, not numbers");
  } else {
    ReportProblem(json, name + " is not an input field");
  }
  return nullptr;
}

// A failed input check or a circular reference, reported as a commit's error is.
int ReportTrialFailure(const TrialFailure& failure, bool json) {
  // The slot is emptied first so that it holds just this failure when the report reads it.
  ClearError();
  SetErrorAt(failure.message, failure.position);
  // A failure without a field, such as a circular reference, belongs to the calculator as a whole
  // and is reported without a subject.
  if (failure.field == nullptr) {
    ReportPendingError(json);
  } else {
    ReportPendingError(json, {Subject::Kind::Field, Label(*failure.field)});
  }
  return kExitError;
}

std::string NameOf(const Field& field) { return ToUtf8(FieldName(field)); }

// --- solve ---------------------------------------------------------------------------------------

struct SolveArguments {
  std::string file;
  std::string goal;
  std::string target;  // read as the goal shows numbers once the calculator is loaded
  std::string by;
  std::optional<std::string> low;
  std::optional<std::string> high;
};

// LOW and HIGH are separated by the locale's list separator, so that a decimal comma stays
// part of its number.
std::optional<std::string> ParseSolveArguments(std::span<const std::string> args,
                                               SolveArguments& out) {
  const OptionSet options{.textOptions = {"--goal", "--by", "--between"}, .takesSettings = false};
  Arguments arguments;
  if (auto problem = ParseArguments(args, options, arguments)) return problem;
  if (arguments.words.size() != 1) return "solve needs one FILE.ca";
  out.file = arguments.words[0];
  const auto goal = arguments.texts.find("--goal");
  const auto by = arguments.texts.find("--by");
  if (goal == arguments.texts.end() || by == arguments.texts.end()) {
    return "solve needs --goal NAME=VALUE and --by INPUT";
  }
  // The first "=" splits the text, so Total=100 gives the goal Total and the target 100, and any
  // later "=" stays in the target. An index of 0 would mean an empty name and is refused.
  const std::size_t equals = goal->second.find('=');
  if (equals == std::string::npos || equals == 0) return "--goal needs NAME=VALUE";
  out.goal = goal->second.substr(0, equals);
  out.target = goal->second.substr(equals + 1);
  out.by = by->second;
  const auto between = arguments.texts.find("--between");
  if (between == arguments.texts.end()) return std::nullopt;
  // The separator is converted to UTF-8 before the search, and its byte length is used for the cut
  // below, since it need not be a single byte. With ";" as separator, 1,5;2,5 splits into 1,5 and
  // 2,5.
  const std::string separator = ToUtf8(std::u16string(1, TheLocaleInfo().listSeparator));
  const std::size_t split = between->second.find(separator);
  if (split == std::string::npos) return "--between needs LOW" + separator + "HIGH";
  out.low = between->second.substr(0, split);
  out.high = between->second.substr(split + separator.size());
  return std::nullopt;
}

int ReportSolveFailure(const SolveArguments& arguments, const GoalSeek& seek,
                       const GoalSeekResult& result, bool json) {
  // A rejected input has its own message and position, so it is reported like a failed commit; the
  // other outcomes get a sentence built from the goal, target and input names.
  if (result.outcome == GoalSeekOutcome::InputRejected) {
    return ReportTrialFailure(result.failure, json);
  }
  return ReportProblem(json, ToUtf8(GoalSeekProblem(result, FromUtf8(arguments.goal),
                                                    seek.target, FromUtf8(arguments.by))));
}

int Solve(const SolveArguments& arguments, bool json) {
  const std::unique_ptr<Calculator> calculator = LoadForTrials(arguments.file, json);
  if (calculator == nullptr) return kExitError;
  Form& form = *calculator->form;
  const Field* goal = FieldNamed(form, FromUtf8(arguments.goal));
  if (goal == nullptr) return ReportProblem(json, "no field named \"" + arguments.goal + "\"");
  // Can be read only now, because how the number is understood depends on the goal field. Text
  // that is not a number is still treated as a usage error.
  const std::optional<double> target = NumberAsShown(*goal, FromUtf8(arguments.target));
  if (!target) return UsageError("--goal needs a number after \"=\"");
  InputField* by = NamedInput(form, arguments.by, json);
  if (by == nullptr) return kExitError;
  GoalSeek seek;
  seek.goal = goal;
  seek.target = *target;
  seek.by = by;
  // When --between was not given, the bounds keep whatever GoalSeek starts with.
  if (arguments.low) seek.low = FromUtf8(*arguments.low);
  if (arguments.high) seek.high = FromUtf8(*arguments.high);
  const GoalSeekResult result = SeekGoal(*calculator, seek);
  if (result.outcome != GoalSeekOutcome::Found) {
    return ReportSolveFailure(arguments, seek, result, json);
  }
  // The search works on plain doubles, so the result for a date-time input is wrapped in a
  // date-time cell again before it is shown as text.
  const ValueCell value =
      by->kind == KindDateTime ? DateTimeCell(result.input) : NumberCell(result.input);
  const std::string shown = ToUtf8(FieldValueText(*by, value));
  if (!json) {
    std::cout << shown << '\n';
    return kExitOk;
  }
  OutputJson report = {{"input", NameOf(*by)}};
  report["value"] = ValueJson(value);
  // Replaces the general display text with the one in the input field's own format. The key
  // already exists, so it keeps its place in the ordered object.
  report["value"]["display"] = shown;
  report["goal"] = NameOf(*goal);
  report["goalValue"] = ToUtf8(result.goalText);
  report["evaluations"] = result.evaluations;
  std::cout << Dump(report) << '\n';
  return kExitOk;
}

// --- sweep ---------------------------------------------------------------------------------------

struct Vary {
  std::string name;
  std::string from;
  std::string to;
  long steps = 0;
};

struct SweepArguments {
  std::string file;
  std::vector<Vary> varies;
  std::optional<std::string> fields;
  ValueDisplay display = ValueDisplay::Formatted;
};

// NAME=FROM:TO:STEPS; STEPS is what follows the last colon, FROM and TO are split at the one
// colon before it.
std::optional<Vary> ParseVary(const std::string& text) {
  // For rate=0:1:11 the "=" is at 4 and the last ":" at 8, which leaves the range 0:1 and the
  // steps 11. A last colon before the "=" can only be part of the name, so the text is refused.
  const std::size_t equals = text.find('=');
  const std::size_t last = text.rfind(':');
  if (equals == std::string::npos || equals == 0 || last == std::string::npos || last < equals) {
    return std::nullopt;
  }
  const std::string range = text.substr(equals + 1, last - equals - 1);
  const std::size_t middle = range.find(':');
  // Exactly one colon must remain in the range; with a second one, FROM and TO could not be told
  // apart.
  if (middle == std::string::npos || range.find(':', middle + 1) != std::string::npos) {
    return std::nullopt;
  }
  const std::string steps = text.substr(last + 1);
  // Nine digits reach at most 999999999, which fits a 32-bit long, so stol below cannot overflow.
  // The digit check also rules out signs and spaces, which stol would accept.
  constexpr std::size_t kMaxDigits = 9;
  if (steps.empty() || steps.size() > kMaxDigits ||
      steps.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  Vary vary{text.substr(0, equals), range.substr(0, middle), range.substr(middle + 1),
            std::stol(steps)};
  if (vary.steps < 1) return std::nullopt;
  return vary;
}

// The --vary options are taken out first, as they may be given twice.
std::optional<std::string> ParseSweepArguments(std::span<const std::string> args,
                                               SweepArguments& out) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // From "--" on, the arguments are passed along untouched, the marker included, so a --vary
    // after it is not taken as an option here.
    if (args[i] == "--") {
      rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    // A --vary at the very end has no value to read, so it goes to ParseArguments with the rest
    // instead of running past the end.
    if (args[i] != "--vary" || i + 1 == args.size()) {
      rest.push_back(args[i]);
      continue;
    }
    const auto vary = ParseVary(args[++i]);
    if (!vary) return "--vary needs NAME=FROM:TO:STEPS with STEPS a count of at least 1";
    out.varies.push_back(*vary);
  }
  const OptionSet options{
      .textOptions = {"--fields"}, .flagOptions = {"--raw"}, .takesSettings = false};
  Arguments arguments;
  if (auto problem = ParseArguments(rest, options, arguments)) return problem;
  if (arguments.flags.contains("--raw")) out.display = ValueDisplay::Raw;
  if (arguments.words.size() != 1) return "sweep needs one FILE.ca";
  if (out.varies.empty() || out.varies.size() > 2) return "sweep needs one or two --vary";
  // Only the second --vary runs across, so the first one, or a lone one, may have more steps than
  // this limit.
  if (out.varies.size() == 2 && out.varies[1].steps > kMostStepsAcross) {
    return "a sweep of two inputs has at most " + std::to_string(kMostStepsAcross) +
           " steps across: the second --vary has " + std::to_string(out.varies[1].steps);
  }
  out.file = arguments.words[0];
  const auto fields = arguments.texts.find("--fields");
  if (fields != arguments.texts.end()) out.fields = fields->second;
  return std::nullopt;
}

// The chosen fields, or the what-if results; none with the problems reported.
std::optional<std::vector<const Field*>> Outputs(Form& form,
                                                 const std::optional<std::string>& chosen) {
  std::vector<const Field*> outputs;
  if (!chosen) return WhatIfResults(form);
  bool found = true;
  for (std::size_t start = 0;;) {
    const std::size_t comma = chosen->find(',', start);
    // For A,B the first pass takes one character from 0; the second starts at 2 with no comma
    // found, and substr cuts the huge length down to the end of the text, giving B.
    const std::string name = chosen->substr(start, comma - start);
    const Field* field = FieldNamed(form, FromUtf8(name));
    if (field == nullptr) {
      found = false;
      ReportProblem(false, "no field named \"" + name + "\"");
    }
    // May add a null pointer, which no caller sees: found is then false and the whole list is
    // dropped. Going on lets every unknown name be reported.
    outputs.push_back(field);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (!found) return std::nullopt;
  return outputs;
}

// Writes the CSV to standard output in large pieces.
class CsvOut {
 public:
  // Twice the flush size leaves room for the row that crosses the limit, so the buffer seldom has
  // to grow.
  CsvOut() { text_.reserve(2 * kOutputFlushBytes); }
  void Field(std::string_view field, bool first) {
    if (!first) text_ += ',';
    AppendCsvField(text_, field);
  }
  // The row's cells, ended with a line break unless the row was left unfinished.
  void Row(const SweepRow& row) {
    for (std::size_t i = 0; i < row.texts.size(); ++i) Field(ToUtf8(row.texts[i]), i == 0);
    if (row.finished) EndRow();
  }
  void EndRow() {
    text_ += '\n';
    // The result can be ignored here because a failed stream stays failed, and the last Flush in
    // RunSweep still sees it.
    if (text_.size() >= kOutputFlushBytes) Flush();
  }
  // False when standard output could not take everything.
  bool Flush() {
    std::cout.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
    std::cout.flush();
    return static_cast<bool>(std::cout);
  }

 private:
  std::string text_;
};

int RunSweep(const SweepArguments& arguments) {
  const std::unique_ptr<Calculator> calculator = LoadForTrials(arguments.file, false);
  if (calculator == nullptr) return kExitError;
  Form& form = *calculator->form;
  std::vector<InputField*> inputs;
  for (const Vary& vary : arguments.varies) {
    InputField* input = NamedInput(form, vary.name, false);
    if (input == nullptr) return kExitError;
    inputs.push_back(input);
  }
  // Compares the resolved fields rather than the typed names, so two names that lead to one field
  // are caught as well.
  if (inputs.size() == 2 && inputs[0] == inputs[1]) {
    return ReportProblem(false, "the two --vary name the same field");
  }
  const auto outputs = Outputs(form, arguments.fields);
  if (!outputs) return kExitError;
  // Each cell of a two-way table holds a single value. Without --fields this still passes when the
  // calculator has exactly one what-if result.
  if (inputs.size() == 2 && outputs->size() != 1) {
    return ReportProblem(false, "a sweep of two inputs needs --fields with one field");
  }
  SweepWalk walk(*calculator, inputs, arguments.display);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Vary& vary = arguments.varies[i];
    // All ranges are set before anything is written, so a bad bound ends the command with no
    // partial table.
    if (!walk.SetRange(i, FromUtf8(vary.from), FromUtf8(vary.to), vary.steps)) {
      return ReportTrialFailure(walk.Failure(), false);
    }
  }
  CsvOut out;
  const auto write = [&out](const SweepRow& row) { out.Row(row); };
  bool completed = false;
  if (inputs.size() == 1) {
    // The header goes into the same buffer as the rows and must be put there before the walk
    // starts calling write. TwoWay is handed its corner name instead.
    out.Field(NameOf(*inputs[0]), true);
    for (const Field* field : *outputs) out.Field(NameOf(*field), false);
    out.EndRow();
    completed = walk.OneWay(*outputs, write);
  } else {
    // The corner names the field in the cells, as a spreadsheet's data table has its formula
    // there.
    const Field& cell = *outputs->front();
    completed = walk.TwoWay(cell, FieldName(cell), write);
  }
  // Flushed before the walk's outcome is looked at, so rows finished before a failure still reach
  // the output. If both went wrong, only the write problem is reported.
  if (!out.Flush()) return ReportProblem(false, "cannot write the output");
  if (!completed) return ReportTrialFailure(walk.Failure(), false);
  return kExitOk;
}

}  // namespace

int SolveCommand(std::span<const std::string> args, bool json) {
  SolveArguments arguments;
  if (const auto problem = ParseSolveArguments(args, arguments)) return UsageError(*problem);
  return Solve(arguments, json);
}

int SweepCommand(std::span<const std::string> args, bool json) {
  // Refused before parsing, so --json gets this message even when other arguments are wrong too;
  // the sweep code below can then report in plain text throughout.
  if (json) return UsageError("sweep writes CSV; --json does not apply to it");
  SweepArguments arguments;
  if (const auto problem = ParseSweepArguments(args, arguments)) return UsageError(*problem);
  return RunSweep(arguments);
}

}  // namespace kavel::cli
