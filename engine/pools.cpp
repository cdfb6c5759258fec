/*
 * Keeps texts and compiled code in heap blocks that are found by index and freed when their
 * reference count reaches zero. Both pools build on one slot table, where a slot holds either a
 * data address or a link to the next free slot, so only the chain from freeHead_ tells which slots
 * are free. Text items put a length and a room before their characters, code items a byte count
 * before their bytecode. Releasing the last reference to a code block first gives back the texts
 * its literals hold.
 */
#include "engine/pools.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/opcodes.h"

namespace kavel {

namespace {

constexpr std::int32_t kEndOfChain = -1;

// An eighth of the present slots, held between 4 and 1024: 10 slots grow by 4, 800 by 100.
std::int32_t GrowthStep(std::int32_t slotCount) {
  return std::clamp(slotCount / 8, 4, 1024);
}

}  // namespace

IndexedPool::IndexedPool() { Reset(); }

IndexedPool::~IndexedPool() { Clear(); }

namespace {

struct FreeBlock {
  void operator()(std::byte* block) const { ::operator delete(block); }
};
using Block = std::unique_ptr<std::byte, FreeBlock>;

Block NewBlock(std::size_t byteLength) {
  return Block(static_cast<std::byte*>(::operator new(byteLength)));
}

}  // namespace

// A failed allocation throws, as every other allocation of the engine does, and leaves the pool
// as it was; the interpreter turns it into an error value and an "Out of memory" report. Built
// without exceptions (WebAssembly), it ends the program there, as every other allocation does.
std::int32_t IndexedPool::Allocate(std::size_t byteLength) {
  // The block stays owned here until a slot takes it, so a throw from AppendFreeSlot still frees
  // it.
  Block block = NewBlock(sizeof(Header) + byteLength);
  auto* header = reinterpret_cast<Header*>(block.get());
  header->refCount = 1;
  header->unused = -1;

  const std::int32_t index = freeHead_;
  const auto next = static_cast<std::int32_t>(slots_[index].nextFree);
  // When the last free slot is taken, a new one is appended at once: a new pool hands out index 0
  // and slot 1 becomes the head.
  if (next == kEndOfChain) {
    AppendFreeSlot();
    freeHead_ = slotCount_ - 1;
  } else {
    freeHead_ = next;
  }
  // The slot is addressed only now because AppendFreeSlot may have moved the slot array.
  slots_[index].data = block.release() + sizeof(Header);
  return index;
}

std::int32_t IndexedPool::Add(const void* data, std::size_t byteLength, std::size_t zeroBytes) {
  const std::int32_t index = Allocate(byteLength + zeroBytes);
  std::byte* item = slots_[index].data;
  // memcpy must not be given a null pointer even for zero bytes, so an empty item skips it.
  if (byteLength != 0) std::memcpy(item, data, byteLength);
  std::memset(item + byteLength, 0, zeroBytes);
  return index;
}

void* IndexedPool::Reallocate(std::int32_t index, std::size_t keptBytes, std::size_t byteLength) {
  Block block = NewBlock(sizeof(Header) + byteLength);
  std::byte* old = slots_[index].data;
  // Copying starts at the header, so the reference count moves along. keptBytes must fit in both
  // blocks, and earlier pointers into the item end here.
  std::memcpy(block.get(), HeaderOf(old), sizeof(Header) + keptBytes);
  ::operator delete(HeaderOf(old));
  slots_[index].data = block.release() + sizeof(Header);
  return slots_[index].data;
}

std::int32_t IndexedPool::AddRef(std::int32_t index) {
  if (index != -1) ++HeaderOf(slots_[index].data)->refCount;
  return index;
}

void IndexedPool::Release(std::int32_t index) {
  if (index == -1) return;
  Header* header = HeaderOf(slots_[index].data);
  if (--header->refCount > 0) return;
  ::operator delete(header);
  // The link overwrites the data address in the union, so the block is freed first. With the head
  // at 9, releasing slot 5 links it to 9 and makes 5 the next index handed out.
  slots_[index].nextFree = freeHead_;
  freeHead_ = index;
}

// The index must name a live item; -1 is not accepted here, unlike in AddRef and Release.
std::int32_t IndexedPool::RefCount(std::int32_t index) const {
  return HeaderOf(slots_[index].data)->refCount;
}

// Items are freed whatever their count, so indexes handed out earlier are void afterwards.
void IndexedPool::Clear() {
  // Free slots are the ones on the chain; every other slot holds an item.
  std::vector<bool> isFree(static_cast<std::size_t>(slotCount_), false);
  for (std::int32_t i = freeHead_; i != kEndOfChain; i = static_cast<std::int32_t>(slots_[i].nextFree))
    isFree[static_cast<std::size_t>(i)] = true;
  for (std::int32_t i = 0; i < slotCount_; ++i)
    if (!isFree[static_cast<std::size_t>(i)]) ::operator delete(HeaderOf(slots_[i].data));
  Reset();
}

void IndexedPool::Reset() {
  slots_.reset();
  slotCount_ = 0;
  capacity_ = 0;
  // The counts must already be zero, since AppendFreeSlot copies slotCount_ old slots and puts the
  // new one after them.
  AppendFreeSlot();
  freeHead_ = 0;
}

// The new slot ends the chain but is not linked into it; the caller makes it the head.
void IndexedPool::AppendFreeSlot() {
  const std::int32_t needed = slotCount_ + 1;
  if (needed > capacity_) {
    const std::int32_t newCapacity = std::max(needed, capacity_ + GrowthStep(slotCount_));
    auto grown = std::make_unique<Slot[]>(static_cast<std::size_t>(newCapacity));
    std::copy_n(slots_.get(), slotCount_, grown.get());
    slots_ = std::move(grown);
    capacity_ = newCapacity;
  }
  slots_[slotCount_].nextFree = kEndOfChain;
  slotCount_ = needed;
}

// --- StringPool -----------------------------------------------------------------------------

namespace {
constexpr char16_t kEmptyText[1] = {u'\0'};
}

// A text without a zero unit is taken whole, since substr cuts the npos from find down to the
// size.
std::int32_t StringPool::Add(std::u16string_view text) {
  return Copy(text.substr(0, text.find(u'\0')), {});
}

std::int32_t StringPool::Copy(std::u16string_view head, std::u16string_view tail) {
  const std::size_t length = head.size() + tail.size();
  // Allocation may move the slot array but not other items' blocks, so head may view an item of
  // this pool, as it does in Append.
  const std::int32_t index =
      pool_.Allocate(sizeof(TextHeader) + (length + 1) * sizeof(char16_t));
  TextHeader& header = HeaderOf(index);
  header.length = static_cast<std::uint32_t>(length);
  header.room = header.length;
  char16_t* characters = CharactersOf(header);
  std::copy(head.begin(), head.end(), characters);
  std::copy(tail.begin(), tail.end(), characters + head.size());
  characters[length] = u'\0';
  return index;
}

// Room doubles, up to the longest text a value may be, so a text grown unit by unit is copied
// a few times in all, not once per unit.
std::int32_t StringPool::Append(std::int32_t index, std::u16string_view tail) {
  // A shared text must not change under its other holders, and -1 has no item to grow. Copy comes
  // before Release because it still reads the old item.
  if (index == -1 || pool_.RefCount(index) != 1) {
    const std::int32_t joined = Copy(Text(index), tail);
    Release(index);
    return joined;
  }
  const std::size_t length = HeaderOf(index).length + tail.size();
  // With room 10 and length 10, one more unit gives room 20, while 50 more give exactly 60. A
  // length above kMaxTextUnits is not refused here.
  if (length > HeaderOf(index).room)
    Grow(index, std::max(length, std::min<std::size_t>(2 * HeaderOf(index).room, kMaxTextUnits)));
  // The header is fetched again because Grow moves the item.
  TextHeader& header = HeaderOf(index);
  char16_t* characters = CharactersOf(header);
  std::copy(tail.begin(), tail.end(), characters + header.length);
  characters[length] = u'\0';
  header.length = static_cast<std::uint32_t>(length);
  return index;
}

void StringPool::Grow(std::int32_t index, std::size_t room) {
  // The old closing zero is not kept; Append writes a new one after the added units.
  const std::size_t keptBytes = sizeof(TextHeader) + HeaderOf(index).length * sizeof(char16_t);
  pool_.Reallocate(index, keptBytes, sizeof(TextHeader) + (room + 1) * sizeof(char16_t));
  HeaderOf(index).room = static_cast<std::uint32_t>(room);
}

const char16_t* StringPool::Item(std::int32_t index) const {
  if (index == -1) return kEmptyText;
  return CharactersOf(HeaderOf(index));
}

std::u16string_view StringPool::Text(std::int32_t index) const {
  if (index == -1) return {kEmptyText, 0};
  TextHeader& header = HeaderOf(index);
  return {CharactersOf(header), header.length};
}

// --- CodePool -------------------------------------------------------------------------------

std::int32_t CodePool::Add(std::span<const std::uint8_t> code) {
  std::vector<std::uint8_t> block(sizeof(std::int32_t) + code.size());
  // IndexedPool keeps no item sizes, so Code depends on this count to find the block's end.
  const auto length = static_cast<std::int32_t>(code.size());
  std::memcpy(block.data(), &length, sizeof length);
  std::copy(code.begin(), code.end(), block.begin() + sizeof length);
  return pool_.Add(block.data(), block.size());
}

namespace {

// The text references a block's literals hold: OpText operands and Text cells inside OpCell.
void ReleaseLiteralTexts(std::span<const std::uint8_t> code) {
  ForEachInstruction(code, [code](std::size_t at, std::uint8_t op) {
    const std::uint8_t* operand = code.data() + at + 1;
    if (op == OpText) Strings().Release(ReadS32(operand));
    if (op == OpCell && operand[0] == static_cast<std::uint8_t>(3))
      Strings().Release(ReadS32(operand + 4));
  });
}

}  // namespace

void CodePool::Release(std::int32_t index) {
  if (index == -1) return;
  // Only the last reference gives up the literals' texts, and it does so before the block goes,
  // because the bytecode must be read to find them.
  if (pool_.RefCount(index) == 1) ReleaseLiteralTexts(Code(index));
  pool_.Release(index);
}

StringPool& Strings() {
  static StringPool pool;
  return pool;
}

CodePool& Codes() {
  static CodePool pool;
  return pool;
}

void ClearPools() {
  // CodePool::Clear does not release the texts that literals name; those references end because
  // the string pool is emptied as well.
  Codes().Clear();
  Strings().Clear();
}

}  // namespace kavel
