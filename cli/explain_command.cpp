// explain: why a field of a calculator shows what it shows, after the settings are committed.
#include <iostream>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "document/explanation.h"
#include "document/field.h"
#include "engine/error_slot.h"
#include "engine/unicode_text.h"

namespace kavel::cli {
namespace {

using OutputJson = nlohmann::ordered_json;

void PrintExplanation(const Explanation& explanation, bool json) {
  if (!json) {
    std::cout << ToUtf8(ExplanationText(explanation));
    return;
  }
  OutputJson lines = OutputJson::array();
  for (const ExplanationLine& line : explanation.lines) {
    lines.push_back({{"depth", line.depth}, {"text", ToUtf8(line.text)}});
  }
  std::cout << Dump(OutputJson{{"lines", lines}, {"more", explanation.linesLeft}}) << '\n';
}

}  // namespace

int ExplainCommand(std::span<const std::string> args, bool json) {
  Arguments arguments;
  if (const auto problem = ParseArguments(args, {}, arguments)) return UsageError(*problem);
  if (arguments.words.size() != 2) return UsageError("explain needs FILE.ca and a field's NAME");
  const std::string& file = arguments.words[0];
  const std::string& name = arguments.words[1];
  std::unique_ptr<Calculator> open = CommandCalculator(PathFromBytes(file), Contents::FromFile);
  if (ErrorPending()) {
    ReportPendingError(json, {Subject::Kind::File, file});
    return kExitError;
  }
  Form& form = *open->form;
  Recalculate(*open);
  if (!arguments.settings.empty()) {
    if (const auto problem = EditSettings(form, arguments.settings)) {
      return ReportProblem(json, *problem);
    }
    ClearError();
    // With an input refused nothing was recalculated: the values would not be the settings'.
    if (const std::optional<InputFailure> failure = CommitInputs(form)) {
      ReportCommitError(failure, json);
      return kExitError;
    }
  }
  ClearError();  // a circular reference is what the explanation shows
  const Field* field = FieldNamed(form, FromUtf8(name));
  if (field == nullptr) {
    return ReportProblem(json, WithNamesToChoose("no field named \"" + name + "\"", name,
                                                 FieldNames(form)));
  }
  PrintExplanation(Explain(*field), json);
  return kExitOk;
}

}  // namespace kavel::cli
