/*
 * Writes a calculator out as an ordered JSON document and reads an import document into plain,
 * checked specs. On the way out, CalculatorJson goes through the variables, then the fields, and
 * gives up at the first entry it can't print in full, leaving an error pending and telling the
 * caller which entry it was. On the way in, ReadImportDocument fills its result field by field: a
 * reader returns a problem text or nothing, and its callers put the place in front as the text
 * travels up. The readers change no calculator; MakeTable is the separate step that turns a
 * checked table spec into real cells. A problem can come back half way through, so a result is
 * complete when no problem was returned.
 */
#include "cli/calculator_json.h"

#include <array>
#include <cstring>
#include <limits>

#include "cli/examples_json.h"
#include "cli/properties_json.h"
#include "cli/value_json.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/field_kinds.h"
#include "document/table_field.h"
#include "document/table_text.h"
#include "engine/pools.h"
#include "engine/strings.h"
#include "engine/error_slot.h"
#include "engine/unicode_text.h"
#include "formula/printer.h"
#include "formula/value_text.h"

namespace kavel::cli {

namespace {

using nlohmann::json;
using OutputJson = nlohmann::ordered_json;

// The order must follow InputKind: export indexes this array with the kind's value and import
// casts the index it finds back to the kind. A kind added to the count without a name here would
// still compile, and leave a null pointer at the end.
constexpr std::array<const char*, kInputKindCount> kInputKindNames = {"AnyValue", "Number",
                                                                      "DateTime", "Formula"};
// Tied to the order of FieldsStyle in the same two ways, as index on export and as cast on import.
constexpr std::array<const char*, 3> kFieldsStyleNames = {"Auto", "OneLine", "TwoLines"};

// --- export --------------------------------------------------------------------------------------

// Nothing when a formula is too long to print.
std::optional<OutputJson> VariableJson(const Variable& variable) {
  OutputJson entry = {{"name", ToUtf8(variable.name)}, {"orphaned", variable.orphaned}};
  if (variable.value.type == ValueType::Formula) {
    const PrintedText formula = ValueToText(variable.value);
    // Half a formula is no use to a reader, so a cut text drops the whole entry instead of being
    // written.
    if (formula.cut) return std::nullopt;
    entry["formula"] = ToUtf8(formula.text);
  }
  entry["value"] = OutputJson(ValueJson(ShownValue(variable)));
  return entry;
}

// Whether typing the text into the line and committing it gives back exactly this value.
bool ReadsBackAs(const InputField& input, std::u16string_view text, const ValueCell& value) {
  // The trial below judges the conversion by whether an error is pending afterwards, and then
  // clears it. With an error already pending it would judge wrongly and wipe the caller's error.
  if (ErrorPending()) return false;
  Variable typed;
  input.Convert(typed, text);
  // Texts are compared by their characters, other types by the bytes of their payload. For a
  // number that is stricter than ==: 0.0 and -0.0 count as different.
  const bool same =
      !ErrorPending() && typed.value.type == value.type &&
      (value.type == ValueType::Text
           ? TextOf(typed.value) == TextOf(value)
           : std::memcmp(typed.value.payload, value.payload, sizeof value.payload) == 0);
  // The trial value and its error are dropped after the comparison, which needs both. Without
  // this, probing a text would leave an error behind for the caller.
  ReleaseValue(typed.value);
  ClearError();
  return same;
}

// The text to type into the line for its value, so that import gives it back: the text the line
// shows, or, for a text that would read as something else (a number, a formula, a name in a
// formula line), the same text as plain text.
PrintedText InputText(const InputField& input, const ValueCell& value) {
  PrintedText shown = ValueToText(value);
  // A cut text goes back as it is, with its flag set, for FieldJson to act on. A value that isn't
  // a text is not tried out at all.
  if (shown.cut || value.type != ValueType::Text || ReadsBackAs(input, shown.text, value)) {
    return shown;
  }
  // If the text 12 would read as a number, the candidate becomes '12; a formula line gets a text
  // literal instead, since a formula is what it parses.
  std::u16string plain =
      input.kind == KindFormula ? TextLiteral(shown.text) : u"'" + shown.text;
  // The candidate has to pass the same trial. If it fails too, the shown text goes out unchanged.
  if (ReadsBackAs(input, plain, value)) shown.text = std::move(plain);
  return shown;
}

// Nothing when a formula, the computed field's or an item's, is too long to print.
std::optional<OutputJson> FieldJson(const Field& field) {
  OutputJson entry = {{"kind", KindName(field)}, {"title", ToUtf8(field.title)}};
  const Variable* variable = field.BoundVariable();
  if (variable != nullptr) entry["name"] = ToUtf8(variable->name);
  // Set inside the visitor's lambdas, which can't return from this function themselves, and looked
  // at once after the visit.
  bool cut = false;
  VisitField(
      field,
      [&entry, &cut, variable](const InputField& input) {
        entry["inputKind"] = kInputKindNames[static_cast<std::size_t>(input.kind)];
        // An input field bound to no variable has no value to type, so it gets its inputKind but
        // no "input" member.
        if (variable == nullptr) return;
        const PrintedText typed = InputText(input, variable->value);
        cut = typed.cut;
        entry["input"] = ToUtf8(typed.text);
      },
      [&entry, &cut](const ComboField& combo) {
        const PrintedText items = combo.ItemText();
        cut = items.cut;
        entry["items"] = ToUtf8(items.text);
        entry["selectedIndex"] = combo.selectedIndex;
      },
      [&entry, &cut, variable](const ComputedField&) {
        // A computed field whose variable holds something other than a formula is written without
        // the member; ReadText then leaves the spec's formula empty on import.
        if (variable != nullptr && variable->value.type == ValueType::Formula) {
          const PrintedText formula = ValueToText(variable->value);
          cut = formula.cut;
          entry["formula"] = ToUtf8(formula.text);
        }
      },
      [&entry](const TableField& table) { AddTableJson(entry, table.Cells()); });
  // The order matters: when a text was cut, the properties are not added at all, as the entry is
  // thrown away anyway.
  if (cut || !AddPropertiesJson(entry, field.properties)) return std::nullopt;
  return entry;
}

// --- import --------------------------------------------------------------------------------------

template <std::size_t N>
std::optional<int> IndexOfName(const std::array<const char*, N>& names, const json& value) {
  // Asking nlohmann for a string from a number or an object would throw, so the type is tested
  // first. The match is exact, case included: "DateTime" gives 2, "datetime" gives nothing.
  if (!value.is_string()) return std::nullopt;
  for (std::size_t i = 0; i < N; ++i) {
    if (value.get<std::string>() == names[i]) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::optional<std::string> ReadInputMembers(const json& object, FieldSpec& spec) {
  if (object.contains("inputKind")) {
    const auto kind = IndexOfName(kInputKindNames, object["inputKind"]);
    if (!kind) return "inputKind must be AnyValue, Number, DateTime or Formula";
    spec.inputKind = static_cast<InputKind>(*kind);
  }
  // ReadText returns nothing both for a missing member and for a good one, so presence is tested
  // here. That keeps a missing "input" (the optional stays unset) apart from an empty text (set to
  // "").
  if (!object.contains("input")) return std::nullopt;
  std::u16string input;
  if (auto problem = ReadText(object, "input", input)) return problem;
  spec.input = input;
  return std::nullopt;
}

std::optional<std::string> ReadComboMembers(const json& object, FieldSpec& spec) {
  if (object.contains("selectedIndex")) {
    const json& index = object["selectedIndex"];
    // The range is tested in 64 bits before narrowing, so 2147483648 is refused instead of
    // wrapping to a negative index. A value written 3.0 is parsed as a float and refused as well.
    if (!index.is_number_integer() || index.get<std::int64_t>() < -1 ||
        index.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
      return "selectedIndex must be a whole number from -1";
    }
    spec.selectedIndex = index.get<std::int32_t>();
  }
  return ReadText(object, "items", spec.items);
}

// "row 3, column 2 (rate)", counted from 1.
std::string CellPlace(const TableSpec& spec, std::size_t row, std::size_t column) {
  std::string place = "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
  // The names are read before the rows, so they are there to quote. A column with an empty name is
  // given by its numbers alone.
  if (column < spec.columns.size() && !spec.columns[column].empty())
    place += " (" + ToUtf8(spec.columns[column]) + ")";
  return place;
}

std::optional<std::string> ReadCell(const json& cell, CellSpec& out) {
  switch (cell.type()) {
    // The spec handed in is freshly built with type Empty, which is what null stands for, so there
    // is nothing to set.
    case json::value_t::null: return std::nullopt;
    case json::value_t::boolean:
      out.type = ValueType::Logical;
      out.code = cell.get<bool>() ? 1 : 0;
      return std::nullopt;
    // Whole numbers become doubles too, so those beyond 2^53 may be rounded: 9007199254740993
    // turns into 9007199254740992.
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      out.type = ValueType::Number;
      out.number = cell.get<double>();
      return std::nullopt;
    case json::value_t::string: {
      const std::string& text = cell.get_ref<const std::string&>();
      if (text.find('\0') != std::string::npos) return "must not contain a NUL character";
      out.type = ValueType::Text;
      out.text = FromUtf8(text);
      // The limit counts UTF-16 units, so it is applied after the conversion: "é" takes two bytes
      // in the JSON text but one unit here.
      if (out.text.size() > kMaxTextUnits) return ToUtf8(MessageText(Message::TextTooLong));
      return std::nullopt;
    }
    case json::value_t::object: {
      const auto type = cell.find("type");
      if (type != cell.end() && *type == "DateTime" && cell.contains("number") &&
          cell["number"].is_number()) {
        out.type = ValueType::DateTime;
        out.number = cell["number"].get<double>();
        return std::nullopt;
      }
      if (type != cell.end() && *type == "Error" && cell.contains("code") &&
          cell["code"].is_number_integer()) {
        out.type = ValueType::Error;
        out.code = cell["code"].get<std::int32_t>();
        return std::nullopt;
      }
      // An object of any other shape, such as a DateTime whose number is a text, joins arrays at
      // the general message below.
      break;
    }
    default: break;
  }
  return "must be a number, true, false, a text, null, or a {\"type\": \"DateTime\", \"number\": ...} "
         "or {\"type\": \"Error\", \"code\": ...} value";
}

// The column names (at least one, at most a table's), then rows of as many cells, within the
// rows a table of that many columns holds.
std::optional<std::string> ReadTableMembers(const json& object, FieldSpec& spec) {
  TableSpec& table = spec.table;
  const auto columns = object.find("columns");
  if (columns == object.end() || !columns->is_array() || columns->empty())
    return "columns must be an array of the column names";
  // Checked before any name is copied, and before the count is narrowed to int for the row limit.
  if (columns->size() > static_cast<std::size_t>(kMaxTableColumns)) {
    return "columns names " + std::to_string(columns->size()) + " columns; a table holds at most " +
           std::to_string(kMaxTableColumns);
  }
  for (const json& name : *columns) {
    if (!name.is_string()) return "columns must hold texts";
    const std::string& text = name.get_ref<const std::string&>();
    if (text.find('\0') != std::string::npos) return "a column name must not contain a NUL character";
    table.columns.push_back(FromUtf8(text));
  }
  const auto rows = object.find("rows");
  // Rows may be left out: the spec then describes a table with columns and no rows.
  if (rows == object.end()) return std::nullopt;
  if (!rows->is_array()) return "rows must be an array of rows";
  // The row limit depends on the number of columns, which is why the columns have to be read
  // first.
  const int maxRows = MaxTableRows(static_cast<int>(table.columns.size()));
  if (rows->size() > static_cast<std::size_t>(maxRows)) {
    return "rows holds " + std::to_string(rows->size()) + " rows; a table of " +
           std::to_string(table.columns.size()) + " columns holds at most " + std::to_string(maxRows);
  }
  table.rows.reserve(rows->size());
  for (std::size_t r = 0; r < rows->size(); ++r) {
    const json& row = (*rows)[r];
    // MakeTable writes cells by index into a buffer exactly as wide as the columns, so a longer
    // row must not get past this point. A shorter one is refused too, not padded.
    if (!row.is_array() || row.size() != table.columns.size()) {
      return "row " + std::to_string(r + 1) + " must be an array of " +
             std::to_string(table.columns.size()) + " cells, one per column";
    }
    // Creates the whole row of Empty cells at once, and ReadCell fills them in place. The
    // reference stays valid because no row is added while it is in use.
    std::vector<CellSpec>& cells = table.rows.emplace_back(row.size());
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (auto problem = ReadCell(row[c], cells[c])) return CellPlace(table, r, c) + ": " + *problem;
    }
  }
  return std::nullopt;
}

std::optional<std::string> ReadFieldSpec(const json& object, FieldSpec& spec) {
  if (!object.is_object()) return "must be an object";
  const auto kind = object.find("kind");
  if (kind == object.end() || !kind->is_string()) return "kind must be a text";
  const FieldKindRow* row = KindRowNamed(kind->get<std::string>());
  if (row == nullptr) return "kind must be InputField, ComputedField, ComboField or TableField";
  spec.kind = row->kind;
  if (auto problem = ReadText(object, "title", spec.title)) return problem;
  if (auto problem = ReadText(object, "name", spec.name)) return problem;
  // What is read here depends on the kind, so this has to come after spec.kind is set.
  if (auto problem = ReadPropertiesSpec(object, spec.kind, spec.properties)) return problem;
  // Just the members of the field's own kind are read from here on: "items" on an InputField is
  // passed over without a problem.
  switch (spec.kind) {
    case FieldKind::Input: return ReadInputMembers(object, spec);
    case FieldKind::Combo: return ReadComboMembers(object, spec);
    case FieldKind::Computed: return ReadText(object, "formula", spec.formula);
    case FieldKind::Table: return ReadTableMembers(object, spec);
  }
  return std::nullopt;
}

}  // namespace

namespace {

// Numbers, logical values, texts and the empty value as JSON's own; a date/time or an error value
// as the object a value is everywhere else.
OutputJson CellJson(const ValueCell& cell) {
  // The counterpart of ReadCell: both have to agree on the form of each type, or an exported table
  // would not import again.
  switch (cell.type) {
    case ValueType::Number: return NumberJson(cell.Double());
    case ValueType::Logical: return cell.Int32() != 0;
    case ValueType::Text: return ToUtf8(TextOf(cell));
    case ValueType::Empty: return nullptr;
    default: return ValueJson(cell);
  }
}

}  // namespace

void AddTableJson(nlohmann::ordered_json& entry, const Table& table) {
  OutputJson columns = OutputJson::array();
  for (const std::u16string& name : table.ColumnNames()) columns.push_back(ToUtf8(name));
  OutputJson rows = OutputJson::array();
  for (int row = 0; row < table.Rows(); ++row) {
    OutputJson cells = OutputJson::array();
    // A row gets one cell per column, null for an empty one, which is the row length
    // ReadTableMembers insists on.
    for (int column = 0; column < table.Columns(); ++column) cells.push_back(CellJson(table.Cell(row, column)));
    rows.push_back(std::move(cells));
  }
  entry["columns"] = std::move(columns);
  entry["rows"] = std::move(rows);
}

std::optional<std::string> ReadText(const json& object, const char* key, std::u16string& out) {
  const auto member = object.find(key);
  // When the member is missing, out keeps what it held, so a spec's default stands.
  if (member == object.end()) return std::nullopt;
  if (!member->is_string()) return std::string(key) + " must be a text";
  const std::string& text = member->get_ref<const std::string&>();
  // The engine's texts end at a NUL: the rest would be dropped without a word.
  if (text.find('\0') != std::string::npos) return std::string(key) + " must not contain a NUL character";
  out = FromUtf8(text);
  return std::nullopt;
}

// Relies on the checks of ReadTableMembers: no row of the spec may have more cells than there are
// columns.
Table MakeTable(const TableSpec& spec) {
  Table table(static_cast<int>(spec.columns.size()));
  for (std::size_t c = 0; c < spec.columns.size(); ++c) table.RenameColumn(static_cast<int>(c), spec.columns[c]);
  // One buffer serves all rows, so each branch below has to overwrite its cell. With rows [1] and
  // [null], a null that did nothing would repeat the 1 in the second row.
  std::vector<ValueCell> row(spec.columns.size());
  for (const std::vector<CellSpec>& cells : spec.rows) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const CellSpec& cell = cells[c];
      switch (cell.type) {
        case ValueType::Number:
        case ValueType::DateTime: row[c].SetDouble(cell.type, cell.number); break;
        case ValueType::Logical:
        case ValueType::Error: row[c].SetInt32(cell.type, cell.code); break;
        case ValueType::Text: MakeText(row[c], cell.text); break;
        default: row[c] = EmptyCell(); break;
      }
    }
    table.AppendRow(row);
  }
  return table;
}

