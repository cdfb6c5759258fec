// The digits of a number as shown: from one exact scaling where that settles them, else from
// the shortest form; rounding them at a position, and back to the nearest double.
#include "engine/shown_digits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/double_text.h"

namespace kavel {

namespace {

// Adds one to the last of the first `count` digits; true when the carry runs out of the first.
bool IncrementLast(char* digits, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

void DropTrailingZeros(ShownDigits& number) {
  while (number.count > 0 && number.digits[number.count - 1] == '0') --number.count;
  if (number.count == 0) number = {};
}

// Keeps the first `kept` digits (at least one), one more in the last when `up`.
void KeepDigits(ShownDigits& number, int kept, bool up) {
  number.count = kept;
  if (up && IncrementLast(number.digits.data(), kept)) {
    number.digits[0] = '1';
    number.count = 1;
    ++number.pointAt;
  }
  DropTrailingZeros(number);
}

// How the digits from `index` on compare with half a unit of the digit before them.
int CompareWithHalf(const ShownDigits& number, int index) {
  if (index < 0) return -1;  // zeros follow the point before the first digit
  const char first = number.digits[index];
  if (first != '5') return first < '5' ? -1 : 1;
  return index + 1 < number.count ? 1 : 0;  // the last digit is never 0
}

bool RoundsUp(Rounding rounding, bool negative, int comparedWithHalf) {
  switch (rounding) {
    case Rounding::HalfUp: return negative ? comparedWithHalf > 0 : comparedWithHalf >= 0;
    case Rounding::HalfAwayFromZero: return comparedWithHalf >= 0;
    case Rounding::TowardZero: return false;
    case Rounding::AwayFromZero: return true;
  }
  return false;
}

// Exactly representable powers of ten: a product or quotient of one of them and a whole number
// of at most 15 digits is rounded once, so it is the correctly rounded value.
constexpr int kExactPowers = 22;
constexpr double kPowersOfTen[kExactPowers + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr int kDecimalsBound = 1000;

constexpr std::uint64_t kWholePowers[kShownSignificantDigits + 1] = {
    1,          10,          100,          1000,          10000,          100000,
    1000000,    10000000,    100000000,    1000000000,    10000000000,    100000000000,
    1000000000000, 10000000000000, 100000000000000, 1000000000000000};

constexpr int kExponentBias = 1023;
constexpr int kMantissaBits = 52;

int BiasedExponent(double x) {
  return static_cast<int>((std::bit_cast<std::uint64_t>(x) >> kMantissaBits) & 0x7FF);
}

// The spacing of the doubles at a normal x > 0.
double UlpOf(double x) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(BiasedExponent(x) - kMantissaBits)
                               << kMantissaBits);
}

// A magnitude as a whole number of 15 digits times 10^exponent.
struct FifteenDigits {
  std::uint64_t whole;
  int exponent;
};

// The magnitude's 15 digits from one multiplication or division by an exact power of ten: a
// product P in [10^14, 10^15) within half its ulp of the exact one. The shortest form, scaled
// alike, is within one ulp of P more (ulp(x) · 10^power is below two ulps of P). Where P is
// further than that from a half, rounding P to a whole number gives the digits the shortest form,
// limited to 15, has. Nearer a half, and beyond the exact powers, none: the shortest form decides.
std::optional<FifteenDigits> FastFifteenDigits(double magnitude) {
  constexpr double kLowest = 1e14;
  constexpr double kBeyond = 1e15;
  // The decimal exponent estimated from the binary one, as floor(log10(2) · exponent) with
  // log10(2) near 78913 / 2^18: low by one at most, so a product of 10^15 or more takes one
  // power less. A product outside the range after that goes the long way.
  const int binaryExponent = BiasedExponent(magnitude) - kExponentBias;
  int power = kShownSignificantDigits - 1 - ((binaryExponent * 78913) >> 18);
  for (int attempt = 0; attempt < 2; ++attempt, --power) {
    if (power < -kExactPowers || power > kExactPowers) return std::nullopt;
    const double product =
        power >= 0 ? magnitude * kPowersOfTen[power] : magnitude / kPowersOfTen[-power];
    if (product >= kBeyond) continue;
    if (product < kLowest) return std::nullopt;
    const auto whole = static_cast<std::uint64_t>(product);
    const double fraction = product - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) <= 1.5 * UlpOf(product)) return std::nullopt;
    const std::uint64_t digits = whole + (fraction > 0.5 ? 1 : 0);
    if (digits == static_cast<std::uint64_t>(kBeyond)) {
      return FifteenDigits{static_cast<std::uint64_t>(kLowest), 1 - power};
    }
    return FifteenDigits{digits, -power};
  }
  return std::nullopt;
}

