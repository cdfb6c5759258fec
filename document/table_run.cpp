// The columns a header names, a calculator's rows edited in, committed and written out, and what
// the run reports at its end.
#include "document/table_run.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "document/field_names.h"
#include "document/input_field.h"
#include "document/table_field.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"
#include "formula/value_text.h"

namespace kavel {
namespace {

constexpr std::string_view kErrorColumn = "error";
// What makes a spreadsheet run a cell as a formula when it starts one.
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

std::string VariableName(const Field& field) {
  const Variable* variable = field.BoundVariable();
  return variable != nullptr ? ToUtf8(variable->name) : std::string();
}

// What the window's first recalculation does when the calculator is opened.
Calculator& RecalculatedAsOpened(Calculator& calculator) {
  // Returning the argument lets the constructor recalculate inside its initializer list, before
  // rows_ is built from the calculator.
  Recalculate(calculator);
  return calculator;
}

// Empty names are kept: "a,,b" gives three names, and an empty list gives one empty name. Spaces
// around a name stay part of it. The views point into the list, which must outlive them.
std::vector<std::string_view> SplitNames(std::string_view list) {
  std::vector<std::string_view> names;
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    names.push_back(list.substr(start, comma - start));
    if (comma == std::string_view::npos) return names;
    start = comma + 1;
  }
}

std::string EmptyNamesProblem(std::size_t count, std::size_t firstColumn) {
  const std::string first = std::to_string(firstColumn);
  if (count == 1) return "column " + first + " has no name";
  return std::to_string(count) + " columns have no name, the first is column " + first;
}

// Columns without a name, what a line of separators gives, make one problem.
void ResolveInputs(const Form& form, const FieldIndex& index, const CsvRecord& header,
                   std::vector<Field*>& inputs, std::vector<std::string>& problems) {
  // Holds fields rather than names, so a repeat is found by the field a column resolves to. A
  // computed or table field is reported before it gets here, once for each column naming it.
  std::unordered_set<const Field*> named;
  std::size_t emptyNames = 0;
  std::size_t firstEmptyColumn = 0;
  for (std::size_t i = 0; i < header.Size(); ++i) {
    const std::string_view name = header.Field(i);
    if (name.empty()) {
      if (emptyNames++ == 0) firstEmptyColumn = i + 1;
      // Each header column adds one entry, null if need be, so that inputs[i] stays the field of
      // column i. A null comes with a problem in the list.
      inputs.push_back(nullptr);
      continue;
    }
    Field* field = index.Find(FromUtf8(name));
    if (field == nullptr) {
      problems.push_back(WithNamesToChoose(
          "no field named \"" + std::string(name) + "\" (column " + std::to_string(i + 1) + ")",
          name, FieldNames(form, TakesInput)));
    } else if (As<ComputedField>(*field) != nullptr) {
      problems.push_back(std::string(name) + " is a computed field");
    } else if (As<TableField>(*field) != nullptr) {
      problems.push_back(std::string(name) + " is a table field, which a CSV cell cannot give");
    } else if (!named.insert(field).second) {
      problems.push_back("column " + std::string(name) + " appears twice");
    }
    inputs.push_back(field);
  }
  if (emptyNames > 0) problems.push_back(EmptyNamesProblem(emptyNames, firstEmptyColumn));
}

void ResolveOutputs(Form& form, const FieldIndex& index, const std::optional<std::string>& chosen,
                    std::vector<Field*>& outputs, std::vector<std::string>& problems) {
  // Without a chosen list the computed fields are taken in form order. A chosen list keeps its own
  // order and its repeats, and may name input fields too.
  if (!chosen) {
    for (const auto& field : form.fields) {
      if (As<ComputedField>(*field) != nullptr) outputs.push_back(field.get());
    }
    return;
  }
  for (const std::string_view name : SplitNames(*chosen)) {
    Field* field = index.Find(FromUtf8(name));
    if (field == nullptr) {
      problems.push_back(WithNamesToChoose("no field named \"" + std::string(name) + "\"", name,
                                           FieldNames(form)));
    }
    if (field != nullptr && As<TableField>(*field) != nullptr)
      problems.push_back(std::string(name) + " is a table field, which a CSV cell cannot show");
    outputs.push_back(field);
  }
}

std::string OfTheRows(std::uint64_t count, const RowCounts& counts) {
  return std::to_string(count) + " of " + std::to_string(counts.rows) + " rows";
}

}  // namespace

