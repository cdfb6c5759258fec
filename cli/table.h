// The calculator over a table: each CSV row edited into the fields its columns name, committed as
// the OK command does, and written out as one CSV row with the fields chosen for output.
#pragma once

#include <string>
#include <vector>

#include "cli/csv.h"
#include "document/calculator.h"

namespace kavel {
class Field;
}  // namespace kavel

namespace kavel::cli {

// What the header resolved to: the field each input column is edited into, in column order,
// and the fields written after them.
struct TableColumns {
  std::vector<Field*> inputs;
  std::vector<Field*> outputs;
};

class TableRun {
 public:
  // Recalculates, as opening the calculator in the window does. A circular reference is left
  // pending for the caller.
  TableRun(Calculator& calculator, TableColumns columns);

  // The input columns as the header names them, each output field's variable name, "error".
  void AppendHeader(const CsvRecord& header, std::string& out) const;
  // Edits the row into the fields, commits and appends the output row: the input columns, the
  // output fields' display texts and an empty error column; when the row fails, its message in
  // the error column and the outputs left empty. False when the row failed.
  bool AppendRow(const CsvRecord& row, std::string& out);

 private:
  // Returns an empty text, or why the row cannot be edited in.
  std::string EditRow(const CsvRecord& row);
  // Returns an empty text, or the message of the error the commit left pending.
  std::string Commit();
  void AppendShownText(const Field& field, std::string& out);

  Calculator& calculator_;
  TableColumns columns_;
  std::u16string typed_;  // reused for every cell, so converting allocates nothing once it has grown
  std::string shown_;
};

}  // namespace kavel::cli
