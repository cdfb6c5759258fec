// The calculator over a table: each CSV row edited into the fields its columns name, starting from
// the calculator as loaded, committed as the OK command does, and written out as one CSV row with
// the fields chosen for output.
#pragma once

#include <string>
#include <vector>

#include "document/calculator.h"
#include "document/case_run.h"
#include "document/csv.h"
#include "document/field.h"
#include "engine/value_cell.h"

namespace kavel::cli {

// What the header resolved to: the field each input column is edited into, in column order,
// and the fields written after them.
struct TableColumns {
  std::vector<Field*> inputs;
  std::vector<Field*> outputs;
};

struct TableOptions {
  bool strict = false;          // a row whose outputs show an error value fails
  bool escapeFormulas = false;  // cells a spreadsheet would take for a formula start with '
  ValueDisplay display = ValueDisplay::Formatted;  // the outputs in their fields' formats or raw
};

class TableRun {
 public:
  enum class Row { Done, ShowsErrorValues, Failed };

  // Recalculates, as opening the calculator in the window does; each row then starts from the
  // calculator so recalculated.
  TableRun(Calculator& calculator, TableColumns columns, TableOptions options = {});

  // The input columns as the header names them, each output field's variable name, "error".
  void AppendHeader(const CsvRecord& header, std::string& out);
  // Edits the row into the fields of the calculator as loaded, commits and appends the output
  // row: the input columns, the output fields' display texts and an empty error column; when the
  // row fails, its message in the error column and the outputs left empty.
  Row AppendRow(const CsvRecord& row, std::string& out);

 private:
  // Returns an empty text, or why the row cannot be edited in.
  std::string EditRow(const CsvRecord& row);
  std::string NulProblem(const CsvRecord& row) const;
  // The first output field showing an error value, or none.
  const Field* ShowingErrorValue() const;
  void AppendShownText(const Field& field, std::string& out);
  void AppendCell(std::string& out, std::string_view cell, bool first);
  bool RunsAsFormula(std::string_view cell);

  TableColumns columns_;
  TableOptions options_;
  CaseRun rows_;
  std::vector<const Variable*> outputVariables_;  // none for a field without a variable
  std::u16string typed_;  // reused for every cell, so typing allocates nothing once it has grown
  std::string shown_;
  std::string escaped_;
};

}  // namespace kavel::cli
