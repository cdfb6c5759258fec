// Lookups over tables beyond the spreadsheet case table: the index each column keeps follows the
// table's changes, sorted and exact searches of a large column agree with a plain scan, a range
// follows its table's rows and columns, a range of a table that is gone is !!Ref, and lookups
// that hand texts around keep the string pool steady.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/tables.h"
#include "engine/unicode_text.h"
#include "support/formula_fixture.h"

namespace kavel {
namespace {

using testing::Narrow;

class LookupTest : public testing::FormulaTest {};

TEST_F(LookupTest, AnExactLookupSeesACellChangedAfterItsIndexWasBuilt) {
  Table& table = AddTable(u"data", {u"key", u"value"},
                          {{NumberCell(1), NumberCell(10)}, {NumberCell(2), NumberCell(20)}});
  EXPECT_EQ(Shown(u"=VLookup(2,data,2,FALSE)"), "20");
  EXPECT_EQ(Shown(u"=Match(3,Index(data,0,1),0)"), "!!NA");
  table.SetCell(1, 0, NumberCell(3));
  EXPECT_EQ(Shown(u"=VLookup(2,data,2,FALSE)"), "!!NA");
  EXPECT_EQ(Shown(u"=Match(3,Index(data,0,1),0)"), "2");
  table.InsertRows(0, 1);
  table.SetCell(0, 0, NumberCell(3));
  EXPECT_EQ(Shown(u"=Match(3,Index(data,0,1),0)"), "1");
  EXPECT_EQ(Shown(u"=VLookup(3,data,2,TRUE)"), "20");
}

// Sorted keys with runs of equal values, texts among them; every key, present or not, found as
// a scan finds it: the first equal row exactly, the last row not above it sorted.
TEST_F(LookupTest, SearchesOfALargeColumnAgreeWithAScan) {
  std::vector<double> keys;
  std::mt19937 random(7);
  double key = 0;
  for (int row = 0; row < 10000; ++row) {
    key += static_cast<double>(random() % 3);
    keys.push_back(key);
  }
  std::vector<std::vector<ValueCell>> rows;
  for (int row = 0; row < 10000; ++row) {
    ValueCell text;
    MakeText(text, u"row" + std::u16string(1, static_cast<char16_t>(u'a' + row % 26)));
    rows.push_back({row % 1000 == 999 ? text : NumberCell(keys[static_cast<std::size_t>(row)]),
                    NumberCell(row + 1)});
  }
  AddTable(u"data", {u"key", u"row"}, std::move(rows));
  for (int probe = 0; probe < 300; ++probe) {
    const double wanted = static_cast<double>(random() % static_cast<unsigned>(key + 3)) - 1;
    int first = 0;
    int last = 0;
    for (int row = 0; row < 10000; ++row) {
      if (row % 1000 == 999) continue;
      const double value = keys[static_cast<std::size_t>(row)];
      if (value == wanted && first == 0) first = row + 1;
      if (value <= wanted) last = row + 1;
    }
    const std::u16string number = FromUtf8(std::to_string(static_cast<long long>(wanted)));
    SCOPED_TRACE(Narrow(number));
    EXPECT_EQ(Shown(u"=VLookup(" + number + u",data,2,FALSE)"), first ? std::to_string(first) : "!!NA");
    EXPECT_EQ(Shown(u"=Match(" + number + u",Index(data,0,1),1)"), last ? std::to_string(last) : "!!NA");
  }
}

TEST_F(LookupTest, ARangeFollowsItsTablesRowsAndColumns) {
  Table& table = AddTable(u"data", {u"a"}, {{NumberCell(1)}, {NumberCell(2)}});
  EXPECT_EQ(Shown(u"=Rows(data)&\",\"&Columns(data)&\",\"&Sum(data)"), "2,1,3");
  table.InsertColumn(1, u"b");
  table.SetCell(0, 1, NumberCell(10));
  table.RemoveRows(1, 1);
  EXPECT_EQ(Shown(u"=Rows(data)&\",\"&Columns(data)&\",\"&Sum(data)"), "1,2,11");
  table.RemoveColumn(0);
  EXPECT_EQ(Shown(u"=Columns(data)&\",\"&Sum(data)"), "1,10");
}

TEST_F(LookupTest, ARangeOfATableThatIsGoneIsARefError) {
  AddTable(u"data", {u"a"}, {{NumberCell(1)}});
  const TableRange range = RangeOf(CurrentVariables().entries[0].value);
  Tables().Release(range.table);
  for (const char16_t* formula : {u"=Sum(data)", u"=Rows(data)", u"=VLookup(1,data,1)", u"=Countif(data,1)"})
    EXPECT_EQ(Shown(formula), "!!Ref") << Narrow(formula);
}

TEST_F(LookupTest, LookupsHandingTextsOnKeepTheStringPoolSteady) {
  ValueCell apple;
  MakeText(apple, u"Apple");
  ValueCell pear;
  MakeText(pear, u"pear");
  AddTable(u"data", {u"name", u"n"}, {{apple, NumberCell(1)}, {pear, NumberCell(2)}});
  constexpr std::u16string_view kFormulas[] = {
      u"=VLookup(2,Index(data,0,2),1)",   u"=VLookup(\"PEAR\",data,1,FALSE)",
      u"=HLookup(\"name\",\"name\",1)", u"=Countif(data,\"a*\")",
      u"=Sumif(data,\"<>apple\",data)",      u"=Dget(data,\"name\",data)",
      u"=Index(data,1,1)&Index(data,0,1)",   u"=Lookup(\"p\",Index(data,0,1),Index(data,0,1))",
  };
  ExpectRepeatedRunsKeepTheStringPoolSteady(kFormulas);
}

}  // namespace
}  // namespace kavel
