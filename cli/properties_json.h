// A field's properties in JSON documents: the members export writes beside the field's own and
// import reads, each left out when not set.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "document/field.h"

namespace kavel::cli {

// "format", "min", "max", "wholeNumber", "required", "validWhen", "invalidMessage",
// "visibleWhen" and "help"; false when a formula is too long to print.
bool AddPropertiesJson(nlohmann::ordered_json& entry, const FieldProperties& properties);

// The properties of an import document's field, its formulas as text.
struct PropertiesSpec {
  std::u16string format;
  std::optional<double> min;
  std::optional<double> max;
  bool wholeNumber = false;
  bool required = false;
  std::u16string validWhen;
  std::u16string invalidMessage;
  std::u16string visibleWhen;
  std::u16string help;
};

// Reads the members of a field of the kind; returns the first problem, or none. Rules are for
// the kinds that take input.
std::optional<std::string> ReadPropertiesSpec(const nlohmann::json& object, FieldKind kind,
                                              PropertiesSpec& spec);
// Sets all but the format, which import sets with the kind (it decides how inputs read), once
// every field has its name. False, with the compile error pending, when a formula does not
// compile.
bool ApplyProperties(Field& field, const PropertiesSpec& spec);

}  // namespace kavel::cli
