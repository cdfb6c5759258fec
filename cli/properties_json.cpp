/*
 * Turns a field's properties into JSON members and back. Writing goes straight from
 * FieldProperties into the entry. Reading has two steps: ReadPropertiesSpec checks the members
 * against the field's kind and gathers them with the formulas still as text, then ApplyProperties
 * copies them into the field and compiles validWhen and visibleWhen. The gap between the steps
 * lets a formula name a field that stands later in the document. The reading functions return the
 * first problem as a message, or nothing when all is well.
 */
#include "cli/properties_json.h"

#include "cli/calculator_json.h"
#include "cli/value_json.h"
#include "document/field_kinds.h"
#include "engine/number_format.h"
#include "engine/unicode_text.h"

namespace kavel::cli {
namespace {

using nlohmann::json;

// Rules say what a field may take in: a computed field takes nothing.
constexpr const char* kRuleMembers[] = {"min", "max", "wholeNumber", "required", "validWhen",
                                        "invalidMessage"};

// A missing member leaves `out` as it was. Any JSON number will do, so 5 reads as 5.0, but "5" in
// quotes and null are refused.
std::optional<std::string> ReadBound(const json& object, const char* key,
                                     std::optional<double>& out) {
  const auto member = object.find(key);
  if (member == object.end()) return std::nullopt;
  if (!member->is_number()) return std::string(key) + " must be a number";
  out = member->get<double>();
  return std::nullopt;
}

// Strict about the type: 0 and 1 are refused. A missing member keeps the default, which is how a
// false flag left out by export comes back as false.
std::optional<std::string> ReadFlag(const json& object, const char* key, bool& out) {
  const auto member = object.find(key);
  if (member == object.end()) return std::nullopt;
  if (!member->is_boolean()) return std::string(key) + " must be true or false";
  out = member->get<bool>();
  return std::nullopt;
}

// The code must compile: a stored code that does not would format nothing without a word.
std::optional<std::string> ReadFormat(const json& object, PropertiesSpec& spec) {
  if (auto problem = ReadText(object, "format", spec.format)) return problem;
  if (spec.format.empty()) return std::nullopt;
  // A trial only: the compiled format is dropped and the spec keeps the code's text.
  const FormatCompileResult compiled = CompileNumberFormat(spec.format);
  if (compiled.format) return std::nullopt;
  // Positions count from 0 and the message from 1, so an error at position 0 reads "at character
  // 1".
  return "format " + ToUtf8(spec.format) + ": " + ToUtf8(compiled.error.message) +
         " (at character " + std::to_string(compiled.error.position + 1) + ")";
}

std::optional<std::string> ReadRules(const json& object, PropertiesSpec& spec) {
  if (auto problem = ReadBound(object, "min", spec.min)) return problem;
  if (auto problem = ReadBound(object, "max", spec.max)) return problem;
  // Tested only when both bounds are given; equal bounds pass.
  if (spec.min && spec.max && *spec.min > *spec.max) return "min must not be above max";
  if (auto problem = ReadFlag(object, "wholeNumber", spec.wholeNumber)) return problem;
  if (auto problem = ReadFlag(object, "required", spec.required)) return problem;
  if (auto problem = ReadText(object, "validWhen", spec.validWhen)) return problem;
  return ReadText(object, "invalidMessage", spec.invalidMessage);
}

// Nothing when the formula is too long to print.
bool AddFormula(nlohmann::ordered_json& entry, const char* key, const FieldFormula& formula) {
  // An unset formula counts as success and adds no member, so false can only mean a cut text.
  if (!formula.IsSet()) return true;
  const PrintedText text = formula.Text();
  // Part of a formula would read back as another formula or none, so nothing is stored.
  if (text.cut) return false;
  entry[key] = ToUtf8(text.text);
  return true;
}

void AddText(nlohmann::ordered_json& entry, const char* key, const std::u16string& text) {
  if (!text.empty()) entry[key] = ToUtf8(text);
}

}  // namespace

// Members appear in the order of these calls, as ordered_json keeps insertion order. After a false
// return the entry still holds those added before the failure.
bool AddPropertiesJson(nlohmann::ordered_json& entry, const FieldProperties& properties) {
  AddText(entry, "format", properties.format.Code());
  if (properties.min) entry["min"] = NumberJson(*properties.min);
  if (properties.max) entry["max"] = NumberJson(*properties.max);
  if (properties.wholeNumber) entry["wholeNumber"] = true;
  if (properties.required) entry["required"] = true;
  if (!AddFormula(entry, "validWhen", properties.validWhen)) return false;
  AddText(entry, "invalidMessage", properties.invalidMessage);
  if (!AddFormula(entry, "visibleWhen", properties.visibleWhen)) return false;
  AddText(entry, "help", properties.help);
  return true;
}

std::optional<std::string> ReadPropertiesSpec(const json& object, FieldKind kind,
                                              PropertiesSpec& spec) {
  const FieldKindRow& row = KindRow(kind);
  // Presence alone is refused, before the value is looked at, so even an empty "format" is a
  // problem for such a kind.
  if (!row.showsFormat && object.contains("format")) {
    return std::string("format is for input lines and computed fields, not a ") + row.jsonName;
  }
  if (auto problem = ReadFormat(object, spec)) return problem;
  if (row.takesRules) {
    if (auto problem = ReadRules(object, spec)) return problem;
  } else {
    // Here too presence decides: "required": false is refused like true. A rule added to ReadRules
    // belongs in kRuleMembers as well, or these kinds would ignore it without a message.
    for (const char* rule : kRuleMembers) {
      if (object.contains(rule)) {
        return std::string(rule) + " is for fields that take input, not a " + row.jsonName;
      }
    }
  }
  if (auto problem = ReadText(object, "visibleWhen", spec.visibleWhen)) return problem;
  return ReadText(object, "help", spec.help);
}

bool ApplyProperties(Field& field, const PropertiesSpec& spec) {
  FieldProperties& properties = field.properties;
  // Every plain property is overwritten, so one that the document left out is reset to the spec's
  // default.
  properties.min = spec.min;
  properties.max = spec.max;
  properties.wholeNumber = spec.wholeNumber;
  properties.required = spec.required;
  properties.invalidMessage = spec.invalidMessage;
  properties.help = spec.help;
  // Stops at the first formula that fails, so a bad validWhen leaves visibleWhen untouched. The
  // plain properties are already changed by then.
  return properties.validWhen.Set(spec.validWhen) && properties.visibleWhen.Set(spec.visibleWhen);
}

}  // namespace kavel::cli
