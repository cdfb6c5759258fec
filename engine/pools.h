// The engine's two reference-counted pools: texts and compiled code blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/opcodes.h"

namespace kavel {

// A table of reference-counted blocks addressed by a 32-bit index. Free slots form a chain
// through the slot array, most recently freed first; one free slot always exists.
class IndexedPool {
 public:
  IndexedPool();
  ~IndexedPool();
  IndexedPool(const IndexedPool&) = delete;
  IndexedPool& operator=(const IndexedPool&) = delete;

  // The item is the data followed by zeroBytes zero bytes.
  std::int32_t Add(const void* data, std::size_t byteLength, std::size_t zeroBytes = 0);
  // A new item of byteLength bytes the caller fills in.
  std::int32_t Allocate(std::size_t byteLength);
  // Moves the item to a new block of byteLength bytes whose first keptBytes are the item's; its
  // index and references stay. On a failed allocation the item is left as it was.
  void* Reallocate(std::int32_t index, std::size_t keptBytes, std::size_t byteLength);
  std::int32_t AddRef(std::int32_t index);
  void Release(std::int32_t index);
  void* Item(std::int32_t index) const { return slots_[index].data; }
  void Clear();

  std::int32_t RefCount(std::int32_t index) const;
  std::int32_t SlotCount() const { return slotCount_; }
  std::int32_t FreeHead() const { return freeHead_; }

 private:
  struct Header {
    std::int32_t refCount;
    std::int32_t unused;
  };
  // An occupied slot holds the item's data address; a free one the index of the next free slot.
  union Slot {
    std::byte* data;
    std::intptr_t nextFree;
  };

  static Header* HeaderOf(std::byte* data) { return reinterpret_cast<Header*>(data) - 1; }
  void AppendFreeSlot();
  void Reset();

  std::unique_ptr<Slot[]> slots_;
  std::int32_t slotCount_ = 0;
  std::int32_t capacity_ = 0;
  std::int32_t freeHead_ = -1;
};

// The most UTF-16 units a text value holds: what a file's counted string can store.
inline constexpr std::size_t kMaxTextUnits = 65535;

// Zero-terminated UTF-16 texts. Index -1 is the shared empty text; Add never looks for an equal
// text already in the pool. Each item starts with the text's length and the units it has room
// for, so a length is known without a scan and a text can grow where it is.
class StringPool {
 public:
  // The text up to its first zero unit, if it has one, as a new item.
  std::int32_t Add(std::u16string_view text);
  // The text of index followed by tail; the caller's reference to index passes to the result.
  // When that reference is the only one, the item grows in place with room to spare, so a chain
  // of appends copies each unit a bounded number of times; otherwise the result is a new item.
  // tail must not view the item of index. On a failed allocation nothing has changed.
  std::int32_t Append(std::int32_t index, std::u16string_view tail);
  std::int32_t AddRef(std::int32_t index) { return pool_.AddRef(index); }
  void Release(std::int32_t index) { pool_.Release(index); }
  std::u16string_view Text(std::int32_t index) const;
  const char16_t* Item(std::int32_t index) const;
  void Clear() { pool_.Clear(); }
  const IndexedPool& Pool() const { return pool_; }

 private:
  struct TextHeader {
    std::uint32_t length;
    std::uint32_t room;  // units the item holds before its closing zero
  };
  TextHeader& HeaderOf(std::int32_t index) const {
    return *static_cast<TextHeader*>(pool_.Item(index));
  }
  static char16_t* CharactersOf(TextHeader& header) {
    return reinterpret_cast<char16_t*>(&header + 1);
  }
  std::int32_t Copy(std::u16string_view head, std::u16string_view tail);
  void Grow(std::int32_t index, std::size_t room);

  IndexedPool pool_;
};

// Compiled blocks: a signed 32-bit byte count L, then L bytes of bytecode ending in OpEnd.
// A block holds one reference to each text its literals name; freeing the block releases them.
class CodePool {
 public:
  std::int32_t Add(std::span<const std::uint8_t> code);
  std::int32_t AddRef(std::int32_t index) { return pool_.AddRef(index); }
  void Release(std::int32_t index);
  std::span<const std::uint8_t> Code(std::int32_t index) const {
    const auto* block = static_cast<const std::uint8_t*>(pool_.Item(index));
    return {block + sizeof(std::int32_t), static_cast<std::size_t>(ReadS32(block))};
  }
  void Clear() { pool_.Clear(); }
  const IndexedPool& Pool() const { return pool_; }

 private:
  IndexedPool pool_;
};

// The engine-wide pools of the open calculator.
StringPool& Strings();
CodePool& Codes();
// Frees every item of both pools, as when a calculator is closed.
void ClearPools();

}  // namespace kavel
