// Table fields in the document: their record (its bytes, a save and a load, hostile counts, older
// versions), their variable holding the range of the table through binding, loading, undo's
// snapshots and deletion, and cell edits committed as input lines commit their texts.
#include <gtest/gtest.h>

#include <string>

#include "document/calculator_file.h"
#include "document/snapshot.h"
#include "document/table_field.h"
#include "document/table_text.h"
#include "engine/error_slot.h"
#include "formula/value_text.h"
#include "tests/document/document_test_support.h"

namespace kavel {
namespace {

using testing_support::Bytes;
using testing_support::CountedString;
using testing_support::HexFixture;
using testing_support::I32;
using testing_support::ReadFileBytes;
using testing_support::Record;
using testing_support::U16;
using testing_support::WriteFileBytes;

class TableFieldTest : public testing_support::DocumentTest {
 protected:
  TableField& AddTable(std::u16string_view name, std::u16string_view block) {
    TableField& table = AddBound<TableField>(name);
    const TableRead pasted = PasteBlock(table.Cells(), 0, 0, block);
    EXPECT_TRUE(pasted.table) << ToUtf8(pasted.problem);
    if (pasted.table) table.ReplaceCells(pasted.table->Copy());
    return table;
  }

  std::u16string Shown(std::u16string_view name) {
    return ValueToText(VariableNamed(name).value.Record()->result).text;
  }

