// ValueCell: the 12-byte tagged value every part of the engine handles, and the error codes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace kavel {

static_assert(std::endian::native == std::endian::little,
              "cells, code blocks and files are little-endian and read in place");

enum class ValueType : std::uint8_t {
  Empty = 0,
  Logical = 1,
  Error = 2,
  Text = 3,
  Number = 4,
  Formula = 5,
  CellRef = 6,
  RangeRef = 7,
  SheetCellRef = 8,
  SheetRangeRef = 9,
  ReturnAddress = 10,
  Integer = 11,
  NoValue = 12,
  DateTime = 13,
};

enum ErrorCode : std::int32_t {
  ErrNull = 0,
  ErrDiv0 = 7,
  ErrValue = 15,
  ErrRef = 23,
  ErrName = 29,
  ErrNum = 36,
  ErrNA = 42,
};

struct FormulaRecord;

// Type byte, three reserved bytes, eight payload bytes. Payload bytes a type does not use are
// not significant and are left as they were when a cell is written.
struct ValueCell {
  ValueType type = ValueType::Empty;
  std::uint8_t reserved[3] = {};
  std::uint8_t payload[8] = {};

  std::int32_t Int32() const { return Load<std::int32_t>(); }
  double Double() const { return Load<double>(); }
  FormulaRecord* Record() const { return Load<FormulaRecord*>(); }

  void SetInt32(ValueType t, std::int32_t v) { type = t; Store(v); }
  void SetDouble(ValueType t, double v) { type = t; Store(v); }
  void SetRecord(FormulaRecord* r) { type = ValueType::Formula; Store(r); }

  bool IsNumeric() const { return type == ValueType::Number || type == ValueType::DateTime; }

 private:
  template <class T>
  T Load() const {
    T v;
    std::memcpy(&v, payload, sizeof v);
    return v;
  }
  template <class T>
  void Store(T v) {
    std::memcpy(payload, &v, sizeof v);
  }
};

static_assert(sizeof(ValueCell) == 12);
static_assert(offsetof(ValueCell, type) == 0);
static_assert(offsetof(ValueCell, payload) == 4);
static_assert(sizeof(FormulaRecord*) <= 8);

inline ValueCell EmptyCell() { return ValueCell{}; }

// Copies the type and the payload, each with one store of its own size, the sizes the
// interpreter reads them back with; the reserved bytes are not significant and are not copied.
// A plain copy stores the payload in two parts, and a load of the whole payload right after
// has to wait until both reach the cache.
inline void CopyCellBytes(const ValueCell& from, ValueCell& to) {
  to.type = from.type;
  std::memcpy(to.payload, from.payload, sizeof to.payload);
}
inline ValueCell NumberCell(double v) { ValueCell c; c.SetDouble(ValueType::Number, v); return c; }
inline ValueCell DateTimeCell(double v) { ValueCell c; c.SetDouble(ValueType::DateTime, v); return c; }
inline ValueCell LogicalCell(std::int32_t v) { ValueCell c; c.SetInt32(ValueType::Logical, v); return c; }
inline ValueCell ErrorCell(std::int32_t code) { ValueCell c; c.SetInt32(ValueType::Error, code); return c; }
inline ValueCell TextCell(std::int32_t index) { ValueCell c; c.SetInt32(ValueType::Text, index); return c; }

// "!!Div0" and the like; any code without a name displays as "Err%i".
std::u16string ErrorDisplayText(std::int32_t code);

// The name of each type a value shown to the user can have ("Empty", "Logical", "Error", "Text",
// "Number", "DateTime"), as JSON and the build comparison write it; none for the others.
std::optional<std::string_view> ValueTypeName(ValueType type);

enum class EvalState : std::uint8_t { NotEvaluated = 0, Evaluating = 1, Evaluated = 2 };

#pragma pack(push, 1)
// 27 bytes, owned by exactly one Formula cell.
struct FormulaRecord {
  ValueCell result;
  std::uint8_t position[6] = {};
  std::int32_t code = -1;  // CodePool index of the compiled block; -1 when none
  std::uint8_t unused[4] = {};
  EvalState state = EvalState::NotEvaluated;
};
#pragma pack(pop)
static_assert(sizeof(FormulaRecord) == 27);
static_assert(offsetof(FormulaRecord, position) == 12);
static_assert(offsetof(FormulaRecord, code) == 18);
static_assert(offsetof(FormulaRecord, state) == 26);

// Reference-count bookkeeping of cells (the pools are in pools.h). Only Text and Formula cells
// own anything; the others are settled inline, without a call.
void ReleaseOwnedValue(ValueCell& cell);
void AddTextReference(const ValueCell& text);
inline void ReleaseValue(ValueCell& cell) {
  if (cell.type == ValueType::Text || cell.type == ValueType::Formula) ReleaseOwnedValue(cell);
  cell.type = ValueType::Empty;
}
inline void CopyValue(const ValueCell& source, ValueCell& destination) {
  CopyCellBytes(source, destination);
  if (source.type == ValueType::Text) AddTextReference(source);
}
void MakeText(ValueCell& cell, std::u16string_view characters);
std::u16string_view TextOf(const ValueCell& cell);

// A new FormulaRecord owning the given code block reference; the cell becomes its owner.
FormulaRecord* NewFormulaRecord(std::int32_t codeIndex);

}  // namespace kavel
