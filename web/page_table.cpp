// A CSV file's rows computed in the page, as kavelcalc-cli table computes them: the page's
// script hands the file over in pieces, and the engine runs the rows of each piece through the
// row runner table uses (document/table_run.h) on the calculator as the page carries it, in an
// engine of its own, so the form keeps what the user typed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/calculator.h"
#include "document/csv.h"
#include "document/table_run.h"
#include "engine/error_slot.h"
#include "engine/strings.h"
#include "web/page_exchange.h"
#include "web/page_interface.h"

namespace kavel {
namespace {

struct Batch {
  std::unique_ptr<Calculator> calculator;
  TableOptions options;
  CsvReader reader;
  CsvRecord record;
  bool headerRead = false;
  std::optional<TableRun> run;
  std::string out;                      // the rows of the last piece, at kp_text
  std::optional<std::string> stopped;   // what stopped the rows: a header or a record
  std::vector<std::string> problems;    // of the header, all of them
};

std::unique_ptr<Batch>& TheBatch() {
  static std::unique_ptr<Batch> batch;
  return batch;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

RowCounts Counts() {
  const Batch* batch = TheBatch().get();
  return batch != nullptr && batch->run ? batch->run->Counts() : RowCounts{};
}

// The header, once it has been read whole: its names resolved, the run set up and the output's
// first line written. False while the header's bytes have not all come.
bool ReadHeader(Batch& batch) {
  switch (batch.reader.Next(batch.record)) {
    case CsvReader::Result::NeedsInput: return false;
    case CsvReader::Result::Malformed: batch.stopped = batch.reader.Problem(); return true;
    case CsvReader::Result::End: batch.stopped = "the input has no header row"; return true;
    case CsvReader::Result::Record: break;
  }
  batch.headerRead = true;
  TableColumns columns;
  batch.problems = ResolveTableColumns(*batch.calculator->form, batch.record, std::nullopt, columns);
  if (!batch.problems.empty()) return true;
  batch.run.emplace(*batch.calculator, std::move(columns), batch.options);
  batch.run->AppendHeader(batch.record, batch.out);
  return true;
}

}  // namespace
}  // namespace kavel

using namespace kavel;

// Starts a batch on the .ca file's bytes in the buffer, with table's --strict and
// --escape-formulas as asked: 1, or 0 with the message at kp_text when they do not load.
KAVEL_EXPORT(kp_batch_start) std::int32_t kp_batch_start(std::int32_t length, std::int32_t strict,
                                                         std::int32_t escapeFormulas) {
  auto batch = std::make_unique<Batch>();
  batch->calculator = CalculatorFromBytes(Written(length));
  if (!batch->calculator) {
    Answer(ErrorMessage(TheErrorSlot()));
    ClearError();
    return 0;
  }
  batch->options = {.strict = strict != 0, .escapeFormulas = escapeFormulas != 0};
  TheBatch() = std::move(batch);
  return 1;
}

// Runs the rows of the next piece of the file (the buffer's bytes; `last` when the file ends with
// them) and leaves their output at kp_text. Answers kPageTableNeedsInput for the next piece,
// kPageTableDone at the end, or kPageTableStopped when the header or a record stops the run
// (kp_batch_summary says why; the rows before it stand).
KAVEL_EXPORT(kp_batch_feed) std::int32_t kp_batch_feed(std::int32_t length, std::int32_t last) {
  if (!TheBatch()) return kPageTableStopped;
  Batch& batch = *TheBatch();
  batch.out.clear();
  batch.reader.Feed(Written(length));
  if (last != 0) batch.reader.EndInput();
  if (!batch.headerRead && !batch.stopped && !ReadHeader(batch)) {
    Answer(std::string());
    return kPageTableNeedsInput;
  }
  if (batch.stopped || !batch.problems.empty()) {
    Answer(std::string());
    return kPageTableStopped;
  }
  const RowsStopped stopped =
      RunTableRows(batch.reader, batch.record, *batch.run, batch.out, [] { return true; });
  Answer(std::move(batch.out));
  switch (stopped) {
    case RowsStopped::NeedsInput: return kPageTableNeedsInput;
    case RowsStopped::Malformed: batch.stopped = batch.reader.Problem(); return kPageTableStopped;
    case RowsStopped::InputEnds:
    case RowsStopped::ByCaller: break;
  }
  return kPageTableDone;
}

// Rows read so far, failed and showing error values, as table counts them.
KAVEL_EXPORT(kp_batch_rows) double kp_batch_rows() {
  return static_cast<double>(Counts().rows);
}

KAVEL_EXPORT(kp_batch_failed) double kp_batch_failed() {
  return static_cast<double>(Counts().failed);
}

KAVEL_EXPORT(kp_batch_showing_error_values) double kp_batch_showing_error_values() {
  return static_cast<double>(Counts().showingErrorValues);
}

// What table writes on its standard error at the end, one line each, at kp_text: the header's
// problems, or the counts and what stopped the rows.
KAVEL_EXPORT(kp_batch_summary) std::int32_t kp_batch_summary() {
  const Batch* batch = TheBatch().get();
  if (batch != nullptr && !batch->problems.empty()) return Answer(Lines(batch->problems));
  return Answer(Lines(TableSummary(Counts(), batch != nullptr ? batch->stopped : std::nullopt)));
}
