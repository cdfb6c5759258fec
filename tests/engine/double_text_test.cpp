// The C library's forms of doubles, which the WebAssembly build shows, against to_chars, which the
// desktop shows: the same characters for doubles of every kind, ties of the last digit, and every
// power of two, where the shortest form may lie above the double rather than nearest to it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/double_text.h"

namespace kavel {
namespace {

std::vector<double> Samples() {
  std::vector<double> samples = {0.1 + 0.2, 1073.6432460242795, 5e-324, 2.2250738585072014e-308,
                                 std::numeric_limits<double>::max(), 123456789012345.6, 1e22, 1e23,
                                 9.999999999999999e22, 0.5, 2.5, 0.125, 0.375, 1e-5, 7.0e-10};
  for (int power = -1074; power <= 1023; ++power) samples.push_back(std::ldexp(1.0, power));
  std::mt19937_64 random(37);
  for (int i = 0; i < 20000; ++i) {
    const double x = std::bit_cast<double>(random());
    if (std::isfinite(x)) samples.push_back(x);
  }
  for (int i = 0; i < 5000; ++i) {
    samples.push_back(std::uniform_real_distribution<double>(-1e6, 1e6)(random));
  }
  return samples;
}

TEST(DoubleText, TheShortestFormIsTheSameForEveryKindOfDouble) {
  for (const double x : Samples()) {
    ASSERT_EQ(std::string(printf_forms::ShortestScientificText(x).View()),
              std::string(ShortestScientificText(x).View()))
        << x;
  }
}

TEST(DoubleText, FixedAndScientificFormsRoundAlikeAtEveryCount) {
  const std::vector<double> samples = Samples();
  for (const int decimals : {0, 2, 14, 17}) {
    for (const double x : samples) {
      ASSERT_EQ(std::string(printf_forms::ScientificText(x, decimals).View()),
                std::string(ScientificText(x, decimals).View()))
          << x << " with " << decimals;
      ASSERT_EQ(std::string(printf_forms::FixedText(x, decimals).View()),
                std::string(FixedText(x, decimals).View()))
          << x << " with " << decimals;
    }
  }
}

TEST(DoubleText, ExactTiesGoToTheEvenDigit) {
  EXPECT_EQ(printf_forms::FixedText(0.125, 2).View(), "0.12");
  EXPECT_EQ(printf_forms::FixedText(0.375, 2).View(), "0.38");
  EXPECT_EQ(printf_forms::ScientificText(2.5, 0).View(), "2e+00");
  EXPECT_EQ(printf_forms::ShortestScientificText(-1e22).View(), "-1e+22");
}

}  // namespace
}  // namespace kavel
