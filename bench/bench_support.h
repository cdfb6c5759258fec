// What the formula benchmarks share: formulas compiled once for the life of a benchmark, and
// the benchmark that runs one such formula through the interpreter in its loop.
#pragma once

#include <benchmark/benchmark.h>

#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_reset.h"
#include "engine/interpreter.h"
#include "engine/value_cell.h"
#include "formula/compiler.h"

namespace kavel {

// Compiled in the current calculator on construction, released on destruction.
class CompiledFormulas {
 public:
  explicit CompiledFormulas(std::span<const std::u16string_view> texts) {
    cells_.reserve(texts.size());
    for (const std::u16string_view text : texts) {
      ValueCell& cell = cells_.emplace_back();
      compiled_ = CompileFormula(cell, {}, text) && compiled_;
    }
  }
  ~CompiledFormulas() {
    for (ValueCell& cell : cells_) ReleaseValue(cell);
  }
  CompiledFormulas(const CompiledFormulas&) = delete;
  CompiledFormulas& operator=(const CompiledFormulas&) = delete;

  // Whether every formula compiled; only then may they run.
  bool Compiled() const { return compiled_; }
  std::vector<ValueCell>& Cells() { return cells_; }

 private:
  std::vector<ValueCell> cells_;
  bool compiled_ = true;
};

// A variable name for generated calculators: the prefix and the field's number ("x42").
inline std::u16string NumberedName(char prefix, int field) {
  const std::string text = prefix + std::to_string(field);
  return std::u16string(text.begin(), text.end());
}

// =v12*2+v7-v3 and the like, naming one to three fields before this one: the formulas of the
// generated calculators.
inline std::u16string FormulaNaming(int field, std::mt19937& random) {
  std::uniform_int_distribution<int> earlier(0, field - 1);
  static const std::u16string_view kOperators[] = {u"+", u"-", u"*2+"};
  std::u16string formula = u"=" + NumberedName('v', earlier(random));
  const int names = std::uniform_int_distribution<int>(1, 3)(random);
  for (int i = 1; i < names; ++i) {
    formula += kOperators[random() % 3];
    formula += NumberedName('v', earlier(random));
  }
  return formula;
}

// For BENCHMARK_CAPTURE: the formula is compiled once and run in the loop.
inline void RunCompiledFormula(benchmark::State& state, std::u16string_view text) {
  ResetEngine();
  CompiledFormulas formula({&text, 1});
  if (!formula.Compiled()) return state.SkipWithError("the formula does not compile");
  FormulaRecord& record = *formula.Cells().front().Record();
  for (auto _ : state) {
    RunFormula(record);
    benchmark::DoNotOptimize(record.result);
  }
}

}  // namespace kavel
