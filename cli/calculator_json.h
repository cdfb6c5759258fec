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
#include "engine/tables.h"

namespace kavel::cli {

// "InputField", "ComboField", "ComputedField" or "TableField".
const char* KindName(const Field& field);

// The whole calculator: path, title, style, variables and fields. None when a formula is too
// long to print: "Formula is too complex" is then pending about the variable or field holding it.
std::optional<nlohmann::ordered_json> CalculatorJson(const Calculator& calculator,
                                                     Subject& unprintable);

// A cell of a table in an import document: a number, a logical value, a text, the empty value, or
// a date/time or error value as {"type": "DateTime", "number": ...} or {"type": "Error", "code": ...}.
struct CellSpec {
  ValueType type = ValueType::Empty;
  double number = 0;
  std::int32_t code = 0;  // a logical value's truth, an error's code
  std::u16string text;
};

// A table field's "columns" and "rows", checked against the limits.
struct TableSpec {
  std::vector<std::u16string> columns;
  std::vector<std::vector<CellSpec>> rows;
};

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
  TableSpec table;
  PropertiesSpec properties;
};

// A table's "columns" and "rows" added to the entry: numbers, logical values, texts and null for
// an empty cell as JSON's own, a date/time or an error as the object a value is.
void AddTableJson(nlohmann::ordered_json& entry, const Table& table);
// The table the spec describes (its texts enter the string pool now).
Table MakeTable(const TableSpec& spec);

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
