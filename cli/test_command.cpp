// test: a calculator's examples run, each from the calculator as loaded; test --record NAME: what
// the calculator holds added as an example.
#include <iostream>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "document/calculator_file.h"
#include "document/examples.h"
#include "engine/error_slot.h"
#include "engine/unicode_text.h"
#include "formula/printer.h"

namespace kavel::cli {
namespace {

using OutputJson = nlohmann::ordered_json;

// Runs the examples stored in calculator files, or records a new one into a single file.
// TestCommand decides between the two by the presence of --record. In test mode TestFile loads and
// recalculates each file in turn, prints its results through PrintResult and adds to one Tally,
// which outlives the files and settles the final line and the exit status. In record mode
// RecordCommand commits the given settings, stores the outcome under the name and saves the file.
// Load errors travel through the shared error slot, which is checked before the calculator is
// used.
struct Tally {
  std::size_t passed = 0;
  std::size_t failed = 0;
  bool unreadable = false;  // a file that could not be read
};

std::string Quoted(const std::u16string& text) {
  return ToUtf8(TextLiteral(text));
}

void PrintResult(const std::string& file, const Example& example, const ExampleResult& result,
                 bool json) {
  // Each example becomes an object of its own, printed as soon as it is known, rather than an
  // element of one large array. The text form below is skipped by the early return.
  if (json) {
    OutputJson problems = OutputJson::array();
    for (const std::u16string& problem : result.problems) problems.push_back(ToUtf8(problem));
    OutputJson differences = OutputJson::array();
    for (const ExampleDifference& difference : result.differences) {
      differences.push_back({{"field", ToUtf8(difference.field)},
                             {"expected", ToUtf8(difference.expected)},
                             {"shown", ToUtf8(difference.shown)}});
    }
    std::cout << Dump(OutputJson{{"file", file},
                                 {"example", ToUtf8(example.name)},
                                 {"passed", result.Passed()},
                                 {"problems", problems},
                                 {"differences", differences}})
              << '\n';
    return;
  }
  std::cout << file << ": " << ToUtf8(example.name) << ": "
            << (result.Passed() ? "passed" : "failed") << '\n';
  for (const std::u16string& problem : result.problems) std::cout << "  " << ToUtf8(problem) << '\n';
  for (const ExampleDifference& difference : result.differences) {
    std::cout << "  " << ToUtf8(difference.field) << ": expected " << Quoted(difference.expected)
              << ", shown " << Quoted(difference.shown) << '\n';
  }
}

void TestFile(const std::string& file, bool json, Tally& tally) {
  std::unique_ptr<Calculator> open = CommandCalculator(PathFromBytes(file), Contents::FromFile);
  // A failed load shows up in the error slot, so this test must come before anything dereferences
  // the pointer.
  if (ErrorPending()) {
    ReportPendingError(json, {Subject::Kind::File, file});
    // Noted apart from the failed count: a file that cannot be read has no examples to count, yet
    // it must still make the exit status an error. Returning here lets the caller go on with the
    // next file.
    tally.unreadable = true;
    return;
  }
  Recalculate(*open);
  ClearError();  // a circular reference fails every example's commit, which says so
  // The notice is plain text, so it is left out of JSON output, where a line that is not JSON
  // would break a parser.
  if (open->examples.empty() && !json) std::cout << file << ": no examples\n";
  const std::vector<ExampleResult> results = RunExamples(*open);
  for (std::size_t i = 0; i < results.size(); ++i) {
    // Results are matched to examples by position, so the list of examples must not be changed
    // between RunExamples and this loop.
    PrintResult(file, open->examples[i], results[i], json);
    // The conditional yields one of the two counters itself, not a copy, so the increment lands in
    // the tally.
    ++(results[i].Passed() ? tally.passed : tally.failed);
  }
}

// What the calculator holds with the settings committed, as an example of the name: it replaces
// an example of that name, else it is added, and the file is saved with the inputs as loaded.
int RecordCommand(const std::string& file, const std::string& name,
                  const std::vector<Setting>& settings, bool json) {
  std::unique_ptr<Calculator> open = CommandCalculator(PathFromBytes(file), Contents::FromFile);
  if (ErrorPending()) {
    ReportPendingError(json, {Subject::Kind::File, file});
    return kExitError;
  }
  Calculator& calculator = *open;
  Recalculate(calculator);
  RecordedExample made = RecordCommittedExample(
      calculator, FromUtf8(name), [&settings](Form& form) -> std::optional<std::u16string> {
        if (const auto problem = EditSettings(form, settings)) return FromUtf8(*problem);
        return std::nullopt;
      });
  if (!made.example) return ReportProblem(json, ToUtf8(made.problem));
  Example recorded = std::move(*made.example);
  // Both counts are taken before the example is moved into the list, because the moved-from object
  // can no longer be relied on for the report.
  const std::size_t inputs = recorded.inputs.size();
  const std::size_t results = recorded.expect.size();
  Example* same = FindExample(calculator.examples, recorded.name);
  // Remembered as a flag because push_back may reallocate the list, after which a pointer into it
  // would not be usable.
  const bool replaced = same != nullptr;
  // Assigning through the pointer keeps the example's place in the list; a new name goes to the
  // end. This changes only memory until SaveCalculator succeeds, so a failed save is reported
  // before any success line is printed.
  if (replaced) *same = std::move(recorded);
  else calculator.examples.push_back(std::move(recorded));
  if (!SaveCalculator(calculator)) {
    ReportPendingError(json, {Subject::Kind::File, file});
    return kExitError;
  }
  if (json) {
    std::cout << Dump(OutputJson{{"recorded", name}, {"replaced", replaced},
                                 {"inputs", inputs}, {"results", results}})
              << '\n';
  } else {
    std::cout << (replaced ? "replaced " : "recorded ") << Quoted(FromUtf8(name)) << " in " << file
              << ": " << inputs << (inputs == 1 ? " input, " : " inputs, ") << results
              << (results == 1 ? " result\n" : " results\n");
  }
  return kExitOk;
}

}  // namespace

int TestCommand(std::span<const std::string> args, bool json) {
  Arguments arguments;
  const OptionSet options{.textOptions = {"--record"}};
  if (const auto problem = ParseArguments(args, options, arguments)) return UsageError(*problem);
  if (arguments.words.empty()) return UsageError("test needs FILE.ca");
  const auto record = arguments.texts.find("--record");
  // The record branch returns, so the code after it deals only with test runs. Several files may
  // be tested at once, but a recording needs one definite file to save into.
  if (record != arguments.texts.end()) {
    if (arguments.words.size() != 1) return UsageError("test --record needs one FILE.ca");
    if (record->second.empty()) return UsageError("--record needs the example's NAME");
    return RecordCommand(arguments.words[0], record->second, arguments.settings, json);
  }
  // Rejected rather than ignored, since test runs take their inputs from the examples and never
  // look at the settings.
  if (!arguments.settings.empty()) return UsageError("--set goes with --record");
  Tally tally;
  for (const std::string& file : arguments.words) TestFile(file, json, tally);
  if (json) {
    std::cout << Dump(OutputJson{{"passed", tally.passed}, {"failed", tally.failed}}) << '\n';
  } else {
    std::cout << tally.passed << " passed, " << tally.failed << " failed\n";
  }
  // Status is an error if an example failed or a file could not be read; files with no examples
  // leave it at ok.
  return tally.failed > 0 || tally.unreadable ? kExitError : kExitOk;
}

}  // namespace kavel::cli