// Both steps append to the columns, so these should come in empty. They are fit for a TableRun
// only when no problem is returned: an unknown name leaves a null there, and the run dereferences
// its fields without a check.
std::vector<std::string> ResolveTableColumns(Form& form, const CsvRecord& header,
                                             const std::optional<std::string>& outputNames,
                                             TableColumns& columns) {
  const FieldIndex index(form);
  std::vector<std::string> problems;
  ResolveInputs(form, index, header, columns.inputs, problems);
  ResolveOutputs(form, index, outputNames, columns.outputs, problems);
  return problems;
}

RowsStopped RunTableRows(CsvReader& reader, CsvRecord& record, TableRun& run, std::string& out,
                         const std::function<bool()>& afterRow) {
  for (;;) {
    switch (reader.Next(record)) {
      case CsvReader::Result::End: return RowsStopped::InputEnds;
      case CsvReader::Result::NeedsInput: return RowsStopped::NeedsInput;
      case CsvReader::Result::Malformed: return RowsStopped::Malformed;
      case CsvReader::Result::Record: break;
    }
    // The row is in the output and counted before afterRow is asked, so a caller that stops keeps
    // it. A malformed or incomplete record returns above and adds nothing.
    run.AppendRow(record, out);
    if (!afterRow()) return RowsStopped::ByCaller;
  }
}

std::vector<std::string> TableSummary(const RowCounts& counts,
                                      const std::optional<std::string>& stopped) {
  std::vector<std::string> lines;
  if (counts.showingErrorValues > 0) {
    lines.push_back(OfTheRows(counts.showingErrorValues, counts) + " show error values");
  }
  // A stop replaces the count of failed rows, not the line on error values. With 10 rows, 3
  // showing error values and 2 failed, the lines are "3 of 10 rows show error values" and "2 of 10
  // rows failed"; a stop message would take the place of the second.
  if (stopped) {
    lines.push_back(*stopped);
  } else if (counts.failed > 0) {
    lines.push_back(OfTheRows(counts.failed, counts) + " failed");
  }
  return lines;
}

TableRun::TableRun(Calculator& calculator, TableColumns columns, TableOptions options)
    : columns_(std::move(columns)), options_(options), rows_(RecalculatedAsOpened(calculator)) {
  // Looked up once for the whole run: outputVariables_[i] belongs to columns_.outputs[i]. The loop
  // reads columns_ because the parameter has been moved from.
  for (const Field* field : columns_.outputs) outputVariables_.push_back(field->BoundVariable());
}

void TableRun::AppendHeader(const CsvRecord& header, std::string& out) {
  for (std::size_t i = 0; i < header.Size(); ++i) AppendCell(out, header.Field(i), i == 0);
  for (const Field* field : columns_.outputs) AppendCell(out, VariableName(*field), false);
  // The error column goes without a leading comma only when no column stands before it; AppendRow
  // follows the same rule, so the rows line up with the header.
  AppendCell(out, kErrorColumn, header.Size() == 0 && columns_.outputs.empty());
  out += '\n';
}

// Every row, failed or not, gives one output line with the same columns. The first problem found,
// in editing, in the commit or in the strict check, decides the outcome, and the later checks are
// skipped.
TableRun::Row TableRun::AppendRow(const CsvRecord& row, std::string& out) {
  // Comes before the edits, so that nothing a previous row typed, even one that failed halfway,
  // carries over into this one.
  rows_.Start();
  std::string problem = EditRow(row);
  // A cycle is found again by every commit, so it fails every row rather than showing values
  // computed from the previous row's results.
  if (problem.empty()) {
    if (const std::optional<CommitProblem> failed = rows_.Commit()) problem = ToUtf8(failed->message);
  }
  // Looked for only after a successful commit, since the outputs of a failed row do not belong to
  // its inputs. Without the strict option the row still succeeds and its outputs are written.
  const Field* showingError = problem.empty() ? ShowingErrorValue() : nullptr;
  if (showingError != nullptr && options_.strict) {
    ToUtf8(showingError->DisplayText(), shown_);
    problem = VariableName(*showingError) + " shows " + shown_;
  }
  // The input columns as the header has them, so that every output row lines up with it.
  const std::size_t columnCount = columns_.inputs.size();
  // A row of another length than the header is cut or padded: under a header of 3 columns a row of
  // 2 gets an empty third cell and the error "2 fields where the header has 3".
  for (std::size_t i = 0; i < columnCount; ++i) {
    AppendCell(out, i < row.Size() ? row.Field(i) : std::string_view(), i == 0);
  }
  for (const Field* field : columns_.outputs) {
    // The comma is written for a failed row too, which keeps the error text in its column.
    out += ',';
    if (problem.empty()) AppendShownText(*field, out);
  }
  AppendCell(out, problem, columnCount == 0 && columns_.outputs.empty());
  out += '\n';
  if (!problem.empty()) return Counted(Row::Failed);
  return Counted(showingError != nullptr ? Row::ShowsErrorValues : Row::Done);
}

