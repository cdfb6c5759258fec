// InputField: reading typed text into the variable, display, file record.
#include "document/input_field.h"

#include <optional>

#include "document/records.h"
#include "engine/error_slot.h"
#include "engine/number_format.h"
#include "formula/compiler.h"
#include "formula/value_text.h"

namespace kavel {
namespace {

// The value stays in the variable even when it is not of the kind's type.
void CheckKind(InputKind kind, const ValueCell& value) {
  const bool empty = value.type == ValueType::Empty;
  if (kind == KindNumber && !empty && value.type != ValueType::Number) {
    SetError(Message::NumberExpected);
  }
  if (kind == KindDateTime && !empty && value.type != ValueType::DateTime) {
    SetError(Message::DateTimeExpected);
  }
}

}  // namespace

void InputField::ShowValue() {
  input_ = EditingText();
  if (view_ != nullptr) view_->ShowInput(input_, DisplayText());
}

void InputField::ReadInput() {
  ReadText(input_);
}

void InputField::WriteRecord(RecordWriter& out) const {
  out.Record(TagInputField, [this](RecordWriter& body) {
    body.I32(variableIndex);
    body.I32(kind);
    body.CountedString(title);
  });
}

// What was typed is not in the record: the field shows its value as the value is shown.
void InputField::ReadBody(RecordReader& in) {
  typedText.reset();
  variableIndex = ReadVariableIndex(in);
  const std::int32_t storedKind = in.I32();
  if (!in.Failed() && (storedKind < 0 || storedKind >= kInputKindCount)) in.Fail();
  if (!in.Failed()) kind = static_cast<InputKind>(storedKind);
  title = in.CountedString();
}

void InputField::ClearInput() {
  input_.clear();
  if (view_ != nullptr) view_->ShowText(input_);
}

std::u16string InputField::DisplayText() const {
  const Variable* variable = BoundVariable();
  if (variable != nullptr && variable->value.IsNumeric() && properties.format.Compiled()) {
    return FieldValueText(*this, variable->value);
  }
  return EditingText();
}

std::u16string InputField::RawDisplayText() const {
  const Variable* variable = BoundVariable();
  if (variable != nullptr && variable->value.IsNumeric() && properties.format.Compiled()) {
    return FieldValueText(*this, variable->value, ValueDisplay::Raw);
  }
  return EditingText();
}

std::u16string InputField::EditingText() const {
  if (typedText) return *typedText;
  const Variable* variable = BoundVariable();
  if (variable == nullptr) return {};
  PrintedText shown = EditableText(variable->value);
  // A formula too long to show is reported: its cut text would commit something else.
  if (shown.cut) SetError(Message::FormulaTooComplex);
  return std::move(shown.text);
}

PrintedText InputField::EditableText(const ValueCell& value) const {
  const NumberFormat* format = properties.format.Compiled();
  const bool readsFormat = kind == KindNumber || kind == KindAnyValue;
  if (format != nullptr && readsFormat && value.type == ValueType::Number) {
    return {EditableNumber(*format, value.Double()), false};
  }
  return ValueToText(value);
}

void InputField::ReadText(std::u16string_view text) {
  typedText = std::u16string(text);
  Variable* variable = BoundVariable();
  if (variable != nullptr) Convert(*variable, text);
}

void InputField::Convert(Variable& variable, std::u16string_view text) const {
  if (kind == KindFormula) return ReadFormula(variable, text);
  ReadValue(variable, text);
}

// A leading "=" is optional and an empty text is the empty formula; a formula that does not
// compile leaves the variable as it was.
void InputField::ReadFormula(Variable& variable, std::u16string_view text) const {
  ValueCell formula;
  if (!CompileFormula(formula, PositionBytes{}, text)) return;
  StoreFormulaResult(*formula.Record(), variable.value);
  ReleaseValue(formula);
}

// A text that does not compile leaves the variable Empty with the compile error pending. A
// Number input also takes digits in groups of three ("250,000"), and a Number or Any value input
// with a format takes what the format shows ("$250,000.00", "4.5%" and "4.5" for 0.045).
void InputField::ReadValue(Variable& variable, std::u16string_view text) const {
  if (std::optional<double> formatted = ReadThroughFormat(text)) {
    ReleaseValue(variable.value);
    variable.value = NumberCell(*formatted);
    return;
  }
  ValueCell parsed = ParseValue(text, ParseMode::Input).cell;
  if (kind == KindNumber && parsed.type == ValueType::Text) {
    if (const std::optional<double> grouped = ReadGroupedNumber(text)) {
      ReleaseValue(parsed);
      parsed = NumberCell(*grouped);
    }
  }
  ReleaseValue(variable.value);
  if (parsed.type == ValueType::Formula) {
    StoreFormulaResult(*parsed.Record(), variable.value);
    ReleaseValue(parsed);
  } else {
    variable.value = parsed;  // the variable takes over a text's reference
  }
  CheckKind(kind, variable.value);
}

std::optional<double> InputField::ReadThroughFormat(std::u16string_view text) const {
  const NumberFormat* format = properties.format.Compiled();
  if (format == nullptr || (kind != KindNumber && kind != KindAnyValue)) return std::nullopt;
  return ReadFormattedNumber(*format, text);
}

}  // namespace kavel
