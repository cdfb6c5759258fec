// What-if's work without the process around it: sweeps as kavelcalc-cli sweep runs them (the file
// loaded, the CSV written to a sink), a 200-point sweep of a loan and a 10 000-point sweep of a
// 2 000-field calculator with its peak memory, and goal seek on the loan with its evaluations.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cli/commands.h"
#include "document/calculator_file.h"
#include "document/computed_field.h"
#include "document/goal_seek.h"
#include "document/input_field.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/unicode_text.h"

namespace kavel {
namespace {

// Takes whatever standard output is given while it lives, counting the bytes.
class DiscardedOutput : public std::streambuf {
 public:
  DiscardedOutput() : saved_(std::cout.rdbuf(this)) {}
  // The old buffer must go back before this object dies, or std::cout would write through a
  // dangling pointer.
  ~DiscardedOutput() override { std::cout.rdbuf(saved_); }
  DiscardedOutput(const DiscardedOutput&) = delete;
  DiscardedOutput& operator=(const DiscardedOutput&) = delete;

  std::size_t bytes = 0;

 protected:
  // No put area is set, so characters written one at a time arrive here; returning the character
  // reports success to the stream.
  int_type overflow(int_type c) override {
    ++bytes;
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize count) override {
    bytes += static_cast<std::size_t>(count);
    return count;
  }

 private:
  std::streambuf* saved_;
};

InputField& AddNumberInput(Form& form, std::u16string_view name, std::u16string_view typed) {
  InputField& field = form.AddField<InputField>();
  // BindName must come first: Convert is given the field's bound variable, which is dereferenced
  // without a check.
  BindName(field, name);
  field.kind = KindNumber;
  field.Convert(*field.BoundVariable(), typed);
  return field;
}

ComputedField& AddComputed(Form& form, std::u16string_view name, std::u16string_view formula) {
  ComputedField& field = form.AddField<ComputedField>();
  BindName(field, name);
  field.SetFormula(formula);
  return field;
}

std::string FileFor(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("kavel-whatif-bench-") + std::to_string(getpid()) + "-" + name))
      .string();
}

// Saved once per benchmark; removed at its end.
class SavedCalculator {
 public:
  explicit SavedCalculator(std::string path) : path_(std::move(path)) {}
  // A file that was never written is no error for remove, so a benchmark may return before the
  // save.
  ~SavedCalculator() { std::filesystem::remove(path_); }
  SavedCalculator(const SavedCalculator&) = delete;
  SavedCalculator& operator=(const SavedCalculator&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Goal seek picks these fields by position: amount is fields[2] and payment is fields[3], so a new
// field belongs at the end.
std::unique_ptr<Calculator> Loan(const std::string& path) {
  auto calculator = CreateCalculator(FromUtf8(path));
  Form& form = calculator->EnsureForm();
  AddNumberInput(form, u"annual", u"0.05");
  AddNumberInput(form, u"months", u"360");
  AddNumberInput(form, u"amount", u"200000");
  AddComputed(form, u"payment", u"=Pmt(annual/12,months,amount)");
  AddComputed(form, u"total", u"=payment*months");
  Recalculate(*calculator);
  return calculator;
}

// One input and a chain of 1 999 computed fields, each from the one before and the input.
std::unique_ptr<Calculator> Chain(const std::string& path) {
  auto calculator = CreateCalculator(FromUtf8(path));
  Form& form = calculator->EnsureForm();
  AddNumberInput(form, u"x", u"1");
  AddComputed(form, u"c1", u"=x*1.5");
  // c1 to c1999 and the input make 2 000 fields. With x = 1, c1 is 1.5 and c2 is 1.5*0.999+1/1.5,
  // about 2.165; for a positive x the terms stay positive, so the chain does not run into a
  // division by zero.
  for (int i = 2; i < 2000; ++i) {
    const std::u16string formula = u"=" + NumberedName('c', i - 1) + u"*0.999+x/" +
                                   NumberedName('c', i - 1);
    AddComputed(form, NumberedName('c', i), formula);
  }
  Recalculate(*calculator);
  return calculator;
}

// ru_maxrss is in KiB on Linux, and it is the highest value since the process began: it does not
// fall when memory is freed.
double PeakMemoryMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void RunSweep(benchmark::State& state, const std::vector<std::string>& args, long points) {
  // Standard output is restored when this function returns, also after a failed sweep, so the
  // benchmark library's own report is not swallowed.
  DiscardedOutput output;
  for (auto _ : state) {
    if (cli::SweepCommand(args, false) != 0) return state.SkipWithError("the sweep failed");
  }
  state.SetItemsProcessed(state.iterations() * points);
  state.counters["csv_bytes"] = static_cast<double>(output.bytes) / static_cast<double>(state.iterations());
}

void BM_SweepLoan200(benchmark::State& state) {
  LoadLocaleInfoFor("en_US");
  ClearError();
  const SavedCalculator file(FileFor("loan.ca"));
  {
    auto loan = Loan(file.Path());
    if (!SaveCalculator(*loan)) return state.SkipWithError("cannot save the loan");
  }
  // 199 steps from 0.01 to 0.1 make 200 points, one more than the number in the range.
  RunSweep(state, {file.Path(), "--vary", "annual=0.01:0.1:199"}, 200);
}
BENCHMARK(BM_SweepLoan200)->Unit(benchmark::kMillisecond);

void BM_SweepChain10000(benchmark::State& state) {
  LoadLocaleInfoFor("en_US");
  ClearError();
  const SavedCalculator file(FileFor("chain.ca"));
  {
    auto chain = Chain(file.Path());
    // ClearError above makes sure that a pending error comes from building this chain, not from an
    // earlier benchmark.
    if (ErrorPending() || !SaveCalculator(*chain)) return state.SkipWithError("no chain");
  }
  // Taken after the chain was built and saved, so that work is part of this figure, and a higher
  // peak later comes from the sweep.
  const double before = PeakMemoryMiB();
  RunSweep(state, {file.Path(), "--vary", "x=1:2:9999", "--fields", "c1,c1000,c1999"}, 10000);
  state.counters["peak_MiB_before"] = before;
  state.counters["peak_MiB"] = PeakMemoryMiB();
}
// A fixed count keeps the library from repeating the 10 000-point sweep until its minimum time is
// reached.
BENCHMARK(BM_SweepChain10000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GoalSeekLoanAmount(benchmark::State& state) {
  LoadLocaleInfoFor("en_US");
  ClearError();
  auto loan = Loan(FileFor("seek.ca"));
  Form& form = *loan->form;
  GoalSeek seek;
  seek.goal = form.fields[3].get();
  // The loan starts at 200000 with a payment of about -1073.64; reaching -1000 takes an amount of
  // about 186282.
  seek.target = -1000;
  seek.by = static_cast<InputField*>(form.fields[2].get());
  int evaluations = 0;
  for (auto _ : state) {
    const GoalSeekResult result = SeekGoal(*loan, seek);
    if (result.outcome != GoalSeekOutcome::Found) return state.SkipWithError("not found");
    evaluations = result.evaluations;
  }
  state.counters["evaluations"] = evaluations;
}
BENCHMARK(BM_GoalSeekLoanAmount)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavel
