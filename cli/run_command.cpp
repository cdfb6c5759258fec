// run: a calculator file loaded, given settings as the user's edits and committed as the OK
// command does.
#include <chrono>
#include <iostream>

#include "cli/calculator_json.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/value_json.h"
#include "document/calculator_file.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "document/field.h"
#include "document/file_system.h"
#include "engine/error_slot.h"
#include "engine/unicode_text.h"

namespace kavel::cli {

namespace {

using OutputJson = nlohmann::ordered_json;

// Edits each TEXT into its field, or picks the combobox item with that text. Returns the first
// setting that names no field, no item or a computed field.
std::optional<std::string> EditSettings(Form& form, const std::vector<Setting>& settings) {
  // Settings are applied in the order given, and the first problem stops the loop with the earlier
  // edits already in the form. RunCommand then returns without printing or saving, so a partly
  // edited form goes no further.
  for (const Setting& setting : settings) {
    const std::string& name = setting.name;  // named references: the lambdas below capture them
    const std::string& text = setting.text;
    Field* field = FieldNamed(form, FromUtf8(name));
    if (field == nullptr) return "no field named " + name;
    std::optional<std::string> problem;
    VisitField(
        *field, [&text](InputField& input) { input.EditText(FromUtf8(text)); },
        [&](ComboField& combo) {
          // FindItem gives a negative number when no item has the text; only an index of zero or
          // more may reach PickItem.
          const int item = combo.FindItem(FromUtf8(text));
          if (item < 0) problem = "no item \"" + text + "\" in " + name;
          if (item >= 0) combo.PickItem(item);
        },
        [&](ComputedField&) { problem = name + " is a computed field"; });
    // The visitor's lambdas cannot return from this function, so they leave their message in
    // problem and it is checked after each field.
    if (problem) return problem;
  }
  return std::nullopt;
}

// Prints the mean time of a pass to stderr: 500 passes taking 1000 us in total give 2 us per pass.
// Passes must be above zero because it is the divisor.
void TimeRecalculations(Calculator& calculator, long passes) {
  const auto start = std::chrono::steady_clock::now();
  for (long pass = 0; pass < passes; ++pass) Recalculate(calculator);
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  std::cerr << "recalculation: " << spent.count() / static_cast<double>(passes) << " us per pass ("
            << passes << " passes)\n";
}

// The value's number as it is; its display as the field shows the value.
OutputJson FieldValueJson(const Field& field, ValueDisplay display) {
  OutputJson entry = {{"kind", KindName(field)}, {"title", ToUtf8(field.title)}};
  if (const Variable* variable = field.BoundVariable()) {
    entry["name"] = ToUtf8(variable->name);
    const ValueCell& value = ShownValue(*variable);
    OutputJson shown = ValueJson(value);
    shown["display"] = ToUtf8(FieldValueText(field, value, display));
    entry["value"] = std::move(shown);
  }
  if (!field.visible) entry["visible"] = false;
  return entry;
}

// The listing shows what the window shows: hidden fields are left out (JSON marks them).
void PrintFields(const Form& form, bool json, ValueDisplay display) {
  if (json) {
    OutputJson fields = OutputJson::array();
    for (const auto& field : form.fields) fields.push_back(FieldValueJson(*field, display));
    std::cout << Dump(OutputJson{{"fields", fields}}) << '\n';
    return;
  }
  for (const auto& field : form.fields) {
    if (!field->visible) continue;
    std::cout << Label(*field) << '\t' << ToUtf8(field->ShownText(display)) << '\n';
  }
}

}  // namespace

int RunCommand(std::span<const std::string> args, bool json) {
  Arguments arguments;
  const OptionSet options{.countOption = "--recalc", .takesSave = true, .flagOptions = {"--raw"}};
  if (const auto problem = ParseArguments(args, options, arguments)) {
    return UsageError(*problem);
  }
  if (arguments.words.size() != 1) return UsageError("run needs one FILE.ca");
  const std::string& file = arguments.words[0];
  std::unique_ptr<Calculator> open = CommandCalculator(PathFromBytes(file), Contents::FromFile);
  if (ErrorPending()) {
    ReportPendingError(json, {Subject::Kind::File, file});
    return kExitError;
  }
  Calculator& calculator = *open;
  Form& form = *calculator.form;
  Recalculate(calculator);
  std::optional<InputFailure> failure;
  if (!arguments.settings.empty()) {
    if (const auto problem = EditSettings(form, arguments.settings)) {
      return ReportProblem(json, *problem);
    }
    ClearError();  // a cycle reported by the first recalculation is found again by the commit's
    failure = CommitInputs(form);
  }
  const bool committed = !failure;
  if (arguments.count > 0) TimeRecalculations(calculator, arguments.count);
  PrintFields(form, json, arguments.flags.contains("--raw") ? ValueDisplay::Raw
                                                             : ValueDisplay::Formatted);
  int status = kExitOk;
  if (ErrorPending()) {
    ReportCommitError(failure, json);
    status = kExitError;
  }
  if (arguments.save && committed && !SaveCalculator(calculator)) {
    ReportPendingError(json, {Subject::Kind::File, file});
    status = kExitError;
  }
  return status;
}

}  // namespace kavel::cli
