// The record layer of calculator files: RecordTag, RecordWriter and RecordReader with counted
// strings, cells and values.
//
// A file is a sequence of records: u16 tag, u16 length of the body (modulo 65536; readers use it
// only to skip a tag they do not know), the body. Numbers are little-endian and unaligned; a
// counted string is a u16 count n, n UTF-16 units and a closing 0 (a longer text fails the write).
// Records in the order they are written:
//
//   1  TagHeader         u16 version: 1, or the version of the newest record the file holds
//                        (below); 0 and 1 are read alike. A reader refuses a version above its
//                        newest.
//   3  TagPath           counted string: the path saved at (a reader keeps the path it opened)
//   4  TagVariable       counted string name; u8 orphaned (1 or 0); value
//  11  TagTextLiteral    counted string: the text of one OpText of the formula just before; one
//                        record per OpText, in code order, directly after its TagVariable
//   5  TagFormBegin      (no body)
//  10  TagFieldsStyle    i32 fields style
//   7  TagInputField     i32 variable index (-1 none); i32 input kind; counted string title
//   8  TagComputedField  i32 variable index; counted string title
//   9  TagComboField     i32 selected index; i32 variable index; counted string title; i32 item
//                        count; per item: counted string text, value, and for a formula its
//                        TagTextLiteral records, inside this record's body
//  13  TagTableField     (version 3) i32 variable index; counted string title; u32 column count C
//                        (1 to 256); C counted strings, the column names; u32 row count R (at
//                        most what 4 194 304 cells hold); R x C values, row by row, each a plain
//                        value (no formula). Its length may wrap: it is read by its counts.
//  12  TagFieldProperties  (version 2) the properties of the field whose record is just before:
//                        u16 entry count; per entry u16 property id, u32 length, the value
//                        (document/field_properties.cpp lists the ids); only after a field
//                        record, once. Written only for a field that has a property.
//   6  TagFormEnd        (no body)
//  14  TagCalculatorProperties  (version 3) what belongs to the whole calculator: u16 entry count;
//                        per entry u16 id, u32 length, the value, as in TagFieldProperties
//                        (document/calculator_properties.cpp lists the ids: its examples); once.
//                        Written only for a calculator that has examples.
//   2  TagEnd            (no body)
//
// In a file of version 0 or 1 every tag above 11 is skipped by its length, as readers always did;
// in a file of version 2 so is every tag above 12, in version 3 every tag above 14. A record an
// older reader cannot read makes the file the version that holds it, which that reader refuses
// ("File read error") rather than read a part of it and save the rest away. A table field's
// variable record holds the empty value: the range it holds in memory names the table by its
// place in memory.
//
// A value is a 12-byte cell (type, three reserved bytes, eight payload bytes; bytes its type does
// not use, a Text's pool index and a Formula's address are written 0), then
//   Text:     counted string
//   Formula:  the result cell; u32 code length L; L bytes of code ending in OpEnd, each OpText's
//             pool index written 0; the result's counted string when the result is a Text
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  TagFieldProperties = 12,
  TagTableField = 13,
  TagCalculatorProperties = 14,
};

// The version of files that use only the records above up to TagTextLiteral: what every
// calculator without field properties is written as, byte for byte as before them.
inline constexpr std::uint16_t kPlainFileVersion = 1;
// Files with field properties.
inline constexpr std::uint16_t kPropertiesFileVersion = 2;
// Files with table fields or examples (and field properties or not): both came in one release,
// whose readers know both records.
inline constexpr std::uint16_t kTablesFileVersion = 3;
inline constexpr std::uint16_t kExamplesFileVersion = kTablesFileVersion;
inline constexpr std::uint16_t kNewestFileVersion = kTablesFileVersion;
inline constexpr std::size_t kRecordHeaderSize = 4;

// Where a value is stored decides which types it may have.
enum class ValueSlot {
  Variable,   // plain values and formulas
  ComboItem,  // plain values, formulas and NoValue
  Result,     // a formula's result: plain values only
  FieldFormula,  // a field's own formula (a rule, a condition): formulas only
};

