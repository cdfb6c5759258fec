// The JSON form of a calculator: the document export writes, and the fields import reads from it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/properties_json.h"
#include "document/calculator.h"
#include "document/input_field.h"

namespace kavel::cli {

// "InputField", "ComboField" or "ComputedField".
const char* KindName(const Field& field);

// The whole calculator: path, title, style, variables and fields. None when a formula is too
// long to print: "Formula is too complex" is then pending about the variable or field holding it.
std::optional<nlohmann::ordered_json> CalculatorJson(const Calculator& calculator,
                                                     Subject& unprintable);

// One field of an import document, checked.
struct FieldSpec {
  FieldKind kind = FieldKind::Input;
  std::u16string title;
  std::u16string name;
  std::u16string formula;
  std::u16string items;
  std::optional<std::u16string> input;
  InputKind inputKind = KindAnyValue;
  std::optional<std::int32_t> selectedIndex;  // the combobox's own choice when absent
  PropertiesSpec properties;
};

struct ImportDocument {
  FieldsStyle style = FieldsStyle::Auto;
  std::vector<FieldSpec> fields;
  std::vector<Example> examples;
};

// Looks up an optional text member: a member of another type, or a text with a NUL, is the
// problem returned.
std::optional<std::string> ReadText(const nlohmann::json& object, const char* key,
                                    std::u16string& out);

// Reads the members import uses; returns the first problem, or none.
std::optional<std::string> ReadImportDocument(const nlohmann::json& document, ImportDocument& out);

}  // namespace kavel::cli
