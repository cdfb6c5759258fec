// The functions that take ranges against a spreadsheet: every call of range_cases.txt shows the
// text its expectation shows (a number within the 14-digit rule), with the result's kind. The
// expectations come from gnumeric (range_cases_oracle.py); the ones marked "differs" are ours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/unicode_text.h"
#include "formula/value_text.h"
#include "support/formula_fixture.h"

namespace kavel {
namespace {

using testing::Narrow;

// Replays a line-based case file through the formula engine. Load reads it top to bottom: "table"
// and "value" lines put variables into the fixture's calculator, and lines starting with "=" are
// collected as calls with the text of their expectation. The test runs those calls only after the
// whole file is loaded, so a call may use a table declared below it. Expected turns an expectation
// into a kind and a shown text, which are compared with what Run gives.
struct Call {
  int line;
  std::string formula;
  std::string expected;  // "N 0.2", "T \"abc\"", "E !!NA", ...
};

// A table or value cell of the file, as the formula that makes it.
std::u16string CellFormula(std::string cell) {
  // Error values are made by formulas that yield them, so a cell "!!Div0" is run as "=1/0". Only a
  // cell that is exactly the error's name is replaced.
  static const std::map<std::string, std::string> kErrors = {
      {"!!NA", "NA()"}, {"!!Div0", "1/0"}, {"!!Val", "\"a\"+1"}, {"!!Num", "Sqrt(-1)"},
      {"!!Ref", "!!Ref"}};
  if (const auto error = kErrors.find(cell); error != kErrors.end()) cell = error->second;
  return FromUtf8("=" + cell);
}

// Splits a row at the commas outside quotes and parentheses.
std::vector<std::string> SplitCells(const std::string& line) {
  // Starting with one empty cell keeps cells.back() valid; "a,,b" gives three cells and an empty
  // line gives one.
  std::vector<std::string> cells(1);
  int depth = 0;
  bool quoted = false;
  for (const char c : line) {
    // A doubled quote inside a text toggles this twice, so the text still counts as quoted after
    // it.
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '(' || c == ')')) depth += c == '(' ? 1 : -1;
    if (!quoted && depth == 0 && c == ',') {
      cells.emplace_back();
      continue;
    }
    cells.back() += c;
  }
  for (std::string& cell : cells) {
    // For a cell of spaces only, the first erase empties it; the second search then returns npos,
    // and npos + 1 wraps to 0, which is valid on an empty string.
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
  }
  return cells;
}

std::string Trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class RangeCasesTest : public testing::FormulaTest {
 protected:
  // Reads the tables and values into the calculator and returns the calls.
  std::vector<Call> Load() {
    std::ifstream file(KAVEL_RANGE_CASES);
    EXPECT_TRUE(file) << KAVEL_RANGE_CASES;
    std::vector<Call> calls;
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
      ++number;
      if (line.starts_with("table ")) {
        ReadTable(line.substr(6), file, number);
      } else if (line.starts_with("value ")) {
        const std::string rest = line.substr(6);
        const std::size_t space = rest.find(' ');
        const std::string cell = space == std::string::npos ? "" : Trimmed(rest.substr(space));
        AddVariable(FromUtf8(rest.substr(0, space)), cell.empty() ? EmptyCell() : CellValue(cell));
      } else if (line.starts_with("=")) {
        const std::string body = line.substr(0, line.find(" # "));
        const std::size_t arrow = body.find(" => ");
        // npos is the largest size_t, so min picks whichever marker is present. "=Sum(a) ~ x => N
        // 3" gives the call "=Sum(a)" and the expectation "N 3"; without an arrow the expectation
        // stays empty and Expected reports it.
        const std::string call = body.substr(0, std::min(arrow, body.find(" ~ ")));
        calls.push_back({number, Trimmed(call), arrow == std::string::npos ? "" : Trimmed(body.substr(arrow + 4))});
      }
    }
    return calls;
  }

  // What the expectation shows, and the kind of value it is.
  static std::pair<ValueType, std::u16string> Expected(const std::string& expected) {
    const char kind = expected.empty() ? '?' : expected[0];
    const std::string value = expected.size() > 2 ? expected.substr(2) : "";
    switch (kind) {
      // Formatting the expected number with ValueToText puts both sides under the same digit rule.
      case 'N': return {ValueType::Number, ValueToText(NumberCell(std::strtod(value.c_str(), nullptr))).text};
      case 'D': return {ValueType::DateTime, ValueToText(DateTimeCell(std::strtod(value.c_str(), nullptr))).text};
      case 'L': return {ValueType::Logical, ValueToText(LogicalCell(value == "TRUE")).text};
      case 'E': return {ValueType::Error, FromUtf8(value)};
      case 'B': return {ValueType::Empty, u""};
      case 'T': {
        std::string text = value.substr(1, value.size() - 2);
        // Each doubled quote becomes one, and the search resumes after the quote that is kept:
        // four quotes in a row become two, not one.
        for (std::size_t at = text.find("\"\""); at != std::string::npos; at = text.find("\"\"", at + 1))
          text.erase(at, 1);
        return {ValueType::Text, FromUtf8(text)};
      }
    }
    ADD_FAILURE() << "no expectation: " << expected;
    return {ValueType::Empty, u""};
  }

 private:
  ValueCell CellValue(const std::string& cell) {
    ValueCell value;
    CopyValue(Run(CellFormula(cell)), value);
    return value;
  }

  void ReadTable(const std::string& heading, std::ifstream& file, int& number) {
    const std::size_t colon = heading.find(':');
    std::vector<std::u16string> columns;
    for (const std::string& name : SplitCells(heading.substr(colon + 1))) columns.push_back(FromUtf8(name));
    std::vector<std::vector<ValueCell>> rows;
    std::string line;
    while (std::getline(file, line) && line != "end") {
      ++number;
      std::vector<ValueCell>& row = rows.emplace_back();
      for (const std::string& cell : SplitCells(line))
        row.push_back(cell.empty() ? EmptyCell() : CellValue(cell));
    }
    // Counts the "end" line, which the loop condition reads without reaching the increment;
    // otherwise later calls would be reported under the wrong line.
    ++number;
    AddTable(FromUtf8(Trimmed(heading.substr(0, colon))), columns, std::move(rows));
  }
};

TEST_F(RangeCasesTest, EveryCallShowsWhatTheSpreadsheetShows) {
  const std::vector<Call> calls = Load();
  // A file that is missing or barely parsed would otherwise leave the loop below with little or
  // nothing to check.
  EXPECT_GE(calls.size(), 300u);
  for (const Call& call : calls) {
    SCOPED_TRACE("range_cases.txt:" + std::to_string(call.line) + " " + call.formula);
    const auto [type, shown] = Expected(call.expected);
    const ValueCell result = Run(FromUtf8(call.formula));
    EXPECT_EQ(Narrow(ValueToText(result).text), Narrow(shown));
    // The kind is checked apart from the text because the number 12 and the text "12" show alike.
    EXPECT_EQ(static_cast<int>(result.type), static_cast<int>(type));
  }
}

}  // namespace
}  // namespace kavel
