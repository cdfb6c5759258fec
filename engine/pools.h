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
// text already in the pool.
class StringPool {
 public:
  std::int32_t Add(std::u16string_view text);
  std::int32_t AddRef(std::int32_t index) { return pool_.AddRef(index); }
  void Release(std::int32_t index) { pool_.Release(index); }
  std::u16string_view Text(std::int32_t index) const;
  const char16_t* Item(std::int32_t index) const;
  void Clear() { pool_.Clear(); }
  const IndexedPool& Pool() const { return pool_; }

 private:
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
