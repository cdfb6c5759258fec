#include "engine/value_cell.h"

#include <memory>
#include <string>
#include <vector>

#include <sanitizer/asan_interface.h>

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

std::optional<std::string_view> ValueTypeName(ValueType type) {
  switch (type) {
    case ValueType::Empty: return "Empty";
    case ValueType::Logical: return "Logical";
    case ValueType::Error: return "Error";
    case ValueType::Text: return "Text";
    case ValueType::Number: return "Number";
    case ValueType::DateTime: return "DateTime";
    default: return std::nullopt;
  }
}

namespace {

// Records are handed out from slabs in the order they are made, so a recalculation walks them
// through memory in order instead of across the heap: scattered, they made every pass over a
// large calculator wait on the cache. A freed record's place is the next one handed out.
class FormulaRecordSlabs {
 public:
  FormulaRecord* New() {
    if (free_.empty()) AddSlab();
    FormulaRecord* record = free_.back();
    free_.pop_back();
    ASAN_UNPOISON_MEMORY_REGION(record, sizeof *record);
    *record = FormulaRecord{};
    return record;
  }

  void Delete(FormulaRecord* record) {
    free_.push_back(record);
    ASAN_POISON_MEMORY_REGION(record, sizeof *record);
  }

 private:
  static constexpr std::size_t kSlabRecords = 1024;

  void AddSlab() {
    auto& slab = slabs_.emplace_back(std::make_unique<FormulaRecord[]>(kSlabRecords));
    for (std::size_t i = kSlabRecords; i-- > 0;) Delete(&slab[i]);
  }

  std::vector<std::unique_ptr<FormulaRecord[]>> slabs_;
  std::vector<FormulaRecord*> free_;
};

// Never destroyed: a record released by another object's destructor at exit still has a home.
FormulaRecordSlabs& Records() {
  static auto& slabs = *new FormulaRecordSlabs;
  return slabs;
}

}  // namespace

FormulaRecord* NewFormulaRecord(std::int32_t codeIndex) {
  FormulaRecord* record = Records().New();
  record->code = codeIndex;
  return record;
}

void ReleaseOwnedValue(ValueCell& cell) {
  if (cell.type == ValueType::Text) {
    Strings().Release(cell.Int32());
  } else if (cell.type == ValueType::Formula) {
    FormulaRecord* record = cell.Record();
    ReleaseValue(record->result);
    Codes().Release(record->code);
    Records().Delete(record);
  }
  cell.type = ValueType::Empty;
}

void AddTextReference(const ValueCell& text) { Strings().AddRef(text.Int32()); }

void MakeText(ValueCell& cell, std::u16string_view characters) {
  cell.SetInt32(ValueType::Text, Strings().Add(characters));
}

std::u16string_view TextOf(const ValueCell& cell) { return Strings().Text(cell.Int32()); }

}  // namespace kavel