// In two halves of 32 bits, whose divisions by 10 the compiler makes multiplications.
void WriteFifteenDigits(std::uint64_t whole, char* out) {
  auto high = static_cast<std::uint32_t>(whole / 100000000);
  auto low = static_cast<std::uint32_t>(whole % 100000000);
  for (int i = 14; i >= 7; --i, low /= 10) out[i] = static_cast<char>('0' + low % 10);
  for (int i = 6; i >= 0; --i, high /= 10) out[i] = static_cast<char>('0' + high % 10);
}

// The digits as a whole number, read in two independent halves.
std::uint64_t WholeOf(const ShownDigits& number) {
  const int half = number.count / 2;
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  const auto digit = [&number](int i) {
    return static_cast<std::uint64_t>(number.digits[i] - '0');
  };
  for (int i = 0; i < half; ++i) high = high * 10 + digit(i);
  for (int i = half; i < number.count; ++i) low = low * 10 + digit(i);
  return high * kWholePowers[number.count - half] + low;
}

// whole × 10^power, correctly rounded; none when that takes more than one exact operation.
std::optional<double> ExactlyScaled(std::uint64_t whole, int power) {
  if (power < -kExactPowers || power > kExactPowers) return std::nullopt;
  const auto value = static_cast<double>(whole);  // below 2^53: exact
  return power >= 0 ? value * kPowersOfTen[power] : value / kPowersOfTen[-power];
}

}  // namespace

ShownDigits DigitsAsShown(double x) {
  ShownDigits shown;
  if (x == 0 || !std::isfinite(x)) return shown;
  shown.negative = x < 0;
  if (const std::optional<FifteenDigits> fast = FastFifteenDigits(std::fabs(x))) {
    WriteFifteenDigits(fast->whole, shown.digits.data());
    shown.pointAt = kShownSignificantDigits + fast->exponent;
    KeepDigits(shown, kShownSignificantDigits, false);
    return shown;
  }
  // The shortest form that reads back: "-d.ddde-dd", at most 17 digits.
  const DoubleText shortest = ShortestScientificText(x);
  const char* const end = shortest.chars.data() + shortest.length;
  const char* at = shortest.chars.data() + (shown.negative ? 1 : 0);
  // The first digit, then those after the point up to the exponent.
  const char* const e = std::find(at, end, 'e');
  char all[20];
  all[0] = *at;
  int count = 1;
  if (at + 1 < e) {
    std::copy(at + 2, e, all + 1);
    count += static_cast<int>(e - at - 2);
  }
  int exponent = 0;
  for (const char* digit = e + 2; digit < end; ++digit) exponent = exponent * 10 + (*digit - '0');
  shown.pointAt = (e[1] == '-' ? -exponent : exponent) + 1;
  // A longer form is limited to 15 digits, its 16th deciding.
  const int kept = std::min(count, kShownSignificantDigits);
  std::copy_n(all, kept, shown.digits.begin());
  const char sixteenth = count > kept ? all[kept] : '0';
  KeepDigits(shown, kept, sixteenth >= '5');
  return shown;
}

