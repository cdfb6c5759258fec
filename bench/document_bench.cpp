// Recalculation of a generated calculator of 10 000 fields: 100 inputs, then computed fields
// each naming one to three earlier fields.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "bench/bench_support.h"
#include "document/calculator.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "engine/error_slot.h"
#include "engine/locale.h"

namespace kavel {
namespace {

constexpr int kFieldCount = 10000;
constexpr int kInputCount = 100;

std::unique_ptr<Calculator> GeneratedCalculator() {
  auto calculator = CreateCalculator(u"/tmp/generated.ca");
  Form& form = calculator->EnsureForm();
  std::mt19937 random(2024);
  for (int field = 0; field < kFieldCount; ++field) {
    if (field < kInputCount) {
      BindName(form.AddField<InputField>(), NumberedName('v', field));
      calculator->variables.entries.back().value = NumberCell(field % 7 + 0.5);
    } else {
      ComputedField& computed = form.AddField<ComputedField>();
      BindName(computed, NumberedName('v', field));
      computed.SetFormula(FormulaNaming(field, random));
    }
  }
  return calculator;
}

void BM_RecalculateTenThousandFields(benchmark::State& state) {
  LoadLocaleInfoFor("en_US");
  ClearError();
  auto calculator = GeneratedCalculator();
  if (ErrorPending()) state.SkipWithError("a generated formula did not compile");
  for (auto _ : state) {
    Recalculate(*calculator);
    benchmark::DoNotOptimize(calculator->variables.entries.back().value);
  }
  state.counters["fields"] = kFieldCount;
  calculator.reset();
}
BENCHMARK(BM_RecalculateTenThousandFields)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavel
