/*
 * Turns a calculator's examples into JSON and back, and checks their names against a form. Reading
 * runs from ReadExamplesJson through ReadExample to ReadEntries and stops at the first problem,
 * which travels back up as a text and gains the example's position on the way. Reading needs no
 * form, so whether the names exist is left to CheckExampleNames, which needs the form's fields
 * already in place and named.
 */
#include "cli/examples_json.h"

#include "cli/calculator_json.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "engine/unicode_text.h"

namespace kavel::cli {
namespace {

using nlohmann::json;
using OutputJson = nlohmann::ordered_json;

OutputJson EntriesJson(const std::vector<ExampleEntry>& entries) {
  OutputJson object = OutputJson::object();
  for (const ExampleEntry& entry : entries) object[ToUtf8(entry.name)] = ToUtf8(entry.text);
  return object;
}

// Appends the texts of the member key to out, sorted. An absent member is no problem and leaves
// out as it was, so an example may lack "inputs" or "expect".
std::optional<std::string> ReadEntries(const json& example, const char* key,
                                       std::vector<ExampleEntry>& out) {
  const auto member = example.find(key);
  if (member == example.end()) return std::nullopt;
  if (!member->is_object()) return std::string(key) + " must be an object of texts";
  for (const auto& [name, text] : member->items()) {
    // The engine's texts end at a NUL: the rest would be dropped without a word.
    if (name.empty() || name.find('\0') != std::string::npos) {
      return std::string(key) + " must name fields, without NUL characters";
    }
    if (!text.is_string()) return std::string(key) + ": " + name + " must be a text";
    // get_ref throws on any other JSON type, so the is_string test has to come first.
    const std::string& value = text.get_ref<const std::string&>();
    if (value.find('\0') != std::string::npos) {
      return std::string(key) + ": " + name + " must not contain a NUL character";
    }
    out.push_back({FromUtf8(name), FromUtf8(value)});
  }
  // Equal keys were already merged when the JSON was parsed; what is left to find here are names
  // such as "Amount" and "amount", which are two members in JSON but one name to a form.
  if (const ExampleEntry* repeated = RepeatedName(out)) {
    return std::string(key) + " names " + ToUtf8(repeated->name) + " twice";
  }
  SortEntries(out);
  return std::nullopt;
}

std::optional<std::string> ReadExample(const json& object, Example& example) {
  if (!object.is_object()) return "must be an object";
  if (auto problem = ReadText(object, "name", example.name)) return problem;
  if (example.name.empty()) return "name must be a text that is not empty";
  if (auto problem = ReadEntries(object, "inputs", example.inputs)) return problem;
  return ReadEntries(object, "expect", example.expect);
}

}  // namespace

OutputJson ExamplesJson(const std::vector<Example>& examples) {
  OutputJson list = OutputJson::array();
  for (const Example& example : examples) {
    list.push_back({{"name", ToUtf8(example.name)},
                    {"inputs", EntriesJson(example.inputs)},
                    {"expect", EntriesJson(example.expect)}});
  }
  return list;
}

// On a problem out still holds what was read so far, including the example that failed, so the
// caller must not use it then.
std::optional<std::string> ReadExamplesJson(const json& document, std::vector<Example>& out) {
  const auto examples = document.find("examples");
  if (examples == document.end()) return std::nullopt;
  if (!examples->is_array()) return "examples must be an array";
  for (std::size_t i = 0; i < examples->size(); ++i) {
    Example& example = out.emplace_back();
    if (auto problem = ReadExample((*examples)[i], example)) {
      // Told by position, counted from 1, because the name itself may be what is missing: index 0
      // gives "example 1: name must be ...".
      return "example " + std::to_string(i + 1) + ": " + *problem;
    }
  }
  if (const Example* repeated = RepeatedName(out)) {
    return "two examples are named " + ToUtf8(repeated->name);
  }
  return std::nullopt;
}

std::optional<std::string> CheckExampleNames(Form& form, const std::vector<Example>& examples) {
  const FieldIndex fields(form);
  for (const Example& example : examples) {
    const std::string where = "example " + ToUtf8(example.name) + ": ";
    for (const ExampleEntry& input : example.inputs) {
      const Field* field = fields.Find(input.name);
      if (field == nullptr) return where + "no field named " + ToUtf8(input.name);
      // A computed field takes its text from its formula, so it cannot be an input. The
      // expectations below may name one, and are only checked for existence.
      if (As<ComputedField>(*field) != nullptr) {
        return where + ToUtf8(input.name) + " is a computed field";
      }
    }
    for (const ExampleEntry& expected : example.expect) {
      if (fields.Find(expected.name) == nullptr) {
        return where + "no field named " + ToUtf8(expected.name);
      }
    }
  }
  return std::nullopt;
}

}  // namespace kavel::cli