const char* KindName(const Field& field) {
  return KindRow(field.Kind()).jsonName;
}

std::optional<nlohmann::ordered_json> CalculatorJson(const Calculator& calculator,
                                                     Subject& unprintable) {
  OutputJson variables = OutputJson::array();
  for (const Variable& variable : calculator.variables.entries) {
    std::optional<OutputJson> entry = VariableJson(variable);
    if (!entry) {
      // A cut text raises no error by itself. Setting one here, together with the subject, gives
      // the caller what ReportPendingError needs.
      SetError(Message::FormulaTooComplex);
      unprintable = {Subject::Kind::Variable, ToUtf8(variable.name)};
      return std::nullopt;
    }
    variables.push_back(std::move(*entry));
  }
  OutputJson fields = OutputJson::array();
  for (const auto& field : calculator.form->fields) {
    std::optional<OutputJson> entry = FieldJson(*field);
    if (!entry) {
      SetError(Message::FormulaTooComplex);
      unprintable = FieldSubject(*field);
      return std::nullopt;
    }
    fields.push_back(std::move(*entry));
  }
  // Pairs that start with a text make nlohmann build an object, and the ordered type keeps the
  // members in this order.
  OutputJson document{
      {"path", ToUtf8(calculator.path)},
      {"title", ToUtf8(calculator.title)},
      {"fieldsStyle", kFieldsStyleNames[static_cast<std::size_t>(calculator.form->fieldsStyle)]},
      {"variables", variables},
      {"fields", fields}};
  // Left out altogether when there are no examples, instead of writing an empty array.
  if (!calculator.examples.empty()) document["examples"] = ExamplesJson(calculator.examples);
  return document;
}

