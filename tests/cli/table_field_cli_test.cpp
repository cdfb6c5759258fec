// Table fields through kavelcalc-cli: a tax-band calculator built by import, its table replaced by
// run --set NAME=@FILE.csv, carried by export and import, refused as a column of table, and read
// by the formulas solve and sweep vary; bad tables refused with words that name the row and
// column, and nothing written then.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/cli_folder_test.h"

namespace kavel {
namespace {

using testing::CliOutcome;

// Income tax by bands: each band's base plus its rate on the income above its floor.
constexpr const char* kTaxJson = R"json({"fields": [
  {"kind": "InputField", "title": "Income:", "name": "income", "inputKind": "Number", "input": "55000"},
  {"kind": "TableField", "title": "Bands:", "name": "bands", "columns": ["from", "rate", "base"],
   "rows": [[0, 0.1, 0], [10000, 0.2, 1000], [40000, 0.4, 7000], [100000, 0.45, 31000]]},
  {"kind": "ComputedField", "title": "Tax:", "name": "tax",
   "formula": "=VLookup(income,bands,3)+(income-VLookup(income,bands,1))*VLookup(income,bands,2)"},
  {"kind": "ComputedField", "title": "Bands:", "name": "count", "formula": "=Rows(bands)"}]})json";

// Adds tax.ca to the folder supplied by CliFolderTest, so that a test starts from the four-band
// table of kTaxJson and may replace or save over it.
class TableFieldCliTest : public testing::CliFolderTest {
 protected:
  void SetUp() override {
    CliFolderTest::SetUp();
    // A skip in the base SetUp returns from that function only, so control comes back here;
    // without this check the import would run even though the test is skipped.
    if (IsSkipped()) return;
    const CliOutcome imported = Cli({"import", Write("tax.json", kTaxJson), File("tax.ca")});
    ASSERT_EQ(imported.status, 0) << imported.err;
  }
};

