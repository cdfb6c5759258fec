#include "engine/value_cell.h"

#include <memory>
#include <string>

#include "engine/pools.h"

namespace kavel {

std::u16string ErrorDisplayText(std::int32_t code) {
  switch (code) {
    case ErrNull: return u"!!Null";
    case ErrDiv0: return u"!!Div0";
    case ErrValue: return u"!!Val";
    case ErrRef: return u"!!Ref";
    case ErrName: return u"!!Name";
    case ErrNum: return u"!!Num";
    case ErrNA: return u"!!NA";
  }
  const std::string digits = "Err" + std::to_string(code);
  return std::u16string(digits.begin(), digits.end());
}

FormulaRecord* NewFormulaRecord(std::int32_t codeIndex) {
  auto record = std::make_unique<FormulaRecord>();
  record->code = codeIndex;
  return record.release();
}

void ReleaseValue(ValueCell& cell) {
  if (cell.type == ValueType::Text) {
    Strings().Release(cell.Int32());
  } else if (cell.type == ValueType::Formula) {
    std::unique_ptr<FormulaRecord> record(cell.Record());
    ReleaseValue(record->result);
    Codes().Release(record->code);
  }
  cell.type = ValueType::Empty;
}

void CopyValue(const ValueCell& source, ValueCell& destination) {
  destination = source;
  if (source.type == ValueType::Text) Strings().AddRef(source.Int32());
}

void MakeText(ValueCell& cell, std::u16string_view characters) {
  cell.SetInt32(ValueType::Text, Strings().Add(characters));
}

std::u16string_view TextOf(const ValueCell& cell) { return Strings().Text(cell.Int32()); }

}  // namespace kavel
