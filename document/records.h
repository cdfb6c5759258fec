// The record layer of calculator files: RecordTag, RecordWriter and RecordReader with counted
// strings, cells and values (a cell and what follows it: a text, or a formula's result, code,
// result text and text-literal records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/value_cell.h"

namespace kavel {

class FileStream;

enum RecordTag : std::uint16_t {
  TagHeader = 1,
  TagEnd = 2,
  TagPath = 3,
  TagVariable = 4,
  TagFormBegin = 5,
  TagFormEnd = 6,
  TagInputField = 7,
  TagComputedField = 8,
  TagComboField = 9,
  TagFieldsStyle = 10,
  TagTextLiteral = 11,
};

inline constexpr std::uint16_t kFileVersion = 1;
inline constexpr std::size_t kCellSize = sizeof(ValueCell);
inline constexpr std::size_t kRecordHeaderSize = 4;

// Where a value is stored decides which types it may have.
enum class ValueSlot {
  Variable,   // plain values and formulas
  ComboItem,  // plain values, formulas and NoValue
  Result,     // a formula's result: plain values only
};

// Bytes a counted string takes: u16 count, the units and a closing 0. Texts longer than a count
// can say are stored cut to 65535 units.
std::size_t CountedStringSize(std::u16string_view text);
// Bytes of a value's cell and what follows it, without a formula's text-literal records.
std::size_t ValueSize(const ValueCell& cell);
// Bytes of a formula's text-literal records (0 for any other value).
std::size_t LiteralRecordsSize(const ValueCell& cell);

class RecordWriter {
 public:
  explicit RecordWriter(FileStream& stream) : stream_(stream) {}

  void Header(RecordTag tag, std::size_t bodyLength);  // the length is written modulo 65536
  void U8(std::uint8_t value);
  void U16(std::uint16_t value);
  void U32(std::uint32_t value);
  void I32(std::int32_t value);
  void CountedString(std::u16string_view text);
  // The cell's type and the payload its type uses; reserved and unused bytes are written 0, and
  // so are the pool index of a Text and the address of a Formula, which mean nothing in a file.
  void Cell(const ValueCell& cell);
  // The cell, then its text, or its formula's result, code, result text and literal records.
  void Value(const ValueCell& cell);

 private:
  void Formula(const FormulaRecord& record);
  FileStream& stream_;
};

// Reads fail softly: after the first failure (error 13 pending) every read gives zeros and
// empty texts, and no count or length read from the file allocates more than the bytes left in
// it can fill.
class RecordReader {
 public:
  explicit RecordReader(FileStream& stream) : stream_(stream) {}

  bool Failed() const { return failed_; }
  // Marks the file unsound: error 13.
  void Fail();

  std::uint8_t U8() { return Number<std::uint8_t>(); }
  std::uint16_t U16() { return Number<std::uint16_t>(); }
  std::uint32_t U32() { return Number<std::uint32_t>(); }
  std::int32_t I32() { return Number<std::int32_t>(); }
  std::u16string CountedString();
  ValueCell Cell();
  void Skip(std::size_t n);
  // Reads what RecordWriter::Value wrote into an Empty cell. A type the slot does not allow, or
  // code that fails verification, is error 13 and leaves the cell Empty. A formula enters the
  // pools only once all of it, literals included, has been read.
  void Value(ValueCell& cell, ValueSlot slot);

 private:
  // A little-endian number; 0 when the file has already failed.
  template <class T>
  T Number() {
    T value{};
    Bytes(&value, sizeof value);
    return value;
  }
  bool Bytes(void* bytes, std::size_t n);
  void Formula(ValueCell& cell);
  FileStream& stream_;
  bool failed_ = false;
};

}  // namespace kavel
