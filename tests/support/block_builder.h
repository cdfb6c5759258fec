// Builds compiled blocks by hand, for tests and benchmarks of the interpreter.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/opcodes.h"
#include "engine/pools.h"
#include "engine/value_cell.h"

namespace kavel::testing {

// Appends opcodes and their operands to one byte vector, each call returning the builder so that
// calls chain. Blocks nest by copying a finished part's bytes into another builder, which works
// because jumps hold distances, not positions. The end marker is added only when a cell is made,
// so parts stay open for nesting.
class BlockBuilder {
 public:
  BlockBuilder& Op(std::uint8_t opcode) { return Byte(opcode); }
  BlockBuilder& Number(double v) { return Op(OpNumber).Raw(v); }
  BlockBuilder& DateTime(double v) { return Op(OpDateTime).Raw(v); }
  BlockBuilder& Logical(bool v) { return Op(OpLogical).Byte(v ? 1 : 0); }
  // Widened because Raw writes as many bytes as its argument's type has: this operand takes two.
  BlockBuilder& Error(std::uint8_t code) { return Op(OpError).Raw(std::uint16_t{code}); }
  BlockBuilder& Variable(std::uint16_t index) { return Op(OpVariable).Raw(index); }
  BlockBuilder& Call(std::uint16_t function, std::uint8_t count) {
    return Op(OpCall).Raw(function).Byte(count);
  }
  // The literal's reference belongs to the block.
  BlockBuilder& Text(std::u16string_view text) {
    return Op(OpText).Raw(Strings().Add(text));
  }
  BlockBuilder& Jump(std::int16_t distance) { return Op(OpJump).Raw(distance); }
  BlockBuilder& JumpIfFalse(std::int16_t distance) { return Op(OpJumpIfFalse).Raw(distance); }

  BlockBuilder& Append(const BlockBuilder& other) {
    // A text literal's pool index is copied as plain bytes; no reference is added for the copy.
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    return *this;
  }
  // If(condition, then[, else]) in the compiled jump form.
  BlockBuilder& If(const BlockBuilder& condition, const BlockBuilder& then) {
    const auto t = static_cast<std::int16_t>(then.Size());
    // JumpIfFalse spans the then part and the 3-byte Jump, reaching the Call. Jump holds one less
    // than the bytes it passes: 3 for the 4-byte Call.
    return Append(condition).JumpIfFalse(t + 3).Append(then).Jump(3).Call(
        kIfFunction, CallCountByte(2, true));
  }
  BlockBuilder& If(const BlockBuilder& condition, const BlockBuilder& then,
                   const BlockBuilder& otherwise) {
    const auto t = static_cast<std::int16_t>(then.Size());
    const auto e = static_cast<std::int16_t>(otherwise.Size());
    // With two Number branches of 9 bytes each, JumpIfFalse holds 12 and reaches the else part;
    // the first Jump holds 15 for the 16 bytes after it: 9 of else, 3 of Jump, 4 of Call.
    return Append(condition).JumpIfFalse(t + 3).Append(then).Jump(e + 6).Append(otherwise)
        .Jump(3).Call(kIfFunction, CallCountByte(3, true));
  }

  std::size_t Size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  // A Formula cell owning a record of the block (with OpEnd appended).
  ValueCell Formula() {
    // Working on a copy keeps OpEnd out of bytes_, so the builder can still be extended or
    // appended elsewhere.
    std::vector<std::uint8_t> code = bytes_;
    code.push_back(OpEnd);
    ValueCell cell;
    cell.SetRecord(NewFormulaRecord(Codes().Add(code)));
    return cell;
  }

 private:
  BlockBuilder& Byte(std::uint8_t b) {
    bytes_.push_back(b);
    return *this;
  }
  template <class T>
  BlockBuilder& Raw(T v) {
    std::uint8_t raw[sizeof v];
    // Copies the value in the machine's own byte order, with no alignment needed in the block.
    std::memcpy(raw, &v, sizeof v);
    bytes_.insert(bytes_.end(), raw, raw + sizeof v);
    return *this;
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace kavel::testing
