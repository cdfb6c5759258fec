/*
 * Checks the pools that hand out items by index and the value cells that refer to them: reuse of
 * slots, reference counts, growth of texts, and what is freed when a cell is released. The pool
 * tests build their own local pools. The cell tests use the shared ones behind Strings() and
 * Codes(), which TearDown empties so that indices from one test do not carry over to the next. An
 * index of -1 stands for no item.
 */
#include <gtest/gtest.h>

#include "engine/interpreter.h"
#include "engine/pools.h"
#include "engine/value_cell.h"
#include "support/block_builder.h"

namespace kavel {
namespace {

// Freed slots form a stack: after releasing 0 and then 2, the next adds get 2 and 0, and only then
// does the pool grow to index 3.
TEST(IndexedPoolTest, ReusesTheMostRecentlyFreedIndexFirst) {
  IndexedPool pool;
  const int x = 1;
  EXPECT_EQ(pool.Add(&x, sizeof x), 0);
  EXPECT_EQ(pool.Add(&x, sizeof x), 1);
  EXPECT_EQ(pool.Add(&x, sizeof x), 2);
  pool.Release(0);
  pool.Release(2);
  EXPECT_EQ(pool.Add(&x, sizeof x), 2);
  EXPECT_EQ(pool.Add(&x, sizeof x), 0);
  EXPECT_EQ(pool.Add(&x, sizeof x), 3);
}

TEST(IndexedPoolTest, ReferenceCountsKeepItemsAlive) {
  StringPool strings;
  const auto first = strings.Add(u"same");
  const auto second = strings.Add(u"same");
  // Equal texts are not shared; each Add makes an item with its own count.
  EXPECT_NE(first, second);
  strings.AddRef(first);
  strings.Release(first);
  EXPECT_EQ(strings.Text(first), u"same");
  EXPECT_EQ(strings.Text(-1), u"");
  // Counting calls on -1 do nothing, so callers need not test for the empty text first.
  strings.AddRef(-1);
  strings.Release(-1);
}

// An item is a zero-terminated text: what follows a zero unit is not part of it.
TEST(StringPoolTest, TextsEndAtTheirFirstZeroUnit) {
  StringPool strings;
  for (const std::u16string_view text :
       {std::u16string_view(u"ab\0cd", 5), std::u16string_view(u"\0x", 2), std::u16string_view(u"")}) {
    const std::int32_t index = strings.Add(text);
    const std::u16string_view stored = strings.Text(index);
    // Without a zero unit find returns npos, and substr then yields the whole text.
    EXPECT_EQ(stored, text.substr(0, text.find(u'\0')));
    EXPECT_EQ(strings.Item(index)[stored.size()], u'\0');
  }
}

// Appending changes an item only where the caller holds its one reference; a text someone else
// holds stays as it was and the result is a new item.
TEST(StringPoolTest, AppendGrowsOnlyATextNothingElseHolds) {
  StringPool strings;
  // Add gives one reference and AddRef a second, so the item counts as held by someone else.
  const std::int32_t shared = strings.AddRef(strings.Add(u"ab"));
  const std::int32_t copied = strings.Append(shared, u"c");
  EXPECT_NE(copied, shared);
  EXPECT_EQ(strings.Text(copied), u"abc");
  EXPECT_EQ(strings.Text(shared), u"ab");
  // Append took over the caller's reference: making the copy lowered the count of the old item
  // from 2 to 1.
  EXPECT_EQ(strings.Pool().RefCount(shared), 1);

  std::u16string expected = u"abc";
  std::int32_t grown = copied;
  // Tails of 0, 1 and 2 units take turns, adding 3000 units in all. The index must stay the same
  // throughout, even when the item needs more room.
  for (int unit = 0; unit < 3000; ++unit) {
    const std::u16string tail(static_cast<std::size_t>(unit % 3), static_cast<char16_t>(u'd' + unit % 5));
    grown = strings.Append(grown, tail);
    expected += tail;
    ASSERT_EQ(grown, copied);
  }
  EXPECT_EQ(strings.Text(grown), expected);
  EXPECT_EQ(strings.Item(grown)[expected.size()], u'\0');
  EXPECT_EQ(strings.Text(shared), u"ab");

  const std::int32_t fromEmpty = strings.Append(-1, u"xy");
  EXPECT_EQ(strings.Text(fromEmpty), u"xy");
  strings.Release(fromEmpty);
  strings.Release(grown);
  strings.Release(shared);
}

class CellTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearPools(); }
};

// The payload starts at byte 4. 1.0 is 0x3FF0000000000000 as a double, so its highest byte 0x3F is
// the last one, at 11, with 0xF0 before it.
TEST_F(CellTest, LayoutIsTypeByteThenLittleEndianPayload) {
  ValueCell cell = NumberCell(1.0);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&cell);
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(bytes[11], 0x3F);
  EXPECT_EQ(bytes[10], 0xF0);
  cell = ErrorCell(ErrNA);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[4], 42);
}

// Codes without a name of their own show as Err and the number, sign included.
TEST_F(CellTest, ErrorDisplayTexts) {
  const std::pair<int, const char16_t*> cases[] = {
      {0, u"!!Null"}, {7, u"!!Div0"}, {15, u"!!Val"}, {23, u"!!Ref"}, {29, u"!!Name"},
      {36, u"!!Num"}, {42, u"!!NA"},  {5, u"Err5"},   {-3, u"Err-3"}};
  for (const auto& [code, text] : cases) EXPECT_EQ(ErrorDisplayText(code), text) << code;
}

TEST_F(CellTest, CopyAddsAReferenceAndReleaseDropsIt) {
  ValueCell text;
  MakeText(text, u"abc");
  ValueCell copy;
  CopyValue(text, copy);
  EXPECT_EQ(Strings().Pool().RefCount(text.Int32()), 2);
  ReleaseValue(text);
  EXPECT_EQ(text.type, ValueType::Empty);
  EXPECT_EQ(TextOf(copy), u"abc");
  ReleaseValue(copy);
  // The released cell's payload still holds the old index; finding it at the head of the free list
  // shows that the last reference freed the slot.
  EXPECT_EQ(Strings().Pool().FreeHead(), copy.Int32());
}

TEST_F(CellTest, ReleasingAFormulaFreesItsRecordBlockAndLiteralTexts) {
  ValueCell formula = testing::BlockBuilder().Text(u"literal").Formula();
  // Read before the release, which frees the record that holds it.
  const std::int32_t code = formula.Record()->code;
  const std::int32_t literal = 0;  // the only text in the pool
  // The extra reference lets the block outlive the formula. The block in turn keeps its literal
  // alive, so the text is freed only when the block goes.
  Codes().AddRef(code);
  ReleaseValue(formula);
  EXPECT_EQ(formula.type, ValueType::Empty);
  EXPECT_EQ(Codes().Pool().RefCount(code), 1);
  EXPECT_EQ(Strings().Text(literal), u"literal");
  Codes().Release(code);
  EXPECT_EQ(Strings().Pool().FreeHead(), literal);
}

}  // namespace
}  // namespace kavel
