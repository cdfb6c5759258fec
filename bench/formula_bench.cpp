// Compiling and running the typical formulas of the shared corpus; the counters give the time
// per formula (per compile, per run, per print).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/interpreter.h"
#include "engine/locale.h"
#include "engine/value_cell.h"
#include "formula/compiler.h"
#include "formula/printer.h"
#include "tests/support/formula_corpus.h"

namespace kavel {
namespace {

// The corpus's variables in the current calculator, and its formulas compiled, for the life
// of one benchmark.
class CompiledCorpus {
 public:
  CompiledCorpus() {
    LoadLocaleInfoFor("en_US");
    for (const CorpusVariable& variable : kCorpusVariables)
      CurrentVariables().entries.push_back(
          {std::u16string(variable.name), NumberCell(variable.value)});
    for (const std::u16string_view text : kFormulaCorpus) {
      ValueCell& cell = cells_.emplace_back();
      compiled_ = CompileFormula(cell, {}, text) && compiled_;
    }
  }
  ~CompiledCorpus() {
    for (ValueCell& cell : cells_) ReleaseValue(cell);
    CurrentVariables().entries.clear();
  }
  CompiledCorpus(const CompiledCorpus&) = delete;
  CompiledCorpus& operator=(const CompiledCorpus&) = delete;

  bool Compiled() const { return compiled_; }
  std::vector<ValueCell>& Cells() { return cells_; }

 private:
  std::vector<ValueCell> cells_;
  bool compiled_ = true;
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

void RunCorpus(benchmark::State& state) {
  CompiledCorpus corpus;
  if (!corpus.Compiled()) return state.SkipWithError("a corpus formula does not compile");
  for (auto _ : state) {
    for (ValueCell& cell : corpus.Cells()) {
      RunFormula(*cell.Record());
      benchmark::DoNotOptimize(cell.Record()->result);
    }
  }
  CountPerFormula(state, "per_run");
}
BENCHMARK(RunCorpus);

void PrintCorpus(benchmark::State& state) {
  CompiledCorpus corpus;
  if (!corpus.Compiled()) return state.SkipWithError("a corpus formula does not compile");
  for (auto _ : state) {
    for (ValueCell& cell : corpus.Cells()) benchmark::DoNotOptimize(PrintFormula(*cell.Record()));
  }
  CountPerFormula(state, "per_print");
}
BENCHMARK(PrintCorpus);

}  // namespace
}  // namespace kavel