// Writes to the file, or, inside Record, to the body being measured.
class RecordWriter {
 public:
  // Writes reach the stream in pieces of 64 KiB, the last one when the writer goes: a write per
  // number made saving a big calculator slow.
  explicit RecordWriter(FileStream& stream) : stream_(stream) {}
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // One record: the tag, the length of the body writeBody(RecordWriter&) writes, the body.
  // The body goes straight into this writer's buffer, which is not flushed until the outermost
  // record is complete: its u16 length (modulo 65536) is filled in then.
  template <class WriteBody>
  void Record(RecordTag tag, WriteBody&& writeBody) {
    U16(tag);
    const std::size_t lengthAt = body_.size();
    U16(0);
    ++openRecords_;
    writeBody(*this);
    --openRecords_;
    PatchRecordLength(lengthAt);
    FlushWhenFull();
  }
  void Record(RecordTag tag) {  // a record without a body
    U16(tag);
    U16(0);
  }
  // One entry inside a record's body: the id, the u32 length of what writeBody writes to this
  // writer, that. The length is filled in once the value is written.
  template <class WriteBody>
  void Entry(std::uint16_t id, WriteBody&& writeBody) {
    U16(id);
    const std::size_t lengthAt = body_.size();
    U32(0);
    writeBody(*this);
    PatchLength(lengthAt);
  }
  // Whether a text was longer than a counted string holds (error 2016 pending): what was
  // written is not the calculator and must not be kept.
  bool Failed() const { return failed_; }

  void U8(std::uint8_t value);
  void U16(std::uint16_t value);
  void U32(std::uint32_t value);
  void I32(std::int32_t value);
  void F64(double value);
  void CountedString(std::u16string_view text);
  // The cell's type and the payload its type uses; reserved and unused bytes are written 0, and
  // so are the pool index of a Text and the address of a Formula, which mean nothing in a file.
  void Cell(const ValueCell& cell);
  // The cell, then its text, or its formula's result, code and result text.
  void Value(const ValueCell& cell);
  // A formula's TagTextLiteral records; nothing for any other value.
  void TextLiterals(const ValueCell& cell);

 private:
  void Bytes(const void* bytes, std::size_t n);
  void Flush();
  void FlushWhenFull();
  // The u32 at the offset of the body becomes the count of the bytes written after it.
  void PatchLength(std::size_t lengthAt);
  // The u16 at the offset becomes that count modulo 65536.
  void PatchRecordLength(std::size_t lengthAt);
  void Formula(const FormulaRecord& record);

  FileStream& stream_;
  std::vector<std::uint8_t> body_;  // what waits to be written to the stream
  int openRecords_ = 0;             // records whose length is not filled in yet
  bool failed_ = false;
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
  // Bytes read so far, and left in the file.
  std::uint64_t Position() const;
  std::uint64_t Remaining() const;
  // A double, as its eight bytes.
  double F64() { return Number<double>(); }
  // Reads what RecordWriter::Value and TextLiterals wrote into an Empty cell. A type the slot
  // does not allow, or code that fails verification, is error 13 and leaves the cell Empty. A
  // formula enters the pools only once all of it, literals included, has been read.
  void Value(ValueCell& cell, ValueSlot slot);
  // The entries of a properties record: a u16 count, then per entry a u16 id, a u32 length and
  // the value, which readValue(id, length) reads and which must fill its length exactly. Ids
  // ascend, so none is given twice.
  template <class ReadValue>
  void Entries(ReadValue&& readValue) {
    const std::uint16_t count = U16();
    std::uint16_t previous = 0;
    for (std::uint16_t i = 0; i < count && !Failed(); ++i) {
      const std::uint16_t id = U16();
      const std::uint32_t length = U32();
      if (Failed()) return;
      if (id <= previous || length > Remaining()) return Fail();
      previous = id;
      const std::uint64_t start = Position();
      readValue(id, length);
      if (!Failed() && Position() - start != length) Fail();
    }
  }
  // Code may name variables stored after it, so the names are checked once the whole list is
  // read, against the highest the verifier reported. A formula naming a variable beyond the
  // list loses its code and result, which leaves the empty formula: error 13.
  void CheckVariablesNamed(std::size_t variableCount);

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
  std::size_t variablesNamed_ = 0;  // one more than the highest index any formula read names
  std::vector<std::pair<FormulaRecord*, std::size_t>> formulasNaming_;  // with their counts
};

}  // namespace kavel
