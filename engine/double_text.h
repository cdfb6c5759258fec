// Doubles as decimal text, in the forms printf's %.Ne and %.Nf and the shortest round trip give:
// "-1.2345e+07", "-12345000.25", "1e+22". Both builds write the same characters: the desktop
// through std::to_chars, the WebAssembly build through the C library's printf and strtod, which
// are exact as well; libc++'s to_chars would carry 100 KB of tables into every published page.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kavel {

// Room for the fixed form of any double: 309 integer digits, a sign, a point and decimals.
inline constexpr std::size_t kDoubleTextRoom = 400;

struct DoubleText {
  std::array<char, kDoubleTextRoom> chars;
  std::size_t length = 0;

  std::string_view View() const { return {chars.data(), length}; }
};

// %.*e: one digit, the point and `decimals` digits (no point for none), then e, the exponent's
// sign and at least two digits.
DoubleText ScientificText(double x, int decimals);
// %.*f, at most 17 decimals.
DoubleText FixedText(double x, int decimals);
// The fewest digits that read back to x, the nearest of them, in the scientific form above.
DoubleText ShortestScientificText(double x);

// The C library's forms, which the WebAssembly build uses; here for the test that holds them to
// to_chars. They follow the C library's locale, which is "C" in the WebAssembly build.
namespace printf_forms {
DoubleText ScientificText(double x, int decimals);
DoubleText FixedText(double x, int decimals);
DoubleText ShortestScientificText(double x);
}  // namespace printf_forms

}  // namespace kavel
