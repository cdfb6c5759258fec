// Field: views, the bound variable, default names, variable indices read from files;
// StoreFormulaResult.
#include "document/field.h"

#include <string>

#include "document/field_kinds.h"
#include "document/records.h"
#include "engine/conversion.h"
#include "engine/interpreter.h"
#include "engine/number_format.h"
#include "formula/value_text.h"

namespace kavel {
namespace {

// std::to_string yields only ASCII digits for an unsigned number, so widening each char is enough
// to make it UTF-16.
std::u16string DecimalText(std::size_t number) {
  const std::string digits = std::to_string(number);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

void Field::AttachView(std::unique_ptr<FieldView> view) {
  view_ = std::move(view);
}

Variable* Field::BoundVariable() const {
  auto& entries = form.calculator.variables.entries;
  // The list's size is read at each call, so an index that no longer fits the list gives nullptr
  // like the unbound -1.
  if (variableIndex < 0 || static_cast<std::size_t>(variableIndex) >= entries.size())
    return nullptr;
  return &entries[static_cast<std::size_t>(variableIndex)];
}

// The number is the field's own index when it has a variable, else the list's size plus one.
std::u16string Field::DefaultName() const {
  const std::size_t number = variableIndex >= 0 ? static_cast<std::size_t>(variableIndex)
                                                : form.calculator.variables.entries.size() + 1;
  return std::u16string(DefaultNamePrefix()) + DecimalText(number);
}

void Field::FollowVisibleWhen() {
  // Holds() gives no value when the formula's result is neither true nor false, and an empty
  // optional compares unequal to false, so such a field stays shown.
  const bool shown = properties.visibleWhen.Holds() != false;
  // The view is told only of a change; without a view the flag is still kept up to date.
  if (shown == visible) return;
  visible = shown;
  if (view_ != nullptr) view_->ShowVisible(shown);
}

std::int32_t Field::ReadVariableIndex(RecordReader& in) const {
  const std::int32_t index = in.I32();
  const auto count = static_cast<std::int64_t>(form.calculator.variables.entries.size());
  if (in.Failed()) return -1;
  // With three variables, -1 (unbound) to 2 pass. The count is a signed 64-bit number so that -1
  // is compared as a negative.
  if (index < -1 || index >= count) {
    in.Fail();
    return -1;
  }
  return index;
}

std::u16string FieldLabel(const Field& field) {
  constexpr std::u16string_view kSpaces = u" \t";
  std::u16string_view title = field.title;
  const std::size_t first = title.find_first_not_of(kSpaces);
  // substr throws for a start past the end, so a title with nothing but spaces and tabs becomes an
  // empty view here.
  title = first == std::u16string_view::npos ? std::u16string_view() : title.substr(first);
  title = title.substr(0, title.find_last_not_of(kSpaces) + 1);
  // One colon goes, then the blanks before it: " Rate : " becomes "Rate : ", "Rate :", "Rate " and
  // at last "Rate". For an empty title find_last_not_of gives npos, and npos + 1 wraps to 0, which
  // keeps it empty.
  if (title.ends_with(u':')) title.remove_suffix(1);
  title = title.substr(0, title.find_last_not_of(kSpaces) + 1);
  if (!title.empty()) return std::u16string(title);
  const Variable* variable = field.BoundVariable();
  return variable != nullptr ? variable->name : std::u16string();
}

std::u16string FieldValueText(const Field& field, const ValueCell& value, ValueDisplay display) {
  const NumberFormat* format = field.properties.format.Compiled();
  if (format != nullptr && display == ValueDisplay::Formatted && KindRow(field.Kind()).showsFormat) {
    // A format that gives no text for this value falls through to the engine's own rule below.
    if (std::optional<std::u16string> shown = FormatCell(*format, value)) return *std::move(shown);
  }
  return ValueToText(value).text;
}

std::optional<double> NumberAsShown(const Field& field, std::u16string_view text) {
  if (const NumberFormat* format = field.properties.format.Compiled()) {
    // The field's own format has the first say; text it cannot read goes on to the literal parser,
    // then to grouped digits.
    if (const std::optional<double> number = ReadFormattedNumber(*format, text)) return number;
  }
  const ValueCell value = ParseLiteral(text, ParseMode::Conversion).cell;
  if (value.IsNumeric()) return value.Double();
  return ReadGroupedNumber(text);
}

void StoreFormulaResult(FormulaRecord& record, ValueCell& destination) {
  // The destination keeps its old value while the formula runs and is released only once the new
  // result stands in the record.
  RunFormula(record);
  ReleaseValue(destination);
  CopyValue(record.result, destination);
}

}  // namespace kavel
