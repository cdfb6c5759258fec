// Tables read from CSV and from blocks pasted from a spreadsheet: each cell as an any-value input
// reads its text, in the regional settings; what does not fit is refused with words that name the
// row and column, and no table comes out.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "document/table_text.h"
#include "engine/engine_reset.h"
#include "engine/locale.h"
#include "engine/unicode_text.h"
#include "formula/value_text.h"

namespace kavel {
namespace {

std::string Narrow(std::u16string_view text) { return ToUtf8(text); }

class TableTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEngine(); }
  // The German case loads another locale, so en_US is put back here for whatever test runs next in
  // the same process.
  void TearDown() override {
    ResetEngine();
    LoadLocaleInfoFor("en_US");
  }

  // Passes the bytes through an in-memory file, because ReadTableCsv takes a descriptor. The write
  // leaves the file offset at the end, so without the lseek the reader would start there and find
  // nothing. The descriptor is closed before the result is used.
  static TableRead FromCsv(std::string_view bytes) {
    const int fd = memfd_create("table", MFD_CLOEXEC);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    lseek(fd, 0, SEEK_SET);
    TableRead read = ReadTableCsv(fd);
    close(fd);
    return read;
  }

  // "type:shown" of each cell, row by row, cells apart by spaces and rows by "|".
  static std::string Cells(const Table& table) {
    std::string out;
    for (int row = 0; row < table.Rows(); ++row) {
      if (row > 0) out += " | ";
      for (int column = 0; column < table.Columns(); ++column) {
        if (column > 0) out += ' ';
        const ValueCell& cell = table.Cell(row, column);
        out += std::string(ValueTypeName(cell.type).value_or("?")) + ":" +
               Narrow(ValueToText(cell).text);
      }
    }
    return out;
  }
};

// In the second row `=2*3` comes out as its result 6, the missing field as Empty, and the
// apostrophe makes 12 a text. The last field loses its CSV quoting first, which leaves `="t"&1`,
// and that gives the text t1.
TEST_F(TableTextTest, CsvCellsReadAsAnyValueInputsInTheRegionalSettings) {
  const TableRead english = FromCsv(
      "name,price,when,ok\n"
      "Apple,1.5,1/2/2006,TRUE\n"
      "\"a, b\",=2*3,,'12\n"
      "x,1,5,\"=\"\"t\"\"&1\"\n");
  ASSERT_TRUE(english.table) << Narrow(english.problem);
  EXPECT_EQ(english.table->Columns(), 4);
  EXPECT_EQ(Narrow(english.table->ColumnNames()[2]), "when");
  EXPECT_EQ(Cells(*english.table),
            "Text:Apple Number:1.5 DateTime:1/2/06 Logical:true | "
            "Text:a, b Number:6 Empty: Text:12 | Text:x Number:1 Number:5 Text:t1");

  // The comma still separates fields in this locale, so a number with a decimal comma has to be
  // quoted in the file.
  LoadLocaleInfoFor("de_DE");
  const TableRead german = FromCsv("rate,when\n\"0,05\",2.1.2006\n");
  ASSERT_TRUE(german.table) << Narrow(german.problem);
  EXPECT_EQ(Cells(*german.table), "Number:0,05 DateTime:2.1.06");
}

TEST_F(TableTextTest, WhatDoesNotFitIsRefusedNamingItsRowAndColumn) {
  struct Case {
    std::string csv;
    std::string problem;
  };
  const std::string longText(65536, 'x');
  const Case cases[] = {
      {"", "The file is empty: its first line must name the table's columns."},
      {"a,b\n1,2\n3\n", "Row 2 has 1 cells; the header names 2 columns."},
      {"a,b\n1,2,3\n", "Row 1 has 3 cells; the header names 2 columns."},
      {"a,rate\n1,=foo\n", "Row 1, column 2 (rate): Unknown name."},
      {"a,rate\n1,2\n3,\"" + longText + "\"\n",
       "Row 2, column 2 (rate): Text is longer than 65535 characters."},
      {std::string("a\n1\n2\0x\n", 9), "Row 2, column 1 (a): holds a NUL character."},
      {"a,b\n\"1,2\n", "line 2: a quoted field is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv.substr(0, 40));
    const TableRead read = FromCsv(c.csv);
    EXPECT_FALSE(read.table);
    EXPECT_NE(Narrow(read.problem).find(c.problem), std::string::npos) << Narrow(read.problem);
  }
  std::string wide;
  for (int column = 0; column < 257; ++column) wide += (column > 0 ? ",c" : "c") + std::to_string(column);
  EXPECT_EQ(Narrow(FromCsv(wide + "\n").problem),
            "The table has 257 columns; a table holds at most 256.");
}

// The block is two by two and lands at row 0, column 1 of a table of one row and two columns, so
// the result needs three columns and two rows. The line end after the last row adds no further
// row.
TEST_F(TableTextTest, ABlockPastedGrowsTheTableAndLeavesItAloneWhenACellFails) {
  Table table(2);
  table.RenameColumn(0, u"a");
  table.RenameColumn(1, u"b");
  table.InsertRows(0, 1);
  table.SetCell(0, 0, NumberCell(1));
  const TableRead pasted = PasteBlock(table, 0, 1, u"2\t3\r\n4\t\r\n");
  ASSERT_TRUE(pasted.table) << Narrow(pasted.problem);
  EXPECT_EQ(Cells(*pasted.table), "Number:1 Number:2 Number:3 | Empty: Number:4 Empty:");
  EXPECT_EQ(Narrow(pasted.table->ColumnNames()[2]), "column3");

  // The 5 is a good cell that comes before the broken formula. The table still showing its old
  // first row proves that neither this paste nor the successful one above wrote to the table
  // passed in.
  const TableRead failed = PasteBlock(table, 0, 0, u"5\t=1+\n");
  EXPECT_FALSE(failed.table);
  EXPECT_EQ(Narrow(failed.problem), "Row 1, column 2 (b): Unexpected end of formula.");
  EXPECT_EQ(Cells(table), "Number:1 Empty:");
}

}  // namespace
}  // namespace kavel
