// The variable list's look-up by name: the first entry in list order wins, whatever was
// appended, renamed or cleared since the last look-up.
#include <gtest/gtest.h>

#include "engine/variables.h"

namespace kavel {
namespace {

TEST(VariableEntriesTest, TheFirstEntryInListOrderIsFoundIgnoringLetterCase) {
  VariableEntries entries;
  for (const char16_t* name : {u"price", u"Total", u"PRICE", u"straße", u"total"}) {
    entries.push_back({name, EmptyCell()});
  }
  entries[0].orphaned = true;  // orphans are found like any other entry
  const struct {
    const char16_t* name;
    std::int32_t found;
  } cases[] = {{u"Price", 0}, {u"TOTAL", 1}, {u"STRASSE", 3}, {u"pric", -1}, {u"", -1}};
  for (const auto& c : cases) EXPECT_EQ(entries.Find(c.name), c.found);
}

TEST(VariableEntriesTest, RenamesAppendsAndClearsAreFollowed) {
  VariableEntries entries;
  entries.push_back({u"a", EmptyCell()});
  entries.push_back({u"b", EmptyCell()});
  entries.push_back({u"a", EmptyCell()});
  ASSERT_EQ(entries.Find(u"a"), 0);

  entries.Rename(0, u"c");  // the later "a" takes over
  EXPECT_EQ(entries.Find(u"a"), 2);
  EXPECT_EQ(entries.Find(u"C"), 0);
  entries.Rename(1, u"A");  // an earlier entry of the name comes first again
  EXPECT_EQ(entries.Find(u"a"), 1);
  entries.Rename(1, u"a");  // a change of letter case only
  EXPECT_EQ(entries.Find(u"a"), 1);

  Variable& appended = entries.emplace_back();  // named after it was appended, as a load does
  appended.name = std::u16string(1, u'd');
  EXPECT_EQ(entries.Find(u"d"), 3);

  entries.clear();
  EXPECT_EQ(entries.Find(u"a"), -1);
  entries.push_back({u"d", EmptyCell()});
  EXPECT_EQ(entries.Find(u"d"), 0);
}

}  // namespace
}  // namespace kavel
