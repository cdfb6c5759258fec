// Saving a calculator of 2 000 fields, as the desktop app does after every commit: the whole
// file written to a temporary beside it, synced and renamed over it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "document/calculator.h"
#include "document/calculator_file.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "engine/error_slot.h"
#include "engine/locale.h"

namespace kavel {
namespace {

constexpr int kFieldCount = 2000;

std::u16string Text(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

// Pairs of an input line "Amount n:" holding a number and a computed field "Double n:".
std::unique_ptr<Calculator> TwoThousandFields(const std::filesystem::path& file) {
  auto calculator = CreateCalculator(Text(file.string()));
  Form& form = calculator->EnsureForm();
  for (int pair = 0; pair < kFieldCount / 2; ++pair) {
    const std::string n = std::to_string(pair);
    InputField& input = form.AddField<InputField>();
    input.title = Text("Amount " + n + ":");
    BindName(input, Text("a" + n));
    calculator->variables.entries.back().value = NumberCell(pair * 1.25);
    ComputedField& computed = form.AddField<ComputedField>();
    computed.title = Text("Double " + n + ":");
    BindName(computed, Text("d" + n));
    computed.SetFormula(Text("=a" + n + "*2"));
  }
  Recalculate(*calculator);
  return calculator;
}

void BM_SaveTwoThousandFields(benchmark::State& state) {
  LoadLocaleInfoFor("en_US");
  ClearError();
  const auto folder = std::filesystem::temp_directory_path() /
                      ("kavel-save-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  auto calculator = TwoThousandFields(folder / "Large.ca");
  if (ErrorPending()) state.SkipWithError("a generated formula did not compile");
  for (auto _ : state) {
    if (!SaveCalculator(*calculator)) state.SkipWithError("the save failed");
  }
  state.counters["fields"] = kFieldCount;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(folder / "Large.ca"));
  calculator.reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveTwoThousandFields)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavel
