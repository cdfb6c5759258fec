// Compiling and running the typical formulas of the shared corpus; the counters give the time
// per formula (per compile, per run, per print).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/engine_reset.h"
#include "engine/interpreter.h"
#include "engine/locale.h"
#include "engine/value_cell.h"
#include "formula/compiler.h"
#include "formula/printer.h"
#include "tests/support/formula_corpus.h"

namespace kavel {
namespace {

// The corpus's variables in the current calculator, for the life of one benchmark.
class CorpusVariables {
 public:
  CorpusVariables() {
    LoadLocaleInfoFor("en_US");
    for (const CorpusVariable& variable : kCorpusVariables)
      CurrentVariables().entries.push_back(
          {std::u16string(variable.name), NumberCell(variable.value)});
  }
  ~CorpusVariables() { ResetEngine(); }
  CorpusVariables(const CorpusVariables&) = delete;
  CorpusVariables& operator=(const CorpusVariables&) = delete;
};

// The corpus's variables, and its formulas compiled, for the life of one benchmark.
class CompiledCorpus {
 public:
  bool Compiled() const { return formulas_.Compiled(); }
  std::vector<ValueCell>& Cells() { return formulas_.Cells(); }

 private:
  CorpusVariables variables_;  // first: the formulas name them, and are released before them
  CompiledFormulas formulas_{kFormulaCorpus};
};

void CountPerFormula(benchmark::State& state, const char* name) {
  state.counters[name] =
      benchmark::Counter(static_cast<double>(state.iterations() * kFormulaCorpus.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void CompileCorpus(benchmark::State& state) {
  const CompiledCorpus corpus;  // the variables the formulas name
  for (auto _ : state) {
    for (const std::u16string_view text : kFormulaCorpus) {
      ValueCell cell;
      benchmark::DoNotOptimize(CompileFormula(cell, {}, text));
      ReleaseValue(cell);
    }
  }
  CountPerFormula(state, "per_compile");
}
BENCHMARK(CompileCorpus);

// Hands each compiled corpus formula's record to `use` in the loop.
template <class Use>
void OverCompiledCorpus(benchmark::State& state, const char* counter, Use use) {
  CompiledCorpus corpus;
  if (!corpus.Compiled()) return state.SkipWithError("a corpus formula does not compile");
  for (auto _ : state) {
    for (ValueCell& cell : corpus.Cells()) use(*cell.Record());
  }
  CountPerFormula(state, counter);
}

void RunCorpus(benchmark::State& state) {
  OverCompiledCorpus(state, "per_run", [](FormulaRecord& record) {
    RunFormula(record);
    benchmark::DoNotOptimize(record.result);
  });
}
BENCHMARK(RunCorpus);

void PrintCorpus(benchmark::State& state) {
  OverCompiledCorpus(state, "per_print", [](const FormulaRecord& record) {
    benchmark::DoNotOptimize(PrintFormula(record).text);
  });
}
BENCHMARK(PrintCorpus);

}  // namespace
}  // namespace kavel
