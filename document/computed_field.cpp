// ComputedField: its formula, display and file record.
#include "document/computed_field.h"

#include <cstring>

#include "document/records.h"
#include "engine/locale.h"
#include "formula/compiler.h"
#include "formula/value_text.h"

namespace kavel {

namespace {

// Values whose display text follows from the type and payload alone. A Text cell names a pool
// item that may since have been freed and reused, so it is always formatted again.
bool Comparable(const ValueCell& cell) {
  switch (cell.type) {
    case ValueType::Empty:
    case ValueType::Logical:
    case ValueType::Error:
    case ValueType::Number:
    case ValueType::DateTime:
      return true;
    default:
      return false;
  }
}

bool SameDisplay(const ValueCell& a, const ValueCell& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case ValueType::Empty: return true;
    case ValueType::Logical:
    case ValueType::Error: return a.Int32() == b.Int32();
    default: return std::memcmp(a.payload, b.payload, sizeof a.payload) == 0;
  }
}

}  // namespace

// Formatting every field's text dominated a recalculation where few values change.
void ComputedField::ShowValue() {
  if (view_ == nullptr || !view_->ShowsValues()) return;
  const ValueCell* cell = ShownCell();
  if (cell != nullptr && showsKnownValue_ && shownLocaleGeneration_ == LocaleInfoGeneration() &&
      SameDisplay(*cell, shownValue_)) {
    return view_->ShowTextUnchanged();
  }
  view_->ShowText(DisplayText());
  showsKnownValue_ = cell != nullptr && Comparable(*cell);
  if (showsKnownValue_) shownValue_ = *cell;
  shownLocaleGeneration_ = LocaleInfoGeneration();
}

void ComputedField::AttachView(std::unique_ptr<FieldView> view) {
  showsKnownValue_ = false;
  Field::AttachView(std::move(view));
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
const ValueCell* ComputedField::ShownCell() const {
  const Variable* variable = BoundVariable();
  if (variable == nullptr) return nullptr;
  const ValueCell& value = variable->value;
  return value.type == ValueType::Formula ? &value.Record()->result : &value;
}

std::u16string ComputedField::DisplayText() const {
  const ValueCell* cell = ShownCell();
  return cell == nullptr ? std::u16string() : FieldValueText(*this, *cell);
}

std::u16string ComputedField::RawDisplayText() const {
  const ValueCell* cell = ShownCell();
  return cell == nullptr ? std::u16string() : ValueToText(*cell).text;
}

bool ComputedField::SetFormula(std::u16string_view text) {
  Variable* variable = BoundVariable();
  if (variable == nullptr) return false;
  ReleaseValue(variable->value);
  return CompileFormula(variable->value, PositionBytes{}, text);
}

}  // namespace kavel
