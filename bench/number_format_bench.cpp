// Formatting a value by a compiled number format, over values of every magnitude, beside the
// display without a format; and compiling a code.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string_view>

#include "engine/conversion.h"
#include "engine/locale.h"
#include "engine/number_format.h"
#include "engine/shown_digits.h"

namespace kavel {
namespace {

// Payments, rates, counts and serials: numbers with the digits computed results have.
std::array<double, 256> SampleValues() {
  std::array<double, 256> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double magnitude = std::pow(10.0, static_cast<double>(i % 12) - 3);
    values[i] = (i % 3 == 0 ? -1 : 1) * magnitude * (1 + 1.0 / static_cast<double>(i + 7));
  }
  return values;
}

void FormatValues(benchmark::State& state, std::u16string_view code) {
  LoadLocaleInfoFor("en_US");
  const NumberFormat format = *CompileNumberFormat(code).format;
  const std::array<double, 256> values = SampleValues();
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatNumberWith(format, values[next++ % values.size()]));
  }
}

BENCHMARK_CAPTURE(FormatValues, Grouped2Decimals, u"#,##0.00");
BENCHMARK_CAPTURE(FormatValues, Currency, u"$#,##0.00_);($#,##0.00)");
BENCHMARK_CAPTURE(FormatValues, Percent, u"0.0%");
BENCHMARK_CAPTURE(FormatValues, Scientific, u"0.00E+00");
BENCHMARK_CAPTURE(FormatValues, General, u"General");
BENCHMARK_CAPTURE(FormatValues, DateTime, u"yyyy-mm-dd hh:mm");
BENCHMARK_CAPTURE(FormatValues, MonthName, u"d mmmm yyyy");

// The display without a format, for comparison.
void FormatWithoutFormat(benchmark::State& state) {
  LoadLocaleInfoFor("en_US");
  const std::array<double, 256> values = SampleValues();
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(FormatNumber(values[next++ % values.size()]));
}
BENCHMARK(FormatWithoutFormat);

void NumberAsShown(benchmark::State& state) {
  const std::array<double, 256> values = SampleValues();
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(DigitsAsShown(values[next++ % values.size()]));
}
BENCHMARK(NumberAsShown);

void CompileCode(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(CompileNumberFormat(u"$#,##0.00_);[Red]($#,##0.00);\"zero\";@"));
  }
}
BENCHMARK(CompileCode);

}  // namespace
}  // namespace kavel