  Calculator& Reopened() {
    EXPECT_TRUE(SaveCalculator(*calculator));
    calculator = CreateCalculator(PathFor("test.ca"));
    EXPECT_TRUE(LoadCalculator(*calculator)) << TheErrorSlot().code;
    Recalculate(*calculator);
    return *calculator;
  }
};

// A table of two columns and two rows: a number, a text, an empty cell and a date.
TEST_F(TableFieldTest, ATableRecordHasExactlyTheseBytes) {
  TableField& bands = AddTable(u"bands", u"0\tlow\r\n\t1/2/2006\r\n");
  bands.title = u"Bands:";
  Recalculate(*calculator);
  ASSERT_TRUE(SaveCalculator(*calculator));
  EXPECT_EQ(ReadFileBytes(folder / "test.ca"), HexFixture("table_field.hex", calculator->path));
}

TEST_F(TableFieldTest, ASavedTableReadsBackAndItsFormulasStillReadIt) {
  AddTable(u"bands", u"0\t0.1\n10000\t0.2\n40000\t0.4\n");
  AddComputed(u"rate", u"=VLookup(15000,bands,2)");
  AddComputed(u"size", u"=Rows(bands)&\"x\"&Columns(bands)");
  AddBound<TableField>(u"none");
  AddComputed(u"empty", u"=Rows(none)");
  Recalculate(*calculator);
  EXPECT_EQ(Shown(u"rate"), u"0.2");

  Reopened();
  EXPECT_EQ(Shown(u"rate"), u"0.2");
  EXPECT_EQ(Shown(u"size"), u"3x2");
  EXPECT_EQ(Shown(u"empty"), u"0");
  const auto* bands = As<TableField>(*TheForm().fields[0]);
  ASSERT_NE(bands, nullptr);
  EXPECT_EQ(bands->Cells().ColumnNames()[1], u"column2");
  EXPECT_EQ(bands->DisplayText(), u"3 rows, 2 columns");
}

// Without a table a calculator is written as before; a table makes the file version 3.
TEST_F(TableFieldTest, OnlyACalculatorWithATableIsWrittenAsVersion3) {
  AddInput(u"x");
  ASSERT_TRUE(SaveCalculator(*calculator));
  EXPECT_EQ(ReadFileBytes(folder / "test.ca")[4], 1);
  AddBound<TableField>(u"t1");
  ASSERT_TRUE(SaveCalculator(*calculator));
  EXPECT_EQ(ReadFileBytes(folder / "test.ca")[4], 3);
}

// Counts a table cannot have, or more cells than the bytes that follow could hold, and a
// formula among the cells, are error 13; so is a table record in a file of version 2, which a
// reader of that version skips by its length (here: into the middle of the record).
TEST_F(TableFieldTest, HostileTableRecordsAreReadErrors) {
  const auto file = [&](std::uint16_t version, const Bytes& tableBody) {
    Bytes bytes = Record(1, U16(version));
    testing_support::Append(bytes, Record(5, {}));
    testing_support::Append(bytes, Record(13, tableBody));
    testing_support::Append(bytes, Record(6, {}));
    testing_support::Append(bytes, Record(2, {}));
    return bytes;
  };
  const auto body = [](std::uint32_t columns, std::uint32_t rows, const Bytes& cells) {
    Bytes bytes = I32(-1);
    testing_support::Append(bytes, CountedString(u"t"));
    testing_support::Append(bytes, testing_support::LittleEndian(columns));
    for (std::uint32_t c = 0; c < columns && c < 300; ++c) testing_support::Append(bytes, CountedString(u"c"));
    testing_support::Append(bytes, testing_support::LittleEndian(rows));
    testing_support::Append(bytes, cells);
    return bytes;
  };
  const Bytes numberCell = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  const Bytes formulaCell = {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    Bytes bytes;
    bool reads;
  };
  const Case cases[] = {
      {"one row of one number", file(3, body(1, 1, numberCell)), true},
      {"no column", file(3, body(0, 0, {})), false},
      {"257 columns", file(3, body(257, 0, {})), false},
      {"more rows than bytes", file(3, body(1, 1000000, numberCell)), false},
      {"more rows than a table holds", file(3, body(1, 4194305, numberCell)), false},
      {"a formula cell", file(3, body(1, 1, formulaCell)), false},
      {"a table in a version 2 file", file(2, body(1, 1, numberCell)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(folder / "hostile.ca", c.bytes);
    calculator = CreateCalculator(PathFor("hostile.ca"));
    EXPECT_EQ(LoadCalculator(*calculator), c.reads);
    EXPECT_EQ(TheErrorSlot().code, c.reads ? 0 : 13);
    ClearError();
  }
}

TEST_F(TableFieldTest, ACellEditIsCommittedAsAnInputLineCommitsItsText) {
  TableField& prices = AddTable(u"prices", u"apple\t1.5\npear\t2\n");
  AddComputed(u"total", u"=Sum(Index(prices,0,2))");
  Recalculate(*calculator);
  EXPECT_EQ(Shown(u"total"), u"3.5");

  prices.EditCell(1, 1, u"=2*3");
  prices.EditCell(0, 0, u"'12");
  EXPECT_EQ(prices.CellText(1, 1), u"=2*3");  // what the cell's editor holds until the commit
  ASSERT_FALSE(CommitInputs(TheForm()));
  EXPECT_EQ(Shown(u"total"), u"7.5");
  EXPECT_EQ(prices.CellText(1, 1), u"6");
  EXPECT_EQ(ValueToText(prices.Cells().Cell(0, 0)).text, u"12");
  EXPECT_EQ(prices.Cells().Cell(0, 0).type, ValueType::Text);

  prices.EditCell(0, 1, u"=1+");
  const std::optional<InputFailure> failure = CommitInputs(TheForm());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->field, &prices);
  EXPECT_EQ(failure->position, 3);
  EXPECT_EQ(TheErrorSlot().code, 1);
  ClearError();
  ASSERT_EQ(prices.PendingEdits().size(), 1u);  // kept for the cell's editor, as a line keeps its text
  EXPECT_EQ(prices.CellText(0, 1), u"=1+");
  EXPECT_EQ(Shown(u"total"), u"7.5");
}

// Undo puts a field back from its snapshot: the table's cells come back, and its variable still
// names the table; a new table field's variable holds its range at once; a deleted one leaves
// an empty orphan.
TEST_F(TableFieldTest, TheVariableNamesTheTableThroughSnapshotsBindingAndDeletion) {
  TableField& rates = AddTable(u"rates", u"1\n2\n");
  AddComputed(u"sum", u"=Sum(rates)");
  Recalculate(*calculator);
  const std::optional<FieldSnapshot> before = TakeFieldSnapshot(rates);
  ASSERT_TRUE(before);
  rates.EditCell(0, 0, u"10");
  CommitInputs(TheForm());
  EXPECT_EQ(Shown(u"sum"), u"12");
  RestoreFieldSnapshot(rates, *before);
  Recalculate(*calculator);
  EXPECT_EQ(Shown(u"sum"), u"3");

  BindName(rates, u"renamed");
  TableField& fresh = AddBound<TableField>(u"fresh");
  EXPECT_EQ(VariableNamed(u"fresh").value.type, ValueType::RangeRef);
  EXPECT_EQ(RangeOf(VariableNamed(u"fresh").value).table, RangeOf(VariableNamed(u"renamed").value).table + 1);
  DeleteField(TheForm(), 2);
  (void)fresh;
  EXPECT_EQ(calculator->variables.entries.back().value.type, ValueType::Empty);
  EXPECT_TRUE(calculator->variables.entries.back().orphaned);
}

}  // namespace
}  // namespace kavel
