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

// Builds one calculator in memory and times whole recalculations of it. The locale is loaded and
// the error slot cleared before generation, so that an error found pending afterwards can only
// come from building the fields. Formulas refer backwards only, which rules out cycles and means
// each name is already bound when a formula using it is set.
constexpr int kFieldCount = 10000;
// Must be at least 1: the first computed field needs an earlier field to name.
constexpr int kInputCount = 100;

// =v12*2+v7-v3 and the like, naming only fields before this one.
std::u16string FormulaNaming(int field, std::mt19937& random) {
  // Both bounds are inclusive, so field 100 draws from v0 to v99. The same name may be drawn
  // twice.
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

std::unique_ptr<Calculator> GeneratedCalculator() {
  auto calculator = CreateCalculator(u"/tmp/generated.ca");
  Form& form = calculator->EnsureForm();
  std::mt19937 random(2024);
  for (int field = 0; field < kFieldCount; ++field) {
    if (field < kInputCount) {
      BindName(form.AddField<InputField>(), NumberedName('v', field));
      // Relies on BindName having put the new variable last. The values cycle from 0.5 to 6.5.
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
