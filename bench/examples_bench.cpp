// Running 1 000 examples of a generated 2 000-field calculator (200 number inputs, then computed
// fields each naming one to three earlier fields), saved and loaded as test does. Examples of a
// few entries (argument 0: five inputs, five results) and recorded ones (argument 1: every input
// and every result, what --record writes).
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "document/calculator.h"
#include "document/calculator_file.h"
#include "document/case_run.h"
#include "document/computed_field.h"
#include "document/examples.h"
#include "document/input_field.h"
#include "engine/error_slot.h"
#include "engine/locale.h"

namespace kavel {
namespace {

constexpr int kFieldCount = 2000;
constexpr int kInputCount = 200;
constexpr int kExampleCount = 1000;
constexpr const char16_t* kPath = u"/tmp/kavel-examples-bench.ca";

std::u16string Decimal(long number) {
  const std::string digits = std::to_string(number);
  return {digits.begin(), digits.end()};
}

// Each example types random numbers into random inputs and expects what they give; recorded,
// it holds every input and every result.
void AddExamples(Calculator& calculator, bool recorded, std::mt19937& random) {
  Form& form = *calculator.form;
  const FieldIndex fields(form);
  std::uniform_int_distribution<int> input(0, kInputCount - 1);
  std::uniform_int_distribution<int> result(kInputCount, kFieldCount - 1);
  CaseRun run(calculator);
  for (int i = 0; i < kExampleCount; ++i) {
    run.Start();
    std::map<std::u16string, std::u16string> typed;  // a name drawn twice keeps its last text
    for (int j = 0; j < 5; ++j) {
      typed[NumberedName('v', input(random))] = Decimal(static_cast<long>(random() % 1000));
    }
    for (const auto& [name, text] : typed) EditNamed(fields, name, text);
    run.Commit();
    Example example = RecordExample(form, u"example " + Decimal(i));
    if (!recorded) {
      example.inputs.clear();
      for (const auto& [name, text] : typed) example.inputs.push_back({name, text});
      std::map<std::u16string, std::u16string> expected;
      for (int j = 0; j < 5; ++j) {
        const Field& field = *form.fields[static_cast<std::size_t>(result(random))];
        expected[field.BoundVariable()->name] = field.DisplayText();
      }
      example.expect.clear();
      for (const auto& [name, text] : expected) example.expect.push_back({name, text});
      SortEntries(example.inputs);
      SortEntries(example.expect);
    }
    calculator.examples.push_back(std::move(example));
  }
}

void SaveGeneratedCalculator(bool recorded) {
  auto calculator = CreateCalculator(kPath);
  Form& form = calculator->EnsureForm();
  std::mt19937 random(2024);
  for (int field = 0; field < kFieldCount; ++field) {
    if (field < kInputCount) {
      InputField& input = form.AddField<InputField>();
      input.kind = KindNumber;
      BindName(input, NumberedName('v', field));
      input.EditText(Decimal(field % 7));
    } else {
      ComputedField& computed = form.AddField<ComputedField>();
      BindName(computed, NumberedName('v', field));
      computed.SetFormula(FormulaNaming(field, random));
    }
  }
  CommitInputs(form);
  AddExamples(*calculator, recorded, random);
  SaveCalculator(*calculator);
}

// What test does for a file, but printing.
void BM_TestThousandExamples(benchmark::State& state) {
  LoadLocaleInfoFor("en_US");
  ClearError();
  SaveGeneratedCalculator(state.range(0) != 0);
  if (ErrorPending()) return state.SkipWithError("the calculator could not be made");
  std::size_t passed = 0;
  for (auto _ : state) {
    auto calculator = CreateCalculator(kPath);
    LoadCalculator(*calculator);
    Recalculate(*calculator);
    passed = PassedCount(RunExamples(*calculator));
  }
  if (passed != kExampleCount) state.SkipWithError("an example failed");
  state.counters["examples"] = kExampleCount;
}
BENCHMARK(BM_TestThousandExamples)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavel
