// TableRun: a calculator's rows, edited in, committed and written out.
#include "cli/table.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <utility>

#include "cli/command_line.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "document/field.h"
#include "engine/error_slot.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"

namespace kavel::cli {
namespace {

constexpr std::string_view kErrorColumn = "error";

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

bool IsAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// Into a buffer that keeps its capacity from row to row; malformed bytes become U+FFFD. Plain
// ASCII, what tables of numbers hold, is widened without a call into ICU.
void Utf8ToUtf16(std::string_view text, std::u16string& out) {
  out.resize(text.size());
  if (IsAscii(text)) {
    std::copy(text.begin(), text.end(), out.begin());
    return;
  }
  std::int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), static_cast<std::int32_t>(out.size()), &length, text.data(),
                       static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr, &status);
  out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
}

void Utf16ToUtf8(std::u16string_view text, std::string& out) {
  if (IsAscii(text)) {
    out.resize(text.size());
    std::transform(text.begin(), text.end(), out.begin(),
                   [](char16_t c) { return static_cast<char>(c); });
    return;
  }
  out.resize(text.size() * 3);
  std::int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<std::int32_t>(out.size()), &length, text.data(),
                     static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr, &status);
  out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
}

std::string VariableName(const Field& field) {
  const Variable* variable = field.BoundVariable();
  return variable != nullptr ? ToUtf8(variable->name) : std::string();
}

void AppendSeparated(std::string& out, std::string_view field, bool first) {
  if (!first) out += ',';
  AppendCsvField(out, field);
}

}  // namespace

TableRun::TableRun(Calculator& calculator, TableColumns columns)
    : calculator_(calculator), columns_(std::move(columns)) {
  Recalculate(calculator_);
}

void TableRun::AppendHeader(const CsvRecord& header, std::string& out) const {
  for (std::size_t i = 0; i < header.Size(); ++i) AppendSeparated(out, header.Field(i), i == 0);
  for (const Field* field : columns_.outputs) AppendSeparated(out, VariableName(*field), false);
  AppendSeparated(out, kErrorColumn, header.Size() == 0 && columns_.outputs.empty());
  out += '\n';
}

bool TableRun::AppendRow(const CsvRecord& row, std::string& out) {
  std::string problem = EditRow(row);
  if (problem.empty()) problem = Commit();
  // The input columns as the header has them, so that every output row lines up with it.
  const std::size_t columnCount = columns_.inputs.size();
  for (std::size_t i = 0; i < columnCount; ++i) {
    AppendSeparated(out, i < row.Size() ? row.Field(i) : std::string_view(), i == 0);
  }
  for (const Field* field : columns_.outputs) {
    out += ',';
    if (problem.empty()) AppendShownText(*field, out);
  }
  AppendSeparated(out, problem, columnCount == 0 && columns_.outputs.empty());
  out += '\n';
  return problem.empty();
}

std::string TableRun::EditRow(const CsvRecord& row) {
  if (row.Size() != columns_.inputs.size()) {
    return std::to_string(row.Size()) + " fields where the header has " +
           std::to_string(columns_.inputs.size());
  }
  for (std::size_t i = 0; i < row.Size(); ++i) {
    Field& field = *columns_.inputs[i];
    Utf8ToUtf16(row.Field(i), typed_);
    bool found = true;
    VisitField(
        field, [this](InputField& input) { input.EditText(typed_); },
        [this, &found](ComboField& combo) {
          const int item = combo.FindItem(typed_);
          found = item >= 0;
          if (found) combo.PickItem(item);
        },
        [this](ComputedField& computed) { computed.EditText(typed_); });
    if (!found) {
      return "no item \"" + std::string(row.Field(i)) + "\" in " + VariableName(field);
    }
  }
  return {};
}

// A cycle is found again by every commit, so it fails every row rather than showing values
// computed from the previous row's results.
std::string TableRun::Commit() {
  ClearError();
  CommitInputs(*calculator_.form);
  if (!ErrorPending()) return {};
  const std::int32_t code = TheErrorSlot().code;
  ClearError();
  return ToUtf8(MessageText(code));
}

// What the field's control would show: a combobox its selected item, a line its text.
void TableRun::AppendShownText(const Field& field, std::string& out) {
  Utf16ToUtf8(field.DisplayText(), shown_);
  AppendCsvField(out, shown_);
}

}  // namespace kavel::cli