std::optional<std::string> ReadImportDocument(const json& document, ImportDocument& out) {
  if (!document.is_object()) return "the document must be a JSON object";
  // Without this member the style stays Auto. The path, title and variables that export writes are
  // not looked at here.
  if (document.contains("fieldsStyle")) {
    const auto index = IndexOfName(kFieldsStyleNames, document["fieldsStyle"]);
    if (!index) return "fieldsStyle must be Auto, OneLine or TwoLines";
    out.style = static_cast<FieldsStyle>(*index);
  }
  const auto fields = document.find("fields");
  if (fields != document.end() && !fields->is_array()) return "fields must be an array";
  // The end test is repeated in the condition because a document without "fields" is accepted and
  // gives no fields; the iterator must not be followed then.
  for (std::size_t i = 0; fields != document.end() && i < fields->size(); ++i) {
    // The spec is added before it is read, so a field with a problem stays in the list, partly
    // filled.
    FieldSpec& spec = out.fields.emplace_back();
    if (auto problem = ReadFieldSpec((*fields)[i], spec)) {
      // Completes the place: a bad cell reads as "field 2: row 3, column 2 (rate): must be a
      // number, ...".
      return "field " + std::to_string(i + 1) + ": " + *problem;
    }
  }
  return ReadExamplesJson(document, out.examples);
}

}  // namespace kavel::cli
