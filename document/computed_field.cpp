// ComputedField: its formula, display and file record.
#include "document/computed_field.h"

#include "document/records.h"
#include "engine/conversion.h"
#include "formula/compiler.h"

namespace kavel {

void ComputedField::ShowValue() {
  if (control_ != nullptr) control_->SetText(DisplayText());
}

void ComputedField::WriteRecord(RecordWriter& out) const {
  out.Record(TagComputedField, [this](RecordWriter& body) {
    body.I32(variableIndex);
    body.CountedString(title);
  });
}

void ComputedField::ReadBody(RecordReader& in) {
  variableIndex = ReadVariableIndex(in);
  title = in.CountedString();
}

// The formula's last result; a variable that holds no formula shows its own value.
std::u16string ComputedField::DisplayText() const {
  const Variable* variable = BoundVariable();
  if (variable == nullptr) return {};
  const ValueCell& value = variable->value;
  return ValueToText(value.type == ValueType::Formula ? value.Record()->result : value);
}

bool ComputedField::SetFormula(std::u16string_view text) {
  Variable* variable = BoundVariable();
  if (variable == nullptr) return false;
  ReleaseValue(variable->value);
  return CompileFormula(variable->value, PositionBytes{}, text);
}

}  // namespace kavel
