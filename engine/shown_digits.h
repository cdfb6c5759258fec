// The decimal digits of a number as the user sees and could have typed it: the shortest decimal
// that reads back to the double, limited to 15 significant digits. The rounding functions and
// the number formats round these digits rather than the binary value beneath them, so that 1.005
// rounds to 1.01 and (0.1+0.7)*10 counts as 8.
#pragma once

#include <array>
#include <string_view>

namespace kavel {

inline constexpr int kShownSignificantDigits = 15;

// A finite decimal: 0.d₁d₂…dₙ × 10^pointAt, n significant digits without trailing zeros.
struct ShownDigits {
  bool negative = false;
  int count = 0;    // n; 0 for zero
  int pointAt = 0;  // digits before the decimal point (negative: zeros after it come first)
  std::array<char, kShownSignificantDigits> digits{};  // '0' to '9'

  bool IsZero() const { return count == 0; }
  // The digit worth 10^power ('0' where the number has none).
  char DigitAt(int power) const {
    const int index = pointAt - 1 - power;
    return index >= 0 && index < count ? digits[index] : '0';
  }
  // Digits before the decimal point, without leading zeros (0 when the number is below 1).
  int IntegerDigitCount() const { return pointAt > 0 ? pointAt : 0; }
  // Decimals up to the last significant one.
  int DecimalCount() const { return count > pointAt ? count - pointAt : 0; }
};

// How the digits beyond a rounding position move the last digit kept.
enum class Rounding {
  HalfUp,            // halves toward plus infinity
  HalfAwayFromZero,  // halves away from zero
  TowardZero,
  AwayFromZero,
};

// Zero, without a sign, for 0, -0 and numbers that are not finite.
ShownDigits DigitsAsShown(double x);
// Rounded to `decimals` decimals; a negative count rounds to tens, hundreds and so on.
ShownDigits RoundedAt(ShownDigits number, int decimals, Rounding rounding);
// Multiplied by 10^power: exact, the digits stay.
ShownDigits ScaledByPowerOfTen(ShownDigits number, int power);
// Compares the part of |number| below 10^-decimals, in units of 10^-decimals, with the fraction
// 0.`fraction` ("5" is a half): negative, zero or positive.
int CompareFractionAt(const ShownDigits& number, int decimals, std::string_view fraction);
// The double nearest to the digits (correctly rounded; infinite beyond the doubles' range).
double NearestDouble(const ShownDigits& number);
// x as shown, back as the nearest double; a non-finite x is returned as it is.
double AsShown(double x);
// NearestDouble(RoundedAt(DigitsAsShown(x), decimals, rounding)), faster; a non-finite x is
// returned as it is.
double RoundedAsShown(double x, int decimals, Rounding rounding);

}  // namespace kavel
