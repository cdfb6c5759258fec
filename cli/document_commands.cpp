// run, export and import: a calculator file loaded, shown on a form of in-memory controls, and
// committed as the OK command does; the calculator as JSON in both directions.
#include "cli/document_commands.h"

#include <array>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/value_json.h"
#include "document/calculator_commands.h"
#include "document/calculator_file.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "document/memory_control.h"
#include "engine/conversion.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"

namespace kavel {
namespace {

using nlohmann::json;
// Output keeps its keys in the documented order.
using OutputJson = nlohmann::ordered_json;

// Indexed by InputKind, so the names must stand in the order of the enumerators: FieldJson turns a
// kind into its name here and IndexOfName turns it back. The size follows kInputKindCount, so a
// kind added without a name would leave a null pointer at the end.
constexpr std::array<const char*, kInputKindCount> kInputKindNames = {"AnyValue", "Number",
                                                                      "DateTime", "Formula"};
// In the order of FieldsStyle, for the same two-way use; a further style needs a larger array too.
constexpr std::array<const char*, 3> kFieldsStyleNames = {"Auto", "OneLine", "TwoLines"};
// Export writes these three texts and import compares against them, so changing one makes import
// refuse documents exported earlier.
constexpr const char* kInputFieldKind = "InputField";
constexpr const char* kComputedFieldKind = "ComputedField";
constexpr const char* kComboFieldKind = "ComboField";

template <class Json>
std::string Dump(const Json& document, int indent = -1) {
  // With the replace handler, bytes that are not valid UTF-8 come out as U+FFFD, where the default
  // handler would throw. An indent of -1 keeps the document on one line.
  return document.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// --- fields on a form without a display ----------------------------------------------------------

const char* KindName(const Field& field) {
  switch (field.Kind()) {
    case FieldKind::Input: return kInputFieldKind;
    case FieldKind::Combo: return kComboFieldKind;
    case FieldKind::Computed: return kComputedFieldKind;
  }
  return kComputedFieldKind;
}

// What the window's layout does for the fields: each gets a control.
void AttachControls(Form& form) {
  // Must run before a text is typed: TypeSettings and TypeInputs use the field's Control() without
  // testing for null.
  for (const auto& field : form.fields) field->AttachControl(std::make_unique<MemoryControl>());
}

// The title, or "(name)" when the title is empty.
std::string Label(const Field& field) {
  if (!field.title.empty()) return ToUtf8(field.title);
  const Variable* variable = field.BoundVariable();
  return "(" + (variable != nullptr ? ToUtf8(variable->name) : std::string()) + ")";
}

// A formula variable's last result, or the value itself.
const ValueCell& ShownValue(const Variable& variable) {
  const ValueCell& value = variable.value;
  return value.type == ValueType::Formula ? value.Record()->result : value;
}

}  // namespace

Field* FieldNamed(Form& form, std::u16string_view name) {
  for (const auto& field : form.fields) {
    const Variable* variable = field->BoundVariable();
    if (variable != nullptr && CompareIgnoringCase(variable->name, name) == 0) return field.get();
  }
  return nullptr;
}

namespace {

// --- reporting -----------------------------------------------------------------------------------

// What a reported error concerns, beyond its code and position.
enum class About { Nothing, Field, File };

// Shows the pending error, by message, and clears it.
void ReportError(bool json, About about = About::Nothing, const std::string& which = {}) {
  // Copied before the slot is cleared, since the code and position are still needed. Leaving the
  // slot empty lets RunFileCommand tell a later save error from this one.
  const ErrorSlot slot = TheErrorSlot();
  ClearError();
  if (json) {
    OutputJson report = ErrorJson(slot.code, slot.position);
    if (about != About::Nothing) report["error"][about == About::Field ? "field" : "file"] = which;
    std::cout << Dump(report) << '\n';
    return;
  }
  std::cerr << "kavelcalc-cli: " << ToUtf8(MessageText(slot.code));
  if (about == About::File) std::cerr << ": " << which;
  if (about == About::Field) std::cerr << " in field " << which;
  if (slot.position > 0) std::cerr << " at position " << slot.position;
  std::cerr << '\n';
}

// A problem with the input that has no message of its own.
int ReportProblem(bool json, const std::string& message) {
  if (json)
    std::cout << Dump(OutputJson{{"error", {{"message", message}}}}) << '\n';
  else
    std::cerr << "kavelcalc-cli: " << message << '\n';
  return cli::kExitError;
}

// The pending error, about the field a failed commit moved the focus to.
void ReportCommitError(const Form& form, bool json) {
  // Relies on the commit leaving the focus on the field it refused. With no focused field the
  // error is shown without a field name.
  const Field* failing = form.FocusedField();
  if (failing == nullptr) return ReportError(json);
  ReportError(json, About::Field, Label(*failing));
}

std::vector<std::string> Positionals(std::span<const std::string> args) {
  std::vector<std::string> words;
  for (const std::string& word : args) {
    if (word != "--") words.push_back(word);
  }
  return words;
}

}  // namespace

std::unique_ptr<Calculator> OpenForCommand(const std::string& file, bool json) {
  // An error left from earlier work would look like a load failure below, so the slot is emptied
  // first.
  ClearError();
  std::unique_ptr<Calculator> open;
  OpenCalculator(open, FromUtf8(file));
  if (!ErrorPending()) return open;
  // The error is shown here, and whatever was read is destroyed on return, so a caller that gets
  // null has only to return kExitError.
  ReportError(json, About::File, file);
  return nullptr;
}

namespace {

// --- run -----------------------------------------------------------------------------------------

struct RunArguments {
  std::string file;
  std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=TEXT, in order
  long recalculations = 0;
  bool save = false;
};

std::optional<long> ParseCount(const std::string& word) {
  // An empty word would make std::stol throw, and more than nine digits could exceed a 32-bit
  // long, so both are refused before the conversion. "0200" gives 200, while "-1" and "1.5" give
  // none.
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos ||
      word.size() > 9) {
    return std::nullopt;
  }
  return std::stol(word);
}

// Returns a usage problem, or none.
std::optional<std::string> ParseRunArguments(std::span<const std::string> args, RunArguments& out) {
  bool optionsEnded = false;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    const bool hasValue = i + 1 < args.size();
    if (optionsEnded || !word.starts_with("--")) {
      files.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "--set" && hasValue) {
      const std::string& setting = args[++i];
      const auto equals = setting.find('=');
      if (equals == std::string::npos || equals == 0) return "--set needs NAME=TEXT";
      // Only the first '=' divides: --set A=B=C types B=C into A, and --set A= types an empty
      // text.
      out.settings.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
    } else if (word == "--recalc" && hasValue) {
      const auto count = ParseCount(args[++i]);
      if (!count) return "--recalc needs a count";
      out.recalculations = *count;
    } else if (word == "--save") {
      out.save = true;
    } else {
      return "unknown option " + word;
    }
  }
  if (files.size() != 1) return "run needs one FILE.ca";
  out.file = files[0];
  return std::nullopt;
}

// Types each TEXT into its field's control, or selects the combobox item with that text.
std::optional<std::string> TypeSettings(Form& form, const RunArguments& arguments) {
  // Stops at the first problem. Texts typed before it stay in the controls, but RunFileCommand
  // then leaves without a commit or a save.
  for (const auto& [name, text] : arguments.settings) {
    Field* field = FieldNamed(form, FromUtf8(name));
    if (field == nullptr) return "no field named " + name;
    switch (field->Kind()) {
      case FieldKind::Combo: {
        const int item = static_cast<ComboField*>(field)->FindItem(FromUtf8(text));
        if (item < 0) return "no item \"" + text + "\" in " + name;
        field->Control()->SetSelectedIndex(item);
        break;
      }
      case FieldKind::Input: field->Control()->SetText(FromUtf8(text)); break;
      case FieldKind::Computed: return name + " is a computed field";
    }
  }
  return std::nullopt;
}

// passes must be above 0, because the time is divided by it; RunFileCommand checks this. 2000
// passes in 5000 microseconds are reported as 2.5 us per pass.
void TimeRecalculations(Calculator& calculator, long passes) {
  const auto start = std::chrono::steady_clock::now();
  for (long pass = 0; pass < passes; ++pass) Recalculate(calculator);
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  std::cerr << "recalculation: " << spent.count() / static_cast<double>(passes) << " us per pass ("
            << passes << " passes)\n";
}

OutputJson FieldValueJson(const Field& field) {
  OutputJson entry = {{"kind", KindName(field)}, {"title", ToUtf8(field.title)}};
  if (const Variable* variable = field.BoundVariable()) {
    entry["name"] = ToUtf8(variable->name);
    entry["value"] = OutputJson(ValueJson(ShownValue(*variable)));
  }
  return entry;
}

void PrintFields(const Form& form, bool json) {
  if (json) {
    OutputJson fields = OutputJson::array();
    for (const auto& field : form.fields) fields.push_back(FieldValueJson(*field));
    std::cout << Dump(OutputJson{{"fields", fields}}) << '\n';
    return;
  }
  for (const auto& field : form.fields) {
    std::cout << Label(*field) << '\t' << ToUtf8(field->DisplayText()) << '\n';
  }
}

// --- export --------------------------------------------------------------------------------------

OutputJson VariableJson(const Variable& variable) {
  OutputJson entry = {{"name", ToUtf8(variable.name)}, {"orphaned", variable.orphaned}};
  // For a formula variable the document holds both the formula's text and, under value, its last
  // result. ValueToText can leave an error pending; ExportCommand looks for it once the whole
  // document has been built.
  if (variable.value.type == ValueType::Formula) {
    entry["formula"] = ToUtf8(ValueToText(variable.value));
  }
  entry["value"] = OutputJson(ValueJson(ShownValue(variable)));
  return entry;
}

OutputJson FieldJson(const Field& field) {
  OutputJson entry = {{"kind", KindName(field)}, {"title", ToUtf8(field.title)}};
  const Variable* variable = field.BoundVariable();
  if (variable != nullptr) entry["name"] = ToUtf8(variable->name);
  // The members written for each kind are ones ReadKindMembers looks for, so an exported field can
  // be read back. The casts rely on Kind() naming the actual class.
  switch (field.Kind()) {
    case FieldKind::Input:
      entry["inputKind"] =
          kInputKindNames[static_cast<std::size_t>(static_cast<const InputField&>(field).kind)];
      break;
    case FieldKind::Combo: {
      const auto& combo = static_cast<const ComboField&>(field);
      entry["items"] = ToUtf8(combo.ItemText());
      entry["selectedIndex"] = combo.selectedIndex;
      break;
    }
    case FieldKind::Computed:
      // A computed field whose variable holds no formula is exported without the formula member,
      // which import reads as an empty formula.
      if (variable != nullptr && variable->value.type == ValueType::Formula) {
        entry["formula"] = ToUtf8(ValueToText(variable->value));
      }
      break;
  }
  return entry;
}

OutputJson CalculatorJson(const Calculator& calculator) {
  OutputJson variables = OutputJson::array();
  for (const Variable& variable : calculator.variables.entries) {
    variables.push_back(VariableJson(variable));
  }
  OutputJson fields = OutputJson::array();
  for (const auto& field : calculator.form->fields) fields.push_back(FieldJson(*field));
  return {
      {"path", ToUtf8(calculator.path)},
      {"title", ToUtf8(calculator.title)},
      {"fieldsStyle", kFieldsStyleNames[static_cast<std::size_t>(calculator.form->fieldsStyle)]},
      {"variables", variables},
      {"fields", fields}};
}

// --- import --------------------------------------------------------------------------------------

// One field of an import document, checked.
struct FieldSpec {
  std::string kind;
  std::u16string title;
  std::u16string name;
  std::u16string formula;
  std::u16string items;
  // No value leaves the field as ShowValue left it; a text that is present but empty is still
  // typed in.
  std::optional<std::u16string> input;
  InputKind inputKind = KindAnyValue;
  std::int32_t selectedIndex = 0;
};

// Looks up an optional text member; a member of another type is a problem.
std::optional<std::string> ReadText(const json& object, const char* key, std::u16string& out) {
  const auto member = object.find(key);
  // An absent member is no problem and leaves out as it was, so the defaults of FieldSpec stand. A
  // JSON null is present but is not a string, so it is refused.
  if (member == object.end()) return std::nullopt;
  if (!member->is_string()) return std::string(key) + " must be a text";
  out = FromUtf8(member->get<std::string>());
  return std::nullopt;
}

template <std::size_t N>
std::optional<int> IndexOfName(const std::array<const char*, N>& names, const json& value) {
  if (!value.is_string()) return std::nullopt;
  // The comparison is exact, letter case included: "Number" gives 1 among the input kinds and
  // "number" gives none. Callers cast the index straight to the enum.
  for (std::size_t i = 0; i < N; ++i) {
    if (value.get<std::string>() == names[i]) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Reads just the members that belong to the kind and ignores the rest, so a formula in an
// InputField has no effect. The kind must have been checked before, because whatever is neither
// input nor combo is handled as computed.
std::optional<std::string> ReadKindMembers(const json& object, FieldSpec& spec) {
  if (spec.kind == kInputFieldKind) {
    if (object.contains("inputKind")) {
      const auto kind = IndexOfName(kInputKindNames, object["inputKind"]);
      if (!kind) return "inputKind must be AnyValue, Number, DateTime or Formula";
      spec.inputKind = static_cast<InputKind>(*kind);
    }
    if (!object.contains("input")) return std::nullopt;
    std::u16string input;
    if (auto problem = ReadText(object, "input", input)) return problem;
    spec.input = input;
    return std::nullopt;
  }
  if (spec.kind == kComboFieldKind) {
    if (object.contains("selectedIndex")) {
      // A const json may only be indexed by a key it has, hence the contains test above.
      const json& index = object["selectedIndex"];
      // Compared as 64 bits before the narrowing below: 3000000000 is refused instead of turning
      // negative as a 32-bit number. An index written as 2.0 is parsed as floating point and is
      // refused as well.
      if (!index.is_number_integer() || index.get<std::int64_t>() < -1 ||
          index.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
        return "selectedIndex must be a whole number from -1";
      }
      spec.selectedIndex = index.get<std::int32_t>();
    }
    return ReadText(object, "items", spec.items);
  }
  return ReadText(object, "formula", spec.formula);
}

std::optional<std::string> ReadFieldSpec(const json& object, FieldSpec& spec) {
  if (!object.is_object()) return "must be an object";
  const auto kind = object.find("kind");
  if (kind == object.end() || !kind->is_string()) return "kind must be a text";
  spec.kind = kind->get<std::string>();
  if (spec.kind != kInputFieldKind && spec.kind != kComputedFieldKind &&
      spec.kind != kComboFieldKind) {
    return "kind must be InputField, ComputedField or ComboField";
  }
  if (auto problem = ReadText(object, "title", spec.title)) return problem;
  if (auto problem = ReadText(object, "name", spec.name)) return problem;
  return ReadKindMembers(object, spec);
}

// Looks only at fieldsStyle and fields; the path, title and variables that export writes are
// passed over. A document without fields is accepted and leaves specs empty.
std::optional<std::string> ReadDocument(const json& document, std::vector<FieldSpec>& specs,
                                        FieldsStyle& style) {
  if (!document.is_object()) return "the document must be a JSON object";
  if (document.contains("fieldsStyle")) {
    const auto index = IndexOfName(kFieldsStyleNames, document["fieldsStyle"]);
    if (!index) return "fieldsStyle must be Auto, OneLine or TwoLines";
    style = static_cast<FieldsStyle>(*index);
  }
  const auto fields = document.find("fields");
  if (fields == document.end()) return std::nullopt;
  if (!fields->is_array()) return "fields must be an array";
  for (std::size_t i = 0; i < fields->size(); ++i) {
    FieldSpec& spec = specs.emplace_back();
    if (auto problem = ReadFieldSpec((*fields)[i], spec)) {
      // Fields are numbered from 1 for the reader: a missing kind at index 0 reads "field 1: kind
      // must be a text".
      return "field " + std::to_string(i + 1) + ": " + *problem;
    }
  }
  return std::nullopt;
}

Field& AppendField(Form& form, const FieldSpec& spec) {
  if (spec.kind == kInputFieldKind) return form.AddField<InputField>();
  if (spec.kind == kComboFieldKind) return form.AddField<ComboField>();
  return form.AddField<ComputedField>();
}

// As the editors do: titles and names first, so that formulas may name any field, then the
// formulas, item texts, kinds and selections. False with the error pending on a compile error.
bool BuildForm(Form& form, const std::vector<FieldSpec>& specs, const Field*& failing) {
  // Holds plain pointers to objects the form owns through smart pointers, so they stay valid while
  // the form's list grows. The index ties fields[i] to specs[i] in the loops below.
  std::vector<Field*> fields;
  for (const FieldSpec& spec : specs) {
    fields.push_back(&AppendField(form, spec));
    fields.back()->title = spec.title;
  }
  for (std::size_t i = 0; i < specs.size(); ++i) {
    BindName(*fields[i], specs[i].name.empty() ? fields[i]->DefaultName() : specs[i].name);
  }
  for (std::size_t i = 0; i < specs.size(); ++i) {
    // Set before the work on each field, so that on a false return it points to the field to name
    // in the message. With no specs it stays null, but the result is then true.
    failing = fields[i];
    switch (fields[i]->Kind()) {
      case FieldKind::Computed:
        static_cast<ComputedField*>(fields[i])->SetFormula(specs[i].formula);
        break;
      case FieldKind::Combo: {
        auto* combo = static_cast<ComboField*>(fields[i]);
        combo->SetItemText(specs[i].items);
        combo->selectedIndex = specs[i].selectedIndex;
        break;
      }
      case FieldKind::Input:
        static_cast<InputField*>(fields[i])->kind = specs[i].inputKind;
        break;
    }
    if (ErrorPending()) return false;
  }
  return true;
}

// Every field shows its value, then the inputs get their texts typed in.
void TypeInputs(Form& form, const std::vector<FieldSpec>& specs) {
  AttachControls(form);
  for (std::size_t i = 0; i < specs.size(); ++i) {
    // form.fields[i] belongs to specs[i] because BuildForm added the fields in that order.
    // ReadKindMembers sets input for input fields alone, so SetText does not reach a combobox or a
    // computed field.
    form.fields[i]->ShowValue();
    if (specs[i].input) form.fields[i]->Control()->SetText(*specs[i].input);
  }
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  // Binary mode keeps the bytes as they are, without line-end translation. A file that cannot be
  // opened gives none, while an empty one gives an empty string, which then fails as invalid JSON.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Prints the fields even when an error is pending and reports the error after them, so a failed
// calculation still shows its values and returns kExitError. Usage problems return before any
// field is printed.
int RunFileCommand(std::span<const std::string> args, bool json) {
  RunArguments arguments;
  if (const auto problem = ParseRunArguments(args, arguments)) return cli::UsageError(*problem);
  std::unique_ptr<Calculator> open = OpenForCommand(arguments.file, json);
  if (open == nullptr) return cli::kExitError;
  Calculator& calculator = *open;
  Form& form = *calculator.form;
  AttachControls(form);
  Recalculate(calculator);
  if (!arguments.settings.empty()) {
    if (const auto problem = TypeSettings(form, arguments)) return cli::UsageError(*problem);
    ClearError();  // a cycle reported by the first recalculation is found again by the commit's
    CommitInputs(form, nullptr);
  }
  // The focus is the sign of a refused input. --save depends on it and not on the error slot: an
  // error with no focused field still lets the file be saved, though the status is kExitError.
  const bool committed = form.FocusedField() == nullptr;
  // Runs after the commit, so the passes work with the typed values.
  if (arguments.recalculations > 0) TimeRecalculations(calculator, arguments.recalculations);
  PrintFields(form, json);
  int status = cli::kExitOk;
  if (ErrorPending()) {
    // This also empties the slot, so an error shown after a failed save is the save's own.
    ReportCommitError(form, json);
    status = cli::kExitError;
  }
  if (arguments.save && committed && !SaveCalculator(calculator)) {
    ReportError(json, About::File, arguments.file);
    status = cli::kExitError;
  }
  return status;
}

int ExportCommand(std::span<const std::string> args) {
  const std::vector<std::string> files = Positionals(args);
  // Export takes no options, so a word with two leading dashes is refused and not opened as a
  // file.
  if (files.size() != 1 || files[0].starts_with("--")) {
    return cli::UsageError("export needs one FILE.ca");
  }
  // Passing false sends a load error to stderr as text, since stdout is kept for the document.
  std::unique_ptr<Calculator> open = OpenForCommand(files[0], false);
  if (open == nullptr) return cli::kExitError;
  std::cout << Dump(CalculatorJson(*open), 2) << '\n';
  // The document is already written by now; a pending error adds a message and changes the exit
  // status.
  if (!ErrorPending()) return cli::kExitOk;
  ReportError(false);  // a formula too complex to print
  return cli::kExitError;
}

int ImportCommand(std::span<const std::string> args, bool json) {
  const std::vector<std::string> files = Positionals(args);
  if (files.size() != 2 || files[0].starts_with("--") || files[1].starts_with("--")) {
    return cli::UsageError("import needs FILE.json and FILE.ca");
  }
  const auto text = ReadWholeFile(files[0]);
  if (!text) return ReportProblem(json, "cannot read " + files[0]);
  // With false as the last argument the parser returns a discarded value on bad input and does not
  // throw; the nullptr stands for no callback.
  const nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
  if (document.is_discarded()) return ReportProblem(json, files[0] + " is not valid JSON");
  std::vector<FieldSpec> specs;
  FieldsStyle style = FieldsStyle::Auto;
  if (const auto problem = ReadDocument(document, specs, style)) {
    return ReportProblem(json, files[0] + ": " + *problem);
  }

  // BuildForm and the check after the commit take any pending error as their own, so the slot must
  // start empty.
  ClearError();
  std::unique_ptr<Calculator> open;
  Calculator& calculator = ReplaceCalculator(open, FromUtf8(files[1]));
  Form& form = calculator.EnsureForm();
  form.fieldsStyle = style;
  const Field* failing = nullptr;
  if (!BuildForm(form, specs, failing)) {
    ReportError(json, About::Field, Label(*failing));
    return cli::kExitError;
  }
  TypeInputs(form, specs);
  CommitInputs(form, nullptr);
  if (ErrorPending()) {
    ReportCommitError(form, json);
    return cli::kExitError;
  }
  // Saving comes last, so each earlier return leaves FILE.ca as it was.
  if (!SaveCalculator(calculator)) {
    ReportError(json, About::File, files[1]);
    return cli::kExitError;
  }
  return cli::kExitOk;
}

}  // namespace kavel