TEST_F(TableFieldCliTest, RunShowsTheTableAndTakesAnotherFromACsvFile) {
  const CliOutcome shown = Cli({"run", File("tax.ca")});
  EXPECT_EQ(shown.status, 0) << shown.err;
  // 55000 falls in the band from 40000, so the tax is 7000 + 15000 * 0.4 = 13000. Two fields share
  // the title Bands: the first line is the table itself, the last the count from Rows(bands).
  EXPECT_EQ(shown.out, "Income:\t55000\nBands:\t4 rows, 3 columns\nTax:\t13000\nBands:\t4\n");

  // The quotes keep the comma of 50,000 inside one cell; without them the row would have four
  // cells under three column names.
  const std::string csv = Write("flat.csv", "from,rate,base\n0,0.25,0\n\"50,000\",0.3,12500\n");
  const CliOutcome set = Cli({"run", File("tax.ca"), "--set", "bands=@" + csv, "--set", "income=60000"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "Income:\t60000\nBands:\t2 rows, 3 columns\nTax:\t15000\nBands:\t2\n");
}

TEST_F(TableFieldCliTest, BadCsvFilesAreRefusedAndTheCalculatorStaysAsItWas) {
  struct Case {
    std::string csv;
    std::string message;
  };
  // Row numbers in the messages start after the header. A cell beginning with = is parsed as a
  // formula, so =Rate( is refused for its syntax, with the column given by number and name.
  const Case cases[] = {
      {"from,rate,base\n0,0.1\n", "Row 1 has 2 cells; the header names 3 columns."},
      {"from,rate\n0,=Rate(\n", "Row 1, column 2 (rate): Unexpected end of formula."},
      {"", "The file is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    const std::string csv = Write("bad.csv", c.csv);
    // --save is there on purpose: had a bad table been accepted, it would have been stored, and
    // the last check of this test would notice.
    const CliOutcome refused = Cli({"run", File("tax.ca"), "--set", "bands=@" + csv, "--save"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
  }
  const CliOutcome notCsv = Cli({"run", File("tax.ca"), "--set", "bands=12"});
  EXPECT_EQ(notCsv.status, 1);
  EXPECT_NE(notCsv.err.find("bands is a table field: give it a CSV file, bands=@FILE.csv"),
            std::string::npos)
      << notCsv.err;
  // Finding "4 rows" at exactly position 21, the length of the text expected before it, shows that
  // the table kept its four rows and that the income line did not change length.
  EXPECT_EQ(Cli({"run", File("tax.ca")}).out.find("4 rows"), std::string("Income:\t55000\nBands:\t").size());
}

// Export writes columns and rows, a date and an error as the objects values are; import of that
// gives a calculator that exports the same document.
TEST_F(TableFieldCliTest, ExportAndImportCarryTheTable) {
  // The file mixes the kinds of cell to be carried: a date, an error, a truth value, empty cells,
  // and '12, whose apostrophe makes it the text 12 and not a number. Its column names differ from
  // those of the old table, so the columns are replaced along with the rows.
  const std::string csv = Write("mixed.csv", "when,what,ok\n1/2/2006,=1/0,TRUE\n,'12,\n");
  // Export reads the calculator from disk, so without --save it would show the old bands.
  ASSERT_EQ(Cli({"run", File("tax.ca"), "--set", "bands=@" + csv, "--save"}).status, 0);
  const CliOutcome exported = Cli({"export", File("tax.ca")});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const auto document = nlohmann::json::parse(exported.out);
  const auto& table = document["fields"][1];
  EXPECT_EQ(table["kind"], "TableField");
  EXPECT_EQ(table["columns"], nlohmann::json::parse(R"(["when","what","ok"])"));
  EXPECT_EQ(table["rows"][0][0]["type"], "DateTime");
  EXPECT_EQ(table["rows"][0][1]["type"], "Error");
  EXPECT_EQ(table["rows"][0][1]["code"], 7);
  EXPECT_EQ(table["rows"][0][2], true);
  EXPECT_EQ(table["rows"][1], nlohmann::json::parse(R"([null,"12",null])"));
  EXPECT_EQ(document["variables"][1]["value"]["type"], "Empty");

  Write("again.json", exported.out);
  ASSERT_EQ(Cli({"import", File("again.json"), File("again.ca")}).status, 0);
  const CliOutcome again = Cli({"export", File("again.ca")});
  auto first = document;
  auto second = nlohmann::json::parse(again.out);
  // The two exports come from files with different names, so path and title are left out before
  // the rest is compared.
  first.erase("path");
  first.erase("title");
  second.erase("path");
  second.erase("title");
  EXPECT_EQ(second, first);
}

TEST_F(TableFieldCliTest, ImportRefusesABadTableNamingItsRowAndColumn) {
  struct Case {
    std::string table;
    std::string message;
  };
  // One character over the limit of 65535 named in the message.
  const std::string longText(65536, 'x');
  // Fields, rows and columns are counted from 1 in the messages. An empty columns array and a
  // missing one get the same answer.
  const Case cases[] = {
      {R"("columns": ["a", "b"], "rows": [[1, 2], [3]])",
       "field 1: row 2 must be an array of 2 cells, one per column"},
      {R"("columns": ["a", "b"], "rows": [[1, "x"], [3, [4]]])",
       "field 1: row 2, column 2 (b): must be a number, true, false, a text, null"},
      {R"("columns": ["a"], "rows": [[")" + longText + R"("]])",
       "field 1: row 1, column 1 (a): Text is longer than 65535 characters"},
      {R"("columns": [])", "field 1: columns must be an array of the column names"},
      {R"("rows": [[1]])", "field 1: columns must be an array of the column names"},
  };
  for (const Case& c : cases) {
    // Tracing the message instead of the table keeps the 65536-character text out of a failure
    // report.
    SCOPED_TRACE(c.message);
    const std::string json = R"({"fields": [{"kind": "TableField", "name": "t", )" + c.table + "}]}";
    const CliOutcome refused = Cli({"import", Write("bad.json", json), File("bad.ca")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
    // Checked for each case under the same name, so one import that left a file behind would fail
    // the following cases too.
    EXPECT_FALSE(std::filesystem::exists(folder / "bad.ca"));
  }
}

TEST_F(TableFieldCliTest, TableRefusesATableAsAColumnAndSolveAndSweepReadIt) {
  const CliOutcome column =
      Cli({"table", File("tax.ca"), "--input", Write("in.csv", "bands\n1\n")});
  EXPECT_EQ(column.status, 1);
  EXPECT_NE(column.err.find("bands is a table field, which a CSV cell cannot give"), std::string::npos)
      << column.err;
  const CliOutcome rows = Cli({"table", File("tax.ca"), "--input", Write("incomes.csv", "income\n5000\n150000\n")});
  EXPECT_EQ(rows.status, 0) << rows.err;
  // 5000 is taxed in the first band, 5000 * 0.1 = 500; 150000 in the last, 31000 + 50000 * 0.45 =
  // 53500. The bands are not a computed field and so are not among the columns.
  EXPECT_EQ(rows.out, "income,tax,count,error\n5000,500,4,\n150000,53500,4,\n");

  // Each band's base equals the tax reached at the end of the band below, so tax rises without
  // jumps and 55000 is the one income that gives 13000.
  const CliOutcome solve = Cli({"solve", File("tax.ca"), "--goal", "tax=13000", "--by", "income"});
  EXPECT_EQ(solve.status, 0) << solve.err;
  EXPECT_EQ(solve.out, "55000\n");
  const CliOutcome sweep =
      Cli({"sweep", File("tax.ca"), "--vary", "income=0:100000:4", "--fields", "tax"});
  EXPECT_EQ(sweep.status, 0) << sweep.err;
  // Four steps from 0 to 100000 make five rows, 25000 apart. At 25000 the tax is 1000 + 15000 *
  // 0.2 = 4000; 100000 lies exactly on a band's floor and gets its base, 31000.
  EXPECT_EQ(sweep.out, "income,tax\n0,0\n25000,4000\n50000,11000\n75000,21000\n100000,31000\n");
}

}  // namespace
}  // namespace kavel