ShownDigits RoundedAt(ShownDigits number, int decimals, Rounding rounding) {
  // Beyond these every double rounds alike.
  decimals = std::clamp(decimals, -kDecimalsBound, kDecimalsBound);
  const long long kept = static_cast<long long>(number.pointAt) + decimals;
  if (number.IsZero() || kept >= number.count) return number;
  const bool up =
      RoundsUp(rounding, number.negative, CompareWithHalf(number, static_cast<int>(kept)));
  if (kept > 0) {
    KeepDigits(number, static_cast<int>(kept), up);
    return number;
  }
  if (!up) return {};
  // One unit of the rounding position.
  number.count = 1;
  number.digits[0] = '1';
  number.pointAt = 1 - decimals;
  return number;
}

ShownDigits ScaledByPowerOfTen(ShownDigits number, int power) {
  if (!number.IsZero()) number.pointAt += power;
  return number;
}

int CompareFractionAt(const ShownDigits& number, int decimals, std::string_view fraction) {
  const int first = number.pointAt + decimals;  // index of the fraction's first digit
  const int length = std::max(number.count - first, static_cast<int>(fraction.size()));
  for (int i = 0; i < length; ++i) {
    const int index = first + i;
    const char own = index >= 0 && index < number.count ? number.digits[index] : '0';
    const char other = i < static_cast<int>(fraction.size()) ? fraction[i] : '0';
    if (own != other) return own < other ? -1 : 1;
  }
  return 0;
}

double NearestDouble(const ShownDigits& number) {
  if (number.IsZero()) return 0;
  const int power = number.pointAt - number.count;
  double value = 0;
  if (const std::optional<double> scaled = ExactlyScaled(WholeOf(number), power)) {
    value = *scaled;
  } else {
    // No point in the text, so the C locale's decimal point does not matter.
    const std::string text = std::string(number.digits.data(), number.count) + "e" +
                             std::to_string(power);
    value = std::strtod(text.c_str(), nullptr);
  }
  return number.negative ? -value : value;
}

double AsShown(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  if (const std::optional<FifteenDigits> fast = FastFifteenDigits(std::fabs(x))) {
    const double magnitude = *ExactlyScaled(fast->whole, fast->exponent);
    return x < 0 ? -magnitude : magnitude;
  }
  return NearestDouble(DigitsAsShown(x));
}

// RoundedAt's rounding done on the 15 digits as one whole number, where they come fast.
double RoundedAsShown(double x, int decimals, Rounding rounding) {
  if (!std::isfinite(x)) return x;
  decimals = std::clamp(decimals, -kDecimalsBound, kDecimalsBound);
  const std::optional<FifteenDigits> fast = FastFifteenDigits(std::fabs(x));
  if (!fast) return NearestDouble(RoundedAt(DigitsAsShown(x), decimals, rounding));
  const int dropped = -decimals - fast->exponent;  // digits below the rounding position
  if (dropped <= 0) return AsShown(x);
  // Beyond 15 dropped digits the whole number is below a tenth of the unit.
  const bool beyond = dropped > kShownSignificantDigits;
  const std::uint64_t divisor = kWholePowers[beyond ? kShownSignificantDigits : dropped];
  const std::uint64_t kept = beyond ? 0 : fast->whole / divisor;
  const std::uint64_t rest = beyond ? fast->whole : fast->whole % divisor;
  const int versusHalf = beyond || 2 * rest < divisor ? -1 : 2 * rest == divisor ? 0 : 1;
  const bool negative = x < 0;
  const bool up = rest != 0 && RoundsUp(rounding, negative, versusHalf);
  const std::optional<double> magnitude = ExactlyScaled(kept + (up ? 1 : 0), -decimals);
  if (!magnitude) return NearestDouble(RoundedAt(DigitsAsShown(x), decimals, rounding));
  return negative && *magnitude != 0 ? -*magnitude : *magnitude;
}

}  // namespace kavel
