// Explaining the last field of a 10 000-field chain, each field reading the one before: a tree
// 10 000 deep, of which 200 lines are made and the rest counted. With an error value at its
// start (argument 1), the error is also traced through every field to its origin.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "document/calculator.h"
#include "document/computed_field.h"
#include "document/explanation.h"
#include "document/input_field.h"
#include "engine/error_slot.h"
#include "engine/locale.h"

namespace kavel {
namespace {

constexpr int kChainLength = 10000;

std::unique_ptr<Calculator> Chain(bool startsWithError) {
  auto calculator = CreateCalculator(u"/tmp/chain.ca");
  Form& form = calculator->EnsureForm();
  BindName(form.AddField<InputField>(), NumberedName('c', 0));
  calculator->variables.entries.back().value = startsWithError ? ErrorCell(ErrNum) : NumberCell(1);
  for (int field = 1; field <= kChainLength; ++field) {
    ComputedField& computed = form.AddField<ComputedField>();
    BindName(computed, NumberedName('c', field));
    computed.SetFormula(u"=Round(" + NumberedName('c', field - 1) + u"*1.0001+1,4)");
  }
  Recalculate(*calculator);
  return calculator;
}

void BM_ExplainTenThousandFieldChain(benchmark::State& state) {
  LoadLocaleInfoFor("en_US");
  ClearError();
  auto calculator = Chain(state.range(0) != 0);
  if (ErrorPending()) state.SkipWithError("the chain did not compile");
  const Field& last = *calculator->form->fields.back();
  std::size_t lines = 0;
  for (auto _ : state) {
    const Explanation explanation = Explain(last);
    lines = explanation.lines.size() + explanation.linesLeft;
    benchmark::DoNotOptimize(explanation.lines.data());
  }
  state.counters["lines"] = static_cast<double>(lines);
  calculator.reset();
}
BENCHMARK(BM_ExplainTenThousandFieldChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavel
