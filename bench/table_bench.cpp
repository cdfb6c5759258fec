// kavelcalc-cli table's work without the process around it: 1 000 000 CSV rows through a
// five-field loan calculator (rate, years, amount -> payment, total), read from a file, committed
// row by row and written as CSV; and the CSV reader alone. Peak memory is reported beside the
// rows per second: it stays flat whatever the row count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "document/table_run.h"
#include "document/csv.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "engine/error_slot.h"
#include "engine/locale.h"

namespace kavel {
namespace {

constexpr int kRowCount = 1'000'000;
// The size is tested after a row has been appended, so the buffer can pass this limit by part of a
// row.
constexpr std::size_t kOutputFlushBytes = std::size_t{64} << 10;

// Rates, terms and amounts as a bank's list of quotes would have them; written once per run and
// removed at its end.
class LoanRows {
 public:
  // The process id in the name keeps two runs at the same time from sharing a file. The stream is
  // local to the constructor, so the rows are flushed and the file closed before Open can be
  // called.
  LoanRows()
      : path_(std::filesystem::temp_directory_path() /
              ("kavel-table-bench-" + std::to_string(getpid()) + ".csv")) {
    std::ofstream out(path_);
    // The fixed seed repeats the same sequence in each run, which keeps timings comparable.
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> basisPoints(100, 900);
    std::uniform_int_distribution<int> years(1, 6);
    std::uniform_int_distribution<int> hundreds(100, 9000);
    out << "annual,years,amount\n";
    for (int row = 0; row < kRowCount; ++row) {
      // A draw of 550 is written as 0.055, 6 as 30 years and 2500 as 250000. The rate stays
      // between 0.01 and 0.09, so it is never zero.
      out << basisPoints(random) / 10000.0 << ',' << 5 * years(random) << ','
          << 100 * hundreds(random) << '\n';
    }
  }
  ~LoanRows() { std::filesystem::remove(path_); }
  // The destructor removes the file, so a copy going away would take it from the object still
  // using it.
  LoanRows(const LoanRows&) = delete;
  LoanRows& operator=(const LoanRows&) = delete;

  // Each call opens the file anew, reading from its start; the caller closes the descriptor.
  int Open() const { return open(path_.c_str(), O_RDONLY | O_CLOEXEC); }

 private:
  std::filesystem::path path_;
};

// Written at the first call, which both benchmarks make ahead of their timed loop, and shared by
// them from then on.
const LoanRows& TheLoanRows() {
  static const LoanRows rows;
  return rows;
}

InputField& AddNumberInput(Form& form, std::u16string_view name) {
  InputField& field = form.AddField<InputField>();
  BindName(field, name);
  field.kind = KindNumber;
  return field;
}

ComputedField& AddComputed(Form& form, std::u16string_view name, std::u16string_view formula) {
  ComputedField& field = form.AddField<ComputedField>();
  BindName(field, name);
  field.SetFormula(formula);
  return field;
}

// The columns receive pointers to fields that belong to the returned calculator, so it has to
// outlive them and any run made from them.
std::unique_ptr<Calculator> LoanCalculator(TableColumns& columns) {
  auto calculator = CreateCalculator(u"/tmp/table-bench-loan.ca");
  Form& form = calculator->EnsureForm();
  columns.inputs = {&AddNumberInput(form, u"annual"), &AddNumberInput(form, u"years"),
                    &AddNumberInput(form, u"amount")};
  // A braced list is evaluated from left to right, so payment is bound before the formula of total
  // names it. The yearly rate and term become monthly: 0.06 over 5 years is 0.005 over 60
  // payments.
  columns.outputs = {&AddComputed(form, u"payment", u"=Pmt(annual/12,years*12,amount)"),
                     &AddComputed(form, u"total", u"=payment*years*12")};
  return calculator;
}

// Linux gives ru_maxrss in KiB. It is the highest value since the process started and never falls,
// so writing the rows and earlier benchmarks count too.
double PeakMemoryMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_TableLoanRows(benchmark::State& state) {
  LoadLocaleInfoFor("en_US");
  // Clears an error left from before, so that the check below sees only what building the
  // calculator raised.
  ClearError();
  const LoanRows& rows = TheLoanRows();
  TableColumns columns;
  auto calculator = LoanCalculator(columns);
  if (ErrorPending()) return state.SkipWithError("a loan formula did not compile");
  TableRun run(*calculator, std::move(columns));
  std::string out;
  std::size_t written = 0;
  for (auto _ : state) {
    const int fd = rows.Open();
    CsvReader reader(fd);
    CsvRecord record;
    // The first record holds the column names; it goes to the header and is not counted as a row.
    reader.Next(record);
    run.AppendHeader(record, out);
    std::int64_t failed = 0;
    while (reader.Next(record) == CsvReader::Result::Record) {
      failed += run.AppendRow(record, out) == TableRun::Row::Done ? 0 : 1;
      // Emptying the text at the limit keeps memory flat over the million rows; only the byte
      // count is kept.
      if (out.size() < kOutputFlushBytes) continue;
      written += out.size();
      out.clear();
    }
    close(fd);
    if (failed != 0) state.SkipWithError("a loan row failed");
  }
  benchmark::DoNotOptimize(written);
  state.SetItemsProcessed(state.iterations() * kRowCount);
  state.counters["peak_MiB"] = PeakMemoryMiB();
}
// The count is fixed at three passes, in place of the library's own choice.
BENCHMARK(BM_TableLoanRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CsvReadLoanRows(benchmark::State& state) {
  const LoanRows& rows = TheLoanRows();
  std::size_t fields = 0;
  for (auto _ : state) {
    const int fd = rows.Open();
    CsvReader reader(fd);
    CsvRecord record;
    while (reader.Next(record) == CsvReader::Result::Record) fields += record.Size();
    close(fd);
  }
  benchmark::DoNotOptimize(fields);
  // The header is read as a record here as well, so one pass is 1 000 001 records.
  state.SetItemsProcessed(state.iterations() * (kRowCount + 1));
}
BENCHMARK(BM_CsvReadLoanRows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavel
