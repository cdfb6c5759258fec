// The decimal forms of doubles: to_chars on the desktop, printf and strtod in the WebAssembly
// build.
#include "engine/double_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#if !defined(__wasi__)
#include <charconv>
#endif

namespace kavel {
namespace printf_forms {
namespace {

// The most significant digits a double ever needs to read back.
constexpr int kMostDigits = 17;

DoubleText Printed(const char* format, int decimals, double x) {
  DoubleText text;
  const int length = std::snprintf(text.chars.data(), text.chars.size(), format, decimals, x);
  text.length = static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(kDoubleTextRoom) - 1));
  return text;
}

bool ReadsBack(const DoubleText& text, double x) {
  return std::strtod(std::string(text.View()).c_str(), nullptr) == x;
}

bool IsPowerOfTwo(double magnitude) {
  constexpr std::uint64_t kMantissa = (std::uint64_t{1} << 52) - 1;
  return std::isnormal(magnitude) && (std::bit_cast<std::uint64_t>(magnitude) & kMantissa) == 0;
}

// A magnitude's scientific form one unit of its last digit larger: 9.99e+04 gives 1.00e+05,
// written as 1e+05.
DoubleText NextUp(const DoubleText& text) {
  const std::string_view form = text.View();
  const std::size_t e = form.find('e');
  std::string digits;
  for (const char c : form.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = std::atoi(std::string(form.substr(e + 1)).c_str());
  std::size_t at = digits.size();
  while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
  if (at == 0) {
    digits.insert(digits.begin(), '1');
    ++exponent;
  } else {
    ++digits[at - 1];
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  std::string mantissa(1, digits[0]);
  if (digits.size() > 1) mantissa += "." + digits.substr(1);
  DoubleText up;
  const int length = std::snprintf(up.chars.data(), up.chars.size(), "%se%c%02d", mantissa.c_str(),
                                   exponent < 0 ? '-' : '+', std::abs(exponent));
  up.length = static_cast<std::size_t>(length);
  return up;
}

DoubleText ShortestMagnitude(double magnitude) {
  // Reading back holds from some count of digits on (the nearest of more digits is no further),
  // so a search by halves finds the fewest.
  int low = 1;
  int high = kMostDigits;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (ReadsBack(Printed("%.*e", middle - 1, magnitude), magnitude)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  // Below a power of two the doubles lie twice as close as above it: fewer digits may read back
  // from above while the nearest of that many, below, does not.
  if (IsPowerOfTwo(magnitude)) {
    for (int digits = 1; digits < low; ++digits) {
      const DoubleText nearest = Printed("%.*e", digits - 1, magnitude);
      if (std::strtod(std::string(nearest.View()).c_str(), nullptr) > magnitude) continue;
      const DoubleText up = NextUp(nearest);
      if (ReadsBack(up, magnitude)) return up;
    }
  }
  return Printed("%.*e", low - 1, magnitude);
}

}  // namespace

DoubleText ScientificText(double x, int decimals) { return Printed("%.*e", decimals, x); }

DoubleText FixedText(double x, int decimals) { return Printed("%.*f", decimals, x); }

DoubleText ShortestScientificText(double x) {
  if (x == 0 || !std::isfinite(x)) return Printed("%.*e", 0, x);
  if (!std::signbit(x)) return ShortestMagnitude(x);
  const DoubleText magnitude = ShortestMagnitude(-x);
  DoubleText text;
  text.chars[0] = '-';
  std::copy_n(magnitude.chars.begin(), magnitude.length, text.chars.begin() + 1);
  text.length = magnitude.length + 1;
  return text;
}

}  // namespace printf_forms

#if defined(__wasi__)

DoubleText ScientificText(double x, int decimals) {
  return printf_forms::ScientificText(x, decimals);
}
DoubleText FixedText(double x, int decimals) { return printf_forms::FixedText(x, decimals); }
DoubleText ShortestScientificText(double x) { return printf_forms::ShortestScientificText(x); }

#else

namespace {

template <class... Format>
DoubleText Converted(double x, Format... format) {
  DoubleText text;
  const char* const end =
      std::to_chars(text.chars.data(), text.chars.data() + text.chars.size(), x, format...).ptr;
  text.length = static_cast<std::size_t>(end - text.chars.data());
  return text;
}

}  // namespace

DoubleText ScientificText(double x, int decimals) {
  return Converted(x, std::chars_format::scientific, decimals);
}
DoubleText FixedText(double x, int decimals) {
  return Converted(x, std::chars_format::fixed, decimals);
}
DoubleText ShortestScientificText(double x) { return Converted(x, std::chars_format::scientific); }

#endif

}  // namespace kavel