// Called once per row. The two special counts do not overlap: a strict row failed for its error
// value counts as failed and not as showing error values.
TableRun::Row TableRun::Counted(Row row) {
  ++counts_.rows;
  switch (row) {
    case Row::Done: break;
    case Row::ShowsErrorValues: ++counts_.showingErrorValues; break;
    case Row::Failed: ++counts_.failed; break;
  }
  return row;
}

std::string TableRun::EditRow(const CsvRecord& row) {
  // Checked first because the loop below and NulProblem index columns_.inputs by the row's cells.
  if (row.Size() != columns_.inputs.size()) {
    return std::to_string(row.Size()) + " fields where the header has " +
           std::to_string(columns_.inputs.size());
  }
  // A field's text ends at a NUL, and the rest of the cell would be lost without a word.
  if (row.Text().find('\0') != std::string_view::npos) return NulProblem(row);
  for (std::size_t i = 0; i < row.Size(); ++i) {
    Field& field = *columns_.inputs[i];
    FromUtf8(row.Field(i), typed_);
    bool found = true;
    VisitField(
        field, [this](InputField& input) { input.EditText(typed_); },
        [this, &found](ComboField& combo) {
          // A negative index means that no item matches the text. The row then stops at this cell
          // with the earlier ones already edited in, which the next row's Start undoes.
          const int item = combo.FindItem(typed_);
          found = item >= 0;
          if (found) combo.PickItem(item);
        },
        [this](ComputedField& computed) { computed.EditText(typed_); },
        [](TableField&) {});  // refused as a column before any row
    if (!found) return NoItemProblem(*As<ComboField>(field), row.Field(i));
  }
  return {};
}

std::string TableRun::NulProblem(const CsvRecord& row) const {
  // The loop has no end of its own: call this only for a row known to hold a NUL, and after the
  // length check, so that the column found has an input field.
  std::size_t column = 0;
  while (row.Field(column).find('\0') == std::string_view::npos) ++column;
  return VariableName(*columns_.inputs[column]) + " holds a NUL byte";
}

// Judges by the variable's shown value, not by the display text, so a text that merely looks like
// an error does not count. Fields without a variable are passed over.
const Field* TableRun::ShowingErrorValue() const {
  for (std::size_t i = 0; i < outputVariables_.size(); ++i) {
    const Variable* variable = outputVariables_[i];
    if (variable != nullptr && ShownValue(*variable).type == ValueType::Error) {
      return columns_.outputs[i];
    }
  }
  return nullptr;
}

// After the separator the caller has written.
void TableRun::AppendShownText(const Field& field, std::string& out) {
  ToUtf8(field.ShownText(options_.display), shown_);
  AppendCell(out, shown_, true);
}

// Every cell of the output goes through here, header and error messages included. The apostrophe
// is put on before the CSV quoting, so it ends up inside the quotes: =1+2 is written from '=1+2.
void TableRun::AppendCell(std::string& out, std::string_view cell, bool first) {
  if (!first) out += ',';
  if (!options_.escapeFormulas || !RunsAsFormula(cell)) return AppendCsvField(out, cell);
  // Built in a buffer of its own because the cell may be a view of shown_.
  escaped_ = '\'';
  escaped_ += cell;
  AppendCsvField(out, escaped_);
}

// A cell that starts like a formula, unless it is a number with its sign.
bool TableRun::RunsAsFormula(std::string_view cell) {
  if (cell.empty() || kFormulaStarts.find(cell.front()) == std::string_view::npos) return false;
  if (cell.front() != '+' && cell.front() != '-') return true;
  // Only a leading plus or minus gets this far: -5 reads as a number and stays as it is, while =5
  // was answered above. Overwriting typed_ is fine here, as EditRow is done with it before any
  // cell is written.
  FromUtf8(cell, typed_);
  ParsedValue parsed = ParseValue(typed_, ParseMode::Conversion);
  const bool number = parsed.cell.type == ValueType::Number;
  ReleaseValue(parsed.cell);
  return !number;
}

}  // namespace kavel
