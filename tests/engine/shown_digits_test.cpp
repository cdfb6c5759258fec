// The number as shown: the shortest decimal that reads back to the double, limited to 15
// significant digits, checked against that definition over doubles of every kind, halves of the
// 15th digit and their neighbours among them.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "engine/shown_digits.h"

namespace kavel {
namespace {

struct Decimal {
  bool negative = false;
  std::string digits;  // significant, without trailing zeros; empty for zero
  int pointAt = 0;
};

// The definition, from the shortest form's text.
Decimal Reference(double x) {
  Decimal decimal;
  if (x == 0) return decimal;
  char buffer[40];
  const char* end =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific).ptr;
  std::string text(static_cast<const char*>(buffer), end);
  decimal.negative = text[0] == '-';
  if (decimal.negative) text.erase(0, 1);
  const std::size_t e = text.find('e');
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') decimal.digits += text[i];
  }
  decimal.pointAt = std::stoi(text.substr(e + 1)) + 1;
  if (decimal.digits.size() > 15) {
    bool carry = decimal.digits[15] >= '5';
    decimal.digits.resize(15);
    for (std::size_t i = 15; carry && i-- > 0;) {
      carry = decimal.digits[i] == '9';
      decimal.digits[i] = carry ? '0' : static_cast<char>(decimal.digits[i] + 1);
    }
    if (carry) {  // 999… became 1000…
      decimal.digits = "1";
      ++decimal.pointAt;
    }
  }
  while (!decimal.digits.empty() && decimal.digits.back() == '0') decimal.digits.pop_back();
  return decimal;
}

void ExpectAsDefined(double x) {
  const Decimal expected = Reference(x);
  const ShownDigits shown = DigitsAsShown(x);
  const std::string digits(shown.digits.data(), static_cast<std::size_t>(shown.count));
  ASSERT_EQ(digits, expected.digits) << x;
  if (shown.IsZero()) return;
  ASSERT_EQ(shown.pointAt, expected.pointAt) << x;
  ASSERT_EQ(shown.negative, expected.negative) << x;
  // AsShown has a way of its own to the same double.
  ASSERT_EQ(std::bit_cast<std::uint64_t>(AsShown(x)),
            std::bit_cast<std::uint64_t>(NearestDouble(shown)))
      << x;
}

TEST(ShownDigitsTest, TheShortestFormLimitedToFifteenDigits) {
  for (const double x : {0.1 + 0.2, 1.0000000000000002, 109.49999999999999, 0.9999999999999999,
                         123456789012345678.0, 1.000030517578125, 5e-324, 1.7976931348623157e308,
                         -2.675, 1e22, 1e23, 999999999999999.9, 1e-7, 0.0}) {
    ExpectAsDefined(x);
  }
  const ShownDigits sum = DigitsAsShown(0.1 + 0.2);
  EXPECT_EQ(std::string(sum.digits.data(), sum.count), "3");
  EXPECT_EQ(sum.pointAt, 0);
  // A carry through every digit: 0.99999999999999994 is shown as 1.
  const ShownDigits nines = DigitsAsShown(0.99999999999999994);
  EXPECT_EQ(std::string(nines.digits.data(), nines.count), "1");
  EXPECT_EQ(nines.pointAt, 1);
  EXPECT_TRUE(DigitsAsShown(-0.0).IsZero());
  EXPECT_TRUE(DigitsAsShown(std::numeric_limits<double>::infinity()).IsZero());
}

TEST(ShownDigitsTest, AgreesWithTheDefinitionEverywhere) {
  std::mt19937_64 random(20261216);
  for (int i = 0; i < 40000; ++i) {
    // Any bit pattern: every magnitude, subnormals included.
    const double any = std::bit_cast<double>(random());
    if (std::isfinite(any)) ExpectAsDefined(any);
    // A decimal of 15 digits and a half: the 16th digit and the binary value beneath decide.
    const std::string half = std::to_string(100000000000000 + random() % 900000000000000) + "5e" +
                             std::to_string(static_cast<int>(random() % 60) - 40);
    const double nearHalf = std::strtod(half.c_str(), nullptr);
    for (int ulps = -2; ulps <= 2; ++ulps) {
      ExpectAsDefined(std::bit_cast<double>(std::bit_cast<std::uint64_t>(nearHalf) + ulps));
    }
    // Results of arithmetic on decimals.
    ExpectAsDefined(static_cast<double>(random() % 100000) / 100 * 1.1);
  }
}

// Decimals of up to 15 digits come back as they were written, and go to the nearest double.
TEST(ShownDigitsTest, TypedDecimalsComeBackAndReadBack) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 30000; ++i) {
    std::string digits = std::to_string(1 + random() % 999999999999999);
    while (digits.back() == '0') digits.pop_back();
    const int exponent = static_cast<int>(random() % 640) - 320;
    const std::string text = digits + "e" + std::to_string(exponent);
    const double typed = std::strtod(text.c_str(), nullptr);
    if (typed == 0 || !std::isfinite(typed) || std::fabs(typed) < 1e-307) continue;
    const ShownDigits shown = DigitsAsShown(typed);
    ASSERT_EQ(std::string(shown.digits.data(), shown.count), digits) << text;
    ASSERT_EQ(shown.pointAt, exponent + static_cast<int>(digits.size())) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(NearestDouble(shown)),
              std::bit_cast<std::uint64_t>(typed))
        << text;
  }
}

TEST(ShownDigitsTest, RoundingAtAPosition) {
  const auto rounded = [](double x, int decimals, Rounding rounding) {
    return NearestDouble(RoundedAt(DigitsAsShown(x), decimals, rounding));
  };
  EXPECT_EQ(rounded(9.995, 2, Rounding::HalfAwayFromZero), 10);
  EXPECT_EQ(rounded(-2.5, 0, Rounding::HalfUp), -2);
  EXPECT_EQ(rounded(-2.5, 0, Rounding::HalfAwayFromZero), -3);
  EXPECT_EQ(rounded(0.004, 2, Rounding::AwayFromZero), 0.01);
  EXPECT_EQ(rounded(0.004, 1, Rounding::AwayFromZero), 0.1);
  EXPECT_EQ(rounded(0.04, 0, Rounding::HalfAwayFromZero), 0);
  EXPECT_EQ(rounded(1234.5, -2, Rounding::TowardZero), 1200);
  EXPECT_EQ(rounded(0, -5, Rounding::AwayFromZero), 0);
  EXPECT_TRUE(std::isinf(rounded(1.5, -400, Rounding::AwayFromZero)));
  EXPECT_EQ(rounded(1.5, 2000, Rounding::TowardZero), 1.5);
  EXPECT_EQ(rounded(1.5, -2000, Rounding::HalfUp), 0);
  EXPECT_EQ(NearestDouble(ScaledByPowerOfTen(DigitsAsShown(4.5), -2)), 0.045);
  // The part below the position, against a fraction of its unit.
  EXPECT_LT(CompareFractionAt(DigitsAsShown(2.00000000001), 0, "00000000002"), 0);
  EXPECT_EQ(CompareFractionAt(DigitsAsShown(2.00000000001), 0, "00000000001"), 0);
  EXPECT_GT(CompareFractionAt(DigitsAsShown(1249.99999999999), -2, "49999999999"), 0);
  EXPECT_EQ(CompareFractionAt(DigitsAsShown(0.005), 2, "5"), 0);
  EXPECT_LT(CompareFractionAt(DigitsAsShown(0.0001), 2, "5"), 0);
}

}  // namespace
}  // namespace kavel
