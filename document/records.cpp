#include "document/records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "document/code_verifier.h"
#include "document/file_stream.h"
#include "engine/error_slot.h"
#include "engine/opcodes.h"
#include "engine/pools.h"

namespace kavel {
namespace {

constexpr std::size_t kMaxCountedUnits = std::numeric_limits<std::uint16_t>::max();
constexpr std::size_t kWritePiece = 64 * 1024;

// A record that lost its code is written as the empty formula, which reads back.
constexpr std::array<std::uint8_t, 2> kEmptyFormulaCode = {OpEmpty, OpEnd};

std::span<const std::uint8_t> CodeOf(const FormulaRecord& record) {
  // CheckVariablesNamed sets code to -1 when it takes a formula's code away.
  if (record.code < 0) return kEmptyFormulaCode;
  return Codes().Code(record.code);
}

// The operand is the offset in the code of a literal's 32-bit index into the string pool.
std::u16string_view LiteralText(std::span<const std::uint8_t> code, std::size_t operand) {
  return Strings().Text(ReadS32(&code[operand]));
}

bool IsPlainType(ValueType type) {
  switch (type) {
    case ValueType::Empty:
    case ValueType::Logical:
    case ValueType::Error:
    case ValueType::Text:
    case ValueType::Number:
    case ValueType::DateTime:
      return true;
    default:
      return false;
  }
}

bool Allows(ValueSlot slot, ValueType type) {
  switch (slot) {
    case ValueSlot::Result:
      return IsPlainType(type);
    case ValueSlot::Variable:
      return IsPlainType(type) || type == ValueType::Formula;
    case ValueSlot::ComboItem:
      return IsPlainType(type) || type == ValueType::Formula || type == ValueType::NoValue;
    case ValueSlot::FieldFormula:
      return type == ValueType::Formula;
  }
  return false;
}

}  // namespace

RecordWriter::~RecordWriter() {
  Flush();
}

void RecordWriter::Bytes(const void* bytes, std::size_t n) {
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  body_.insert(body_.end(), first, first + n);
}

void RecordWriter::Flush() {
  if (body_.empty()) return;
  stream_.Write(body_.data(), body_.size());
  body_.clear();
}

// Between records only: an open record's length is still to be filled in.
void RecordWriter::FlushWhenFull() {
  if (openRecords_ == 0 && body_.size() >= kWritePiece) Flush();
}

void RecordWriter::PatchLength(std::size_t lengthAt) {
  const auto length =
      static_cast<std::uint32_t>(body_.size() - lengthAt - sizeof(std::uint32_t));
  std::memcpy(&body_[lengthAt], &length, sizeof length);
}

void RecordWriter::PatchRecordLength(std::size_t lengthAt) {
  const auto length = static_cast<std::uint16_t>(body_.size() - lengthAt - sizeof(std::uint16_t));
  std::memcpy(&body_[lengthAt], &length, sizeof length);
}

void RecordWriter::U8(std::uint8_t value) {
  Bytes(&value, sizeof value);
}
void RecordWriter::U16(std::uint16_t value) {
  Bytes(&value, sizeof value);
}
void RecordWriter::U32(std::uint32_t value) {
  Bytes(&value, sizeof value);
}
void RecordWriter::I32(std::int32_t value) {
  Bytes(&value, sizeof value);
}
void RecordWriter::F64(double value) {
  Bytes(&value, sizeof value);
}

// A text the count cannot hold fails the write rather than being stored cut.
void RecordWriter::CountedString(std::u16string_view text) {
  // Counts UTF-16 units, not characters, so a surrogate pair takes two.
  if (text.size() > kMaxCountedUnits) {
    SetError(Message::TextTooLong);
    failed_ = true;
    return;
  }
  U16(static_cast<std::uint16_t>(text.size()));
  Bytes(text.data(), text.size() * sizeof(char16_t));
  // The closing 0 is not part of the count: "ab" takes 2 + 4 + 2 = 8 bytes.
  U16(0);
}

// A range is written as the empty value: which table it names means nothing in a file, and the
// table field's own record puts the range back into its variable.
void RecordWriter::Cell(const ValueCell& cell) {
  std::array<std::uint8_t, sizeof(ValueCell)> bytes = {};
  bytes[0] = static_cast<std::uint8_t>(cell.type == ValueType::RangeRef ? ValueType::Empty : cell.type);
  std::size_t payloadUsed = 0;
  switch (cell.type) {
    case ValueType::Logical:
    case ValueType::Error:
    case ValueType::Integer:
      payloadUsed = sizeof(std::int32_t);
      break;
    case ValueType::Number:
    case ValueType::DateTime:
      payloadUsed = sizeof(double);
      break;
    default:
      break;
  }
  std::copy_n(cell.payload, payloadUsed, bytes.begin() + offsetof(ValueCell, payload));
  Bytes(bytes.data(), bytes.size());
}

void RecordWriter::Value(const ValueCell& cell) {
  Cell(cell);
  if (cell.type == ValueType::Text) CountedString(TextOf(cell));
  if (cell.type == ValueType::Formula) Formula(*cell.Record());
}

// The literals' pool indices mean nothing in a file and are written 0, so that a calculator
// always gives the same bytes. Written inside a record, so the code's bytes stay in the buffer
// to be patched.
void RecordWriter::Formula(const FormulaRecord& record) {
  Cell(record.result);
  const auto code = CodeOf(record);
  U32(static_cast<std::uint32_t>(code.size()));
  const std::size_t codeAt = body_.size();
  Bytes(code.data(), code.size());
  ForEachInstruction(code, [this, codeAt](std::size_t at, std::uint8_t op) {
    if (op == OpText) std::fill_n(&body_[codeAt + at + 1], sizeof(std::int32_t), 0);
  });
  if (record.result.type == ValueType::Text) CountedString(TextOf(record.result));
}

void RecordWriter::TextLiterals(const ValueCell& cell) {
  if (cell.type != ValueType::Formula) return;
  const auto code = CodeOf(*cell.Record());
  ForEachInstruction(code, [this, code](std::size_t at, std::uint8_t op) {
    if (op != OpText) return;
    Record(TagTextLiteral,
           [&](RecordWriter& body) { body.CountedString(LiteralText(code, at + 1)); });
  });
}

void RecordReader::Fail() {
  failed_ = true;
  SetError(Message::FileReadError);
}

// After a failure the stream is no longer touched and the caller gets zeros, so several fields can
// be read in a row and Failed checked once.
bool RecordReader::Bytes(void* bytes, std::size_t n) {
  if (failed_) {
    std::fill_n(static_cast<std::uint8_t*>(bytes), n, 0);
    return false;
  }
  if (!stream_.Read(bytes, n)) failed_ = true;
  return !failed_;
}

// The count plus one units are read; the last unit is the closing 0 whatever the file holds.
std::u16string RecordReader::CountedString() {
  const std::size_t count = U16();
  if (failed_) return {};
  // Checked before the allocation, so a count the file cannot satisfy reserves nothing. A count of
  // 3 needs 8 bytes with the closing 0.
  if ((count + 1) * sizeof(char16_t) > stream_.Remaining()) {
    Fail();
    return {};
  }
  std::u16string text(count + 1, u'\0');
  Bytes(text.data(), text.size() * sizeof(char16_t));
  text.pop_back();
  return failed_ ? std::u16string() : text;
}

ValueCell RecordReader::Cell() {
  ValueCell cell;
  // The type is whatever the file holds, and a Text or Formula payload means nothing here. Callers
  // check the type with Allows before using the cell.
  Bytes(&cell, sizeof cell);
  return cell;
}

void RecordReader::Skip(std::size_t n) {
  std::array<std::uint8_t, 256> discarded;
  // Reads in pieces of at most 256 bytes: 600 go as 256, 256 and 88.
  while (n > 0 && !failed_) {
    const std::size_t part = std::min(n, discarded.size());
    Bytes(discarded.data(), part);
    n -= part;
  }
}

std::uint64_t RecordReader::Position() const {
  return stream_.Total();
}

std::uint64_t RecordReader::Remaining() const {
  return stream_.Remaining();
}

void RecordReader::Value(ValueCell& cell, ValueSlot slot) {
  const ValueCell read = Cell();
  if (failed_) return;
  // Every failure in this method or in Formula leaves the caller's cell as it was, since it is
  // assigned last.
  if (!Allows(slot, read.type)) return Fail();
  if (read.type == ValueType::Formula) return Formula(cell);
  if (read.type != ValueType::Text) {
    cell = read;
    return;
  }
  const std::u16string text = CountedString();
  if (!failed_) MakeText(cell, text);
}

// Result cell, u32 L, L bytes of code, the result's text when it is a Text, then one
// text-literal record per OpText in code order (its tag and length are not checked).
void RecordReader::Formula(ValueCell& cell) {
  const ValueCell result = Cell();
  if (!failed_ && !Allows(ValueSlot::Result, result.type)) Fail();
  const std::uint32_t length = U32();
  // The length can claim up to 4 GB, so it is compared with the rest of the file before the vector
  // is sized.
  if (!failed_ && length > stream_.Remaining()) Fail();
  if (failed_) return;
  std::vector<std::uint8_t> code(length);
  Bytes(code.data(), code.size());
  const std::u16string resultText = result.type == ValueType::Text ? CountedString() : u"";
  if (failed_) return;
  // Must come before TextLiteralOperands walks the code and before anything enters a pool.
  const auto variablesNamed = VerifyBlock(code);
  if (!variablesNamed) return Fail();

  const std::vector<std::size_t> operands = TextLiteralOperands(code);
  std::vector<std::u16string> literals;
  for (std::size_t i = 0; i < operands.size() && !failed_; ++i) {
    Skip(kRecordHeaderSize);
    literals.push_back(CountedString());
  }
  // All literals are read before the first is added to the pool, so a file that ends early leaves
  // no references behind.
  if (failed_) return;

  // The block owns one reference to each of its literals.
  for (std::size_t i = 0; i < operands.size(); ++i) {
    const std::int32_t index = Strings().Add(literals[i]);
    // Overwrites whatever index the file held. An operand can lie at any offset, so the index is
    // copied by bytes rather than through an int32 pointer.
    std::memcpy(&code[operands[i]], &index, sizeof index);
  }
  FormulaRecord* record = NewFormulaRecord(Codes().Add(code));
  if (result.type == ValueType::Text) {
    MakeText(record->result, resultText);
  } else {
    record->result = result;
  }
  cell.SetRecord(record);
  // Formulas that name no variable fit any calculator and need no later check.
  if (*variablesNamed > 0) formulasNaming_.emplace_back(record, *variablesNamed);
  variablesNamed_ = std::max(variablesNamed_, *variablesNamed);
}

// With 3 variables, a formula whose count is 3 stays and one whose count is 4 loses its code and
// result. formulasNaming_ holds plain pointers, so the records read must still exist when this is
// called.
void RecordReader::CheckVariablesNamed(std::size_t variableCount) {
  if (variablesNamed_ <= variableCount) return;
  for (auto [record, variablesNamed] : formulasNaming_) {
    if (variablesNamed <= variableCount) continue;
    Codes().Release(record->code);
    // Marks the code as gone, so that CodeOf gives the empty formula instead of looking up a
    // released block.
    record->code = -1;
    ReleaseValue(record->result);
  }
  // The read still counts as failed, although the formulas left behind no longer name a variable
  // that does not exist.
  Fail();
}

}  // namespace kavel
