// export and import: a calculator file as one JSON document, and a calculator built from one.
#include <fstream>
#include <iostream>
#include <iterator>

#include "cli/calculator_json.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "document/calculator_file.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "engine/error_slot.h"
#include "engine/unicode_text.h"

namespace kavel::cli {

namespace {

Field& AppendField(Form& form, FieldKind kind) {
  switch (kind) {
    case FieldKind::Input: return form.AddField<InputField>();
    case FieldKind::Combo: return form.AddField<ComboField>();
    case FieldKind::Computed: break;
  }
  return form.AddField<ComputedField>();
}

// As the editors do: titles and names first, so that formulas may name any field, then the
// formulas, item texts, kinds and selections. False with the error pending on a compile error.
bool BuildForm(Form& form, const std::vector<FieldSpec>& specs, const Field*& failing) {
  std::vector<Field*> fields;
  for (const FieldSpec& spec : specs) {
    fields.push_back(&AppendField(form, spec.kind));
    fields.back()->title = spec.title;
  }
  for (std::size_t i = 0; i < specs.size(); ++i) {
    BindName(*fields[i], specs[i].name.empty() ? fields[i]->DefaultName() : specs[i].name);
  }
  for (std::size_t i = 0; i < specs.size(); ++i) {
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
    form.fields[i]->ShowValue();
    if (specs[i].input) form.fields[i]->Control()->SetText(*specs[i].input);
  }
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int ExportCommand(std::span<const std::string> args) {
  const std::vector<std::string> files = Positionals(args);
  if (files.size() != 1 || files[0].starts_with("--")) {
    return UsageError("export needs one FILE.ca");
  }
  std::unique_ptr<Calculator> open = CommandCalculator(FromUtf8(files[0]), Contents::FromFile);
  if (ErrorPending()) {
    ReportPendingError(false, {Subject::Kind::File, files[0]});
    return kExitError;
  }
  std::cout << Dump(CalculatorJson(*open), 2) << '\n';
  if (!ErrorPending()) return kExitOk;
  ReportPendingError(false);  // a formula too complex to print
  return kExitError;
}

int ImportCommand(std::span<const std::string> args, bool json) {
  const std::vector<std::string> files = Positionals(args);
  if (files.size() != 2 || files[0].starts_with("--") || files[1].starts_with("--")) {
    return UsageError("import needs FILE.json and FILE.ca");
  }
  const auto text = ReadWholeFile(files[0]);
  if (!text) return ReportProblem(json, "cannot read " + files[0]);
  const nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
  if (document.is_discarded()) return ReportProblem(json, files[0] + " is not valid JSON");
  ImportDocument imported;
  if (const auto problem = ReadImportDocument(document, imported)) {
    return ReportProblem(json, files[0] + ": " + *problem);
  }

  std::unique_ptr<Calculator> open = CommandCalculator(FromUtf8(files[1]), Contents::Empty);
  Form& form = open->EnsureForm();
  form.fieldsStyle = imported.style;
  const Field* failing = nullptr;
  if (!BuildForm(form, imported.fields, failing)) {
    ReportPendingError(json, {Subject::Kind::Field, Label(*failing)});
    return kExitError;
  }
  TypeInputs(form, imported.fields);
  CommitInputs(form, nullptr);
  if (ErrorPending()) {
    ReportCommitError(form, json);
    return kExitError;
  }
  if (!SaveCalculator(*open)) {
    ReportPendingError(json, {Subject::Kind::File, files[1]});
    return kExitError;
  }
  return kExitOk;
}

}  // namespace kavel::cli
