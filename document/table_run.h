// The calculator over a table, as kavelcalc-cli table and the published page run it: the header
// resolved to the fields its columns name, each CSV row edited into those fields starting from
// the calculator as loaded, committed as the OK command does, and written out as one CSV row with
// the fields chosen for output.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/calculator.h"
#include "document/case_run.h"
#include "document/csv.h"
#include "document/field.h"
#include "engine/value_cell.h"

namespace kavel {

// What the header resolved to: the field each input column is edited into, in column order,
// and the fields written after them.
struct TableColumns {
  std::vector<Field*> inputs;
  std::vector<Field*> outputs;
};

// Each header name must name an input field or a combobox, once; the outputs are the fields
// named in outputNames (a comma-separated list), or every computed field in form order. Answers
// every problem, so that one run shows them all.
std::vector<std::string> ResolveTableColumns(Form& form, const CsvRecord& header,
                                             const std::optional<std::string>& outputNames,
                                             TableColumns& columns);

struct TableOptions {
  bool strict = false;          // a row whose outputs show an error value fails
  bool escapeFormulas = false;  // cells a spreadsheet would take for a formula start with '
  ValueDisplay display = ValueDisplay::Formatted;  // the outputs in their fields' formats or raw
};

struct RowCounts {
  std::uint64_t rows = 0;
  std::uint64_t failed = 0;
  std::uint64_t showingErrorValues = 0;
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
  // row fails, its message in the error column and the outputs left empty. Counts the row.
  Row AppendRow(const CsvRecord& row, std::string& out);

  const RowCounts& Counts() const { return counts_; }

 private:
  // Returns an empty text, or why the row cannot be edited in.
  std::string EditRow(const CsvRecord& row);
  std::string NulProblem(const CsvRecord& row) const;
  // The first output field showing an error value, or none.
  const Field* ShowingErrorValue() const;
  void AppendShownText(const Field& field, std::string& out);
  void AppendCell(std::string& out, std::string_view cell, bool first);
  bool RunsAsFormula(std::string_view cell);
  Row Counted(Row row);

  TableColumns columns_;
  TableOptions options_;
  CaseRun rows_;
  RowCounts counts_;
  std::vector<const Variable*> outputVariables_;  // none for a field without a variable
  std::u16string typed_;  // reused for every cell, so typing allocates nothing once it has grown
  std::string shown_;
  std::string escaped_;
};

// Why RunTableRows stopped.
enum class RowsStopped {
  InputEnds,
  NeedsInput,  // a fed reader has run out of bytes inside a record
  Malformed,   // the reader's Problem says why
  ByCaller,    // afterRow answered false
};

// Runs the reader's records through the run, appending to out, until one of RowsStopped. The
// record is where they are read; a fed reader continues one cut short by the next call.
RowsStopped RunTableRows(CsvReader& reader, CsvRecord& record, TableRun& run, std::string& out,
                         const std::function<bool()>& afterRow);

// What a run reports at its end, in this order: how many rows show error values, then the
// problem that stopped the rows, or else how many rows failed. A run that reports a problem or
// failed rows has failed.
std::vector<std::string> TableSummary(const RowCounts& counts,
                                      const std::optional<std::string>& stopped);

}  // namespace kavel
