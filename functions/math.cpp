// Math, trigonometry and rounding: Abs, Sin, Cos, Tan, Asin, Acos, Atan, Atan2, Sinh, Cosh,
// Tanh, Asinh, Acosh, Atanh, Pi, Radians, Degrees, Sqrt, Exp, Ln, Log10, Log, Power, Sign, Mod,
// Int, Trunc, Round, RoundUp, RoundDown, Ceiling, Floor, Even, Odd, Fact, Permut, Combin, Rand;
// and the helper SignOf, which follows the evaluator table. The counts of Fact, Permut and Combin
// are statistics/combinations.h. The rounding functions take their number as shown
// (engine/shown_digits.h), so the decimal the user typed and sees decides, not the binary value
// beneath it.
#include "functions/math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string_view>

#include "engine/evaluator_shapes.h"
#include "engine/shown_digits.h"
#include "engine/stack_ops.h"
#include "functions/families.h"
#include "statistics/combinations.h"

namespace kavel {

namespace {

constexpr double kPi = 3.1415926535898;  // the 14-digit value the calculator has always shown
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

NumberResult PowerOf(double base, double exponent) {
  if (base == 0) return exponent == 0 ? NumberResult::Error(ErrNum) : NumberResult(0.0);
  return std::pow(base, exponent);
}

// From 324 digits on pow(10, -digits) is 0: Round's unit vanishes and its result is 0.
constexpr double kVanishingUnitDigits = 324;
// RoundUp and RoundDown with no digits count a value within 1e-11 of a whole number as that
// number: these are 1e-11 and 1 - 1e-11 as fractions of a unit.
constexpr std::string_view kWholeNumberTolerance = "00000000001";
constexpr std::string_view kBelowWholeNumberTolerance = "99999999999";

// Digit counts beyond any double's digits round alike; NaN stays NaN.
int DigitCount(double digits) {
  return static_cast<int>(std::clamp(std::trunc(digits), -1000.0, 1000.0));
}

// Halves go toward plus infinity: Round(-2.5, 0) is -2.
double RoundHalfUp(double number, double numDigits) {
  if (std::isnan(numDigits)) return numDigits;
  if (std::trunc(numDigits) >= kVanishingUnitDigits) return 0;
  return RoundedAsShown(number, DigitCount(numDigits), Rounding::HalfUp);
}

double TruncateDigits(double number, double digits) {
  if (std::isnan(digits)) return digits;
  return RoundedAsShown(number, DigitCount(digits), Rounding::TowardZero);
}

enum class Direction { AwayFromZero, TowardZero };

double RoundDigits(double number, std::int32_t numDigits, Direction direction) {
  const bool away = direction == Direction::AwayFromZero;
  if (numDigits != 0 || !std::isfinite(number)) {
    return RoundedAsShown(number, numDigits, away ? Rounding::AwayFromZero : Rounding::TowardZero);
  }
  const ShownDigits shown = DigitsAsShown(number);
  const bool up = away ? CompareFractionAt(shown, 0, kWholeNumberTolerance) > 0
                       : CompareFractionAt(shown, 0, kBelowWholeNumberTolerance) >= 0;
  return NearestDouble(
      RoundedAt(shown, 0, up ? Rounding::AwayFromZero : Rounding::TowardZero));
}

// The quotient is taken as shown too: 0.7/0.1 is 6.999999999999999 in binary, and Floor(0.7,
// 0.1) would give 0.6.
double QuotientAsShown(double number, double significance) {
  return AsShown(AsShown(number) / significance);
}

NumberResult CeilingOf(double number, double significance) {
  if (significance == 0) return 0.0;
  if ((significance < 0 && number > 0) || (significance > 0 && number < 0)) {
    return NumberResult::Error(ErrValue);
  }
  return std::ceil(QuotientAsShown(number, significance)) * significance;
}

// Zero has a sign of its own here, so Floor(0, 1) fails where Ceiling(0, 1) gives 0.
NumberResult FloorOf(double number, double significance) {
  if (significance == 0) return NumberResult::Error(ErrDiv0);
  if (SignOf(number) != SignOf(significance)) return NumberResult::Error(ErrNum);
  return std::floor(QuotientAsShown(number, significance)) * significance;
}

double EvenOf(double x) {
  x = AsShown(x);
  const double whole = std::ceil(std::fabs(x));
  const bool even = std::ceil(whole * 0.5) == whole * 0.5;
  return SignOf(x) * (even ? whole : whole + 1);
}

double OddOf(double x) {
  x = AsShown(x);
  if (x == 0) return 1;
  const double whole = std::ceil(std::fabs(x));
  const bool odd = std::ceil(whole * 0.5) != whole * 0.5;
  return SignOf(x) * (odd ? whole : whole + 1);
}

// Uniform in [0, 1): the top 53 bits of a generator seeded once per run.
double NextRandom() {
  static std::mt19937_64 generator{std::random_device{}()};
  return static_cast<double>(generator() >> 11) * 0x1.0p-53;
}

// The evaluators.

void Abs() { EvaluateOneNumber([](double x) { return std::fabs(x); }); }
void Sin() { EvaluateOneNumber([](double x) { return std::sin(x); }); }
void Cos() { EvaluateOneNumber([](double x) { return std::cos(x); }); }
void Tan() { EvaluateOneNumber([](double x) { return std::tan(x); }); }
void Asin() { EvaluateOneNumber([](double x) { return std::asin(x); }); }
void Acos() { EvaluateOneNumber([](double x) { return std::acos(x); }); }
void Atan() { EvaluateOneNumber([](double x) { return std::atan(x); }); }
void Sinh() { EvaluateOneNumber([](double x) { return std::sinh(x); }); }
void Cosh() { EvaluateOneNumber([](double x) { return std::cosh(x); }); }
void Tanh() { EvaluateOneNumber([](double x) { return std::tanh(x); }); }
void Asinh() { EvaluateOneNumber([](double x) { return std::asinh(x); }); }

void Acosh() {
  EvaluateOneNumber([](double x) {
    return x >= 1 ? NumberResult(std::acosh(x)) : NumberResult::Error(ErrNum);
  });
}

void Atanh() {
  EvaluateOneNumber([](double x) {
    return x > -1 && x < 1 ? NumberResult(std::atanh(x)) : NumberResult::Error(ErrNum);
  });
}

// The ordinate is the second argument.
void Atan2() {
  EvaluateTwoNumbers([](double x, double y) {
    if (x == 0 && y == 0) return NumberResult::Error(ErrDiv0);
    return NumberResult(std::atan2(y, x));
  });
}

void Pi() { PushNumber(kPi); }
void Radians() { EvaluateOneNumber([](double x) { return x * kDegreesToRadians; }); }
void Degrees() { EvaluateOneNumber([](double x) { return x * kRadiansToDegrees; }); }
void Sqrt() { EvaluateOneNumber([](double x) { return std::sqrt(x); }); }
void Exp() { EvaluateOneNumber([](double x) { return std::exp(x); }); }

void Ln() {
  EvaluateOneNumber([](double x) {
    return x > 0 ? NumberResult(std::log(x)) : NumberResult::Error(ErrNum);
  });
}

void Log10() {
  EvaluateOneNumber([](double x) {
    return x > 0 ? NumberResult(std::log10(x)) : NumberResult::Error(ErrNum);
  });
}

// Base 1 passes the test and divides by ln 1 = 0.
void Log() {
  const double base = PopOptionalNumber(1, 10);
  const double number = PopNumber();
  if (!CheckPendingError()) return;
  PushResult(base > 0 && number > 0 ? NumberResult(std::log(number) / std::log(base))
                                    : NumberResult::Error(ErrNum));
}

void Power() { EvaluateTwoNumbers(PowerOf); }
void Sign() { EvaluateOneNumber([](double x) { return static_cast<double>(SignOf(x)); }); }

// The remainder takes the divisor's sign; a date stays a date.
void Mod() {
  const bool divisorDated = StackTop().type == ValueType::DateTime;
  const double divisor = PopNumber();
  const bool numberDated = StackTop().type == ValueType::DateTime;
  const double number = PopNumber();
  if (!CheckPendingError()) return;
  if (divisor == 0) {
    PushError(ErrDiv0);
    return;
  }
  const double remainder = number - std::floor(number / divisor) * divisor;
  if (divisorDated || numberDated) {
    PushDateTime(remainder);
  } else {
    PushNumber(remainder);
  }
}

void Int() { EvaluateOneNumber([](double x) { return std::floor(AsShown(x)); }); }

void Trunc() {
  const double digits = PopOptionalNumber(1, 0);
  const double number = PopNumber();
  if (!CheckPendingError()) return;
  PushNumber(TruncateDigits(number, digits));
}

void Round() { EvaluateTwoNumbers(RoundHalfUp); }

void RoundWithDirection(Direction direction) {
  const std::int32_t numDigits = PopInteger();
  const double number = PopNumber();
  if (!CheckPendingError()) return;
  PushNumber(RoundDigits(number, numDigits, direction));
}

void RoundUp() { RoundWithDirection(Direction::AwayFromZero); }
void RoundDown() { RoundWithDirection(Direction::TowardZero); }
void Ceiling() { EvaluateTwoNumbers(CeilingOf); }
void Floor() { EvaluateTwoNumbers(FloorOf); }
void Even() { EvaluateOneNumber(EvenOf); }
void Odd() { EvaluateOneNumber(OddOf); }

void Fact() {
  EvaluateOneNumber([](double x) {
    return x < 0 ? NumberResult::Error(ErrNum) : NumberResult(ClampedFactorial(x));
  });
}

void Permut() {
  EvaluateTwoNumbers([](double number, double chosen) {
    if (!ValidCounts(number, chosen)) return NumberResult::Error(ErrNum);
    return NumberResult(Permutations(number, chosen));
  });
}

void Combin() {
  EvaluateTwoNumbers([](double number, double chosen) {
    if (!ValidCounts(number, chosen)) return NumberResult::Error(ErrNum);
    return NumberResult(Combinations(number, chosen));
  });
}

void Rand() { PushNumber(NextRandom()); }

constexpr EvaluatorBinding kMathEvaluators[] = {
    {u"Abs", &Abs},         {u"Sin", &Sin},           {u"Cos", &Cos},
    {u"Tan", &Tan},         {u"Atan", &Atan},         {u"Asin", &Asin},
    {u"Acos", &Acos},       {u"Pi", &Pi},             {u"Ln", &Ln},
    {u"Log10", &Log10},     {u"Sign", &Sign},         {u"Ceiling", &Ceiling},
    {u"Sqrt", &Sqrt},       {u"Exp", &Exp},           {u"Int", &Int},
    {u"Round", &Round},     {u"Sinh", &Sinh},         {u"Cosh", &Cosh},
    {u"Tanh", &Tanh},       {u"Radians", &Radians},   {u"Degrees", &Degrees},
    {u"Log", &Log},         {u"Floor", &Floor},       {u"Trunc", &Trunc},
    {u"Asinh", &Asinh},     {u"Acosh", &Acosh},       {u"Atanh", &Atanh},
    {u"Fact", &Fact},       {u"Permut", &Permut},     {u"Combin", &Combin},
    {u"Rand", &Rand},       {u"Atan2", &Atan2},       {u"RoundUp", &RoundUp},
    {u"RoundDown", &RoundDown}, {u"Even", &Even},     {u"Odd", &Odd},
    {u"Mod", &Mod},         {u"Power", &Power},
};

}  // namespace

std::span<const EvaluatorBinding> MathEvaluators() { return kMathEvaluators; }

int SignOf(double x) {
  if (x == 0) return 0;
  return x < 0 ? -1 : 1;
}

}  // namespace kavel
