// A full recalculation against the same arithmetic written as a plain C++ loop, on a chain of
// 10 000 fields: three inputs, then field k = x(k-1)*1.0001+Sqrt(Abs(x(k-2)))-Round(x(k-3)/7,2).
// Both are timed in every iteration; the counters give the fastest of each and their ratio, so
// a noisy machine spoils the figure less than a mean would. With argument 1 the first input
// changes before every pass, so every field's value and display text change too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "document/calculator.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/shown_digits.h"

namespace kavel {
namespace {

constexpr int kFieldCount = 10000;
constexpr int kInputCount = 3;

std::u16string ChainFormula(int field) {
  return u"=" + NumberedName('x', field - 1) + u"*1.0001+Sqrt(Abs(" + NumberedName('x', field - 2) +
         u"))-Round(" + NumberedName('x', field - 3) + u"/7,2)";
}

double InputValue(int field) {
  return field + 1.5;
}

// Keeps what it is shown, as a control of the app does.
class TextView : public FieldView {
 public:
  void ShowText(std::u16string_view shown) override { text = shown; }
  void ShowItems(std::span<const std::u16string>) override {}
  void ShowSelection(int) override {}

  std::u16string text;
};

// Every field has a view, as in the app.
std::unique_ptr<Calculator> ChainCalculator() {
  auto calculator = CreateCalculator(u"/tmp/chain.ca");
  Form& form = calculator->EnsureForm();
  for (int field = 0; field < kFieldCount; ++field) {
    if (field < kInputCount) {
      BindName(form.AddField<InputField>(), NumberedName('x', field));
      calculator->variables.entries.back().value = NumberCell(InputValue(field));
    } else {
      ComputedField& computed = form.AddField<ComputedField>();
      BindName(computed, NumberedName('x', field));
      computed.SetFormula(ChainFormula(field));
    }
    form.fields.back()->AttachView(std::make_unique<TextView>());
  }
  return calculator;
}

// Round(x, 2) as the calculator rounds: the number as shown, halves toward plus infinity.
double RoundToHundredths(double x) {
  return RoundedAsShown(x, 2, Rounding::HalfUp);
}

void NativeChain(std::vector<double>& x) {
  for (int k = kInputCount; k < kFieldCount; ++k) {
    x[k] = x[k - 1] * 1.0001 + std::sqrt(std::fabs(x[k - 2])) - RoundToHundredths(x[k - 3] / 7);
  }
}

bool SameValues(const Calculator& calculator, const std::vector<double>& x) {
  for (int k = kInputCount; k < kFieldCount; ++k) {
    const ValueCell& result = calculator.variables.entries[k].value.Record()->result;
    const double value = result.Double();
    if (result.type != ValueType::Number || std::memcmp(&value, &x[k], sizeof value) != 0) {
      return false;
    }
  }
  return true;
}

template <class Work>
double SecondsOf(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RecalculateAgainstPlainLoop(benchmark::State& state) {
  LoadLocaleInfoFor("en_US");
  ClearError();
  auto calculator = ChainCalculator();
  if (ErrorPending()) return state.SkipWithError("a chain formula did not compile");
  std::vector<double> x(kFieldCount);
  for (int k = 0; k < kInputCount; ++k) x[k] = InputValue(k);
  Recalculate(*calculator);
  NativeChain(x);
  if (!SameValues(*calculator, x)) return state.SkipWithError("the loop computes other values");

  const bool changeInput = state.range(0) != 0;
  double fastestRecalculation = std::numeric_limits<double>::infinity();
  double fastestLoop = std::numeric_limits<double>::infinity();
  for (auto _ : state) {
    if (changeInput) {
      x[0] = x[0] == InputValue(0) ? InputValue(0) + 1 : InputValue(0);
      calculator->variables.entries[0].value = NumberCell(x[0]);
    }
    const double recalculation = SecondsOf([&] { Recalculate(*calculator); });
    const double loop = SecondsOf([&] {
      NativeChain(x);
      benchmark::DoNotOptimize(x.data());
      benchmark::ClobberMemory();
    });
    state.SetIterationTime(recalculation);
    fastestRecalculation = std::min(fastestRecalculation, recalculation);
    fastestLoop = std::min(fastestLoop, loop);
  }
  state.counters["recalc_ns_per_field"] = fastestRecalculation * 1e9 / kFieldCount;
  state.counters["loop_ns_per_field"] = fastestLoop * 1e9 / kFieldCount;
  state.counters["ratio"] = fastestRecalculation / fastestLoop;
  calculator.reset();
}
BENCHMARK(BM_RecalculateAgainstPlainLoop)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavel
