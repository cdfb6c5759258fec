// Number format codes: any bytes up to the first line break as the code, the rest as text typed
// under it; the first byte picks the locale. A code either compiles or says where it fails (a
// position inside it, a message); a compiled one formats numbers of every magnitude, dates and
// texts, and reads back what it shows and what was typed, as a number or none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/locale.h"
#include "engine/number_format.h"
#include "engine/pools.h"
#include "engine/unicode_text.h"

namespace {

using namespace kavel;

// Loaded once: ICU is slow to load a locale, and the page installs settings as data too.
std::vector<LocaleInfo> theLocales;

constexpr double kValues[] = {0, -0.0, 0.5, -2.5, 1.005, 1234567.891, -1e-300, 1e308,
                              5e-324, 38718.75, -657434, 2958465.99999, 2958466, 1e15 + 0.3,
                              std::numeric_limits<double>::infinity()};

void ExpectReadable(const NumberFormat& format, std::u16string_view text) {
  const std::optional<double> number = ReadFormattedNumber(format, text);
  if (number && std::isnan(*number)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const char* name : {"en_US", "de_DE", "fr_FR", "ja_JP"}) {
    LoadLocaleInfoFor(name);
    theLocales.push_back(TheLocaleInfo());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  UseLocaleInfo(theLocales[data[0] % theLocales.size()]);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t lineBreak = bytes.find('\n');
  const std::u16string code = FromUtf8(bytes.substr(0, lineBreak));
  const std::u16string typed =
      lineBreak == std::string_view::npos ? std::u16string() : FromUtf8(bytes.substr(lineBreak + 1));
  const FormatCompileResult compiled = CompileNumberFormat(code);
  if (!compiled.format) {
    if (compiled.error.position >= code.size() || compiled.error.message.empty()) __builtin_trap();
    return 0;
  }
  const NumberFormat& format = *compiled.format;
  if (format.Code() != code) __builtin_trap();
  for (const double value : kValues) {
    ExpectReadable(format, FormatNumberWith(format, value));
    ExpectReadable(format, FormatNumberWith(format, value, true));
  }
  ValueCell text;
  MakeText(text, typed);
  if (!FormatCell(format, text)) __builtin_trap();
  ReleaseValue(text);
  ExpectReadable(format, typed);
  return 0;
}
