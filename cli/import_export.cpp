// export and import: a calculator file as one JSON document, and a calculator built from one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "cli/calculator_json.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "document/calculator_file.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "document/field_kinds.h"
#include "document/file_system.h"
#include "engine/error_slot.h"
#include "engine/unicode_text.h"

namespace kavel::cli {

namespace {

// As the editors do: titles and names first, so that formulas may name any field, then the
// formulas, item texts, kinds, formats (which decide how inputs read) and selections. False with the error pending on a compile error.
bool BuildForm(Form& form, const std::vector<FieldSpec>& specs, const Field*& failing) {
  std::vector<Field*> fields;
  for (const FieldSpec& spec : specs) {
    fields.push_back(&AddField(form, spec.kind));
    fields.back()->title = spec.title;
  }
  for (std::size_t i = 0; i < specs.size(); ++i) {
    BindName(*fields[i], specs[i].name.empty() ? fields[i]->DefaultName() : specs[i].name);
  }
  for (std::size_t i = 0; i < specs.size(); ++i) {
    failing = fields[i];
    const FieldSpec& spec = specs[i];
    fields[i]->properties.format.Set(spec.properties.format);
    VisitField(
        *fields[i], [&spec](InputField& input) { input.kind = spec.inputKind; },
        [&spec](ComboField& combo) {
          combo.SetItemText(spec.items);
          if (spec.selectedIndex) combo.selectedIndex = *spec.selectedIndex;
        },
        [&spec](ComputedField& computed) { computed.SetFormula(spec.formula); });
    if (ErrorPending()) return false;
  }
  return true;
}

// The other properties come last, once the inputs are committed: the rules check what the
// calculator's users type, not the values its author starts it with, as in the editors. False
// with the error pending when a formula does not compile.
bool SetProperties(Form& form, const std::vector<FieldSpec>& specs, const Field*& failing) {
  for (std::size_t i = 0; i < specs.size(); ++i) {
    failing = form.fields[i].get();
    if (!ApplyProperties(*form.fields[i], specs[i].properties)) return false;
  }
  return true;
}

// A selection past the last item would quietly select nothing.
std::optional<std::string> CheckSelections(const Form& form, const std::vector<FieldSpec>& specs) {
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (!specs[i].selectedIndex) continue;
    std::optional<std::string> problem;
    VisitField(
        *form.fields[i], [](const InputField&) {},
        [&problem, i](const ComboField& combo) {
          if (combo.selectedIndex < static_cast<std::int64_t>(combo.items.size())) return;
          problem = "field " + std::to_string(i + 1) + ": selectedIndex " +
                    std::to_string(combo.selectedIndex) + " is past the last of " +
                    std::to_string(combo.items.size()) + " items";
        },
        [](const ComputedField&) {});
    if (problem) return problem;
  }
  return std::nullopt;
}

// Every field shows its value, then the inputs get their texts as if typed.
void EditInputs(Form& form, const std::vector<FieldSpec>& specs) {
  for (std::size_t i = 0; i < specs.size(); ++i) {
    form.fields[i]->ShowValue();
    if (specs[i].input) form.fields[i]->EditText(*specs[i].input);
  }
}

constexpr std::size_t kMaxDocumentBytes = 64 * 1024 * 1024;

// A file that grows while it is read still stops at the bound.
std::optional<std::string> ReadBounded(int descriptor, const std::string& path, std::string& text) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(descriptor, buffer, sizeof buffer);
    if (n == 0) return std::nullopt;
    if (n < 0) {
      if (errno == EINTR) continue;
      return "cannot read " + path;
    }
    if (text.size() + static_cast<std::size_t>(n) > kMaxDocumentBytes) {
      return path + " is larger than 64 MiB";
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// Reads the whole document; returns the problem, or none. Only a regular file is read, and only
// up to the bound, so a directory, a device or a runaway file ends at once.
std::optional<std::string> ReadDocumentFile(const std::string& path, std::string& text) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return "cannot read " + path;
  struct stat status;
  std::optional<std::string> problem;
  if (fstat(descriptor, &status) != 0) {
    problem = "cannot read " + path;
  } else if (!S_ISREG(status.st_mode)) {
    problem = path + " is not a regular file";
  } else {
    problem = ReadBounded(descriptor, path, text);
  }
  close(descriptor);
  return problem;
}

}  // namespace

int ExportCommand(std::span<const std::string> args) {
  const std::vector<std::string> files = Positionals(args);
  if (files.size() != 1 || files[0].starts_with("--")) {
    return UsageError("export needs one FILE.ca");
  }
  std::unique_ptr<Calculator> open = CommandCalculator(PathFromBytes(files[0]), Contents::FromFile);
  if (ErrorPending()) {
    ReportPendingError(false, {Subject::Kind::File, files[0]});
    return kExitError;
  }
  Subject unprintable;
  const auto document = CalculatorJson(*open, unprintable);
  if (!document) {
    ReportPendingError(false, unprintable);
    return kExitError;
  }
  std::cout << Dump(*document, 2) << '\n';
  return kExitOk;
}

int ImportCommand(std::span<const std::string> args, bool json) {
  const std::vector<std::string> files = Positionals(args);
  if (files.size() != 2 || files[0].starts_with("--") || files[1].starts_with("--")) {
    return UsageError("import needs FILE.json and FILE.ca");
  }
  std::string text;
  if (const auto problem = ReadDocumentFile(files[0], text)) return ReportProblem(json, *problem);
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) return ReportProblem(json, files[0] + " is not valid JSON");
  ImportDocument imported;
  if (const auto problem = ReadImportDocument(document, imported)) {
    return ReportProblem(json, files[0] + ": " + *problem);
  }

  std::unique_ptr<Calculator> open = CommandCalculator(PathFromBytes(files[1]), Contents::Empty);
  Form& form = open->EnsureForm();
  form.fieldsStyle = imported.style;
  const Field* failing = nullptr;
  if (!BuildForm(form, imported.fields, failing)) {
    ReportPendingError(json, {Subject::Kind::Field, Label(*failing)});
    return kExitError;
  }
  if (const auto problem = CheckSelections(form, imported.fields)) {
    return ReportProblem(json, files[0] + ": " + *problem);
  }
  EditInputs(form, imported.fields);
  const std::optional<InputFailure> failure = CommitInputs(form);
  if (ErrorPending()) {
    ReportCommitError(failure, json);
    return kExitError;
  }
  if (!SetProperties(form, imported.fields, failing)) {
    ReportPendingError(json, {Subject::Kind::Field, Label(*failing)});
    return kExitError;
  }
  if (!SaveCalculator(*open)) {
    ReportPendingError(json, {Subject::Kind::File, files[1]});
    return kExitError;
  }
  return kExitOk;
}

}  // namespace kavel::cli
