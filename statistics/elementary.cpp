// The elementary functions of elementary.h in plain double and double-double arithmetic.
#include "statistics/elementary.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kavel {
namespace {

#include "statistics/elementary_tables.inc"

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// 64/ln 2, and ln 2/64 in a part of 36 bits (so that k times it is exact for |k| < 2^17) and
// the rest.
constexpr double kInverseLn2Over64 = 0x1.71547652b82fep+6;
constexpr double kLn2Over64High = 0x1.62e42fefa0000p-7;
constexpr double kLn2Over64Low = 0x1.cf79abc9e3b3ap-46;
// ln 2 in parts of 42 bits, so that e times each of the first two is exact for |e| < 2^11.
constexpr double kLn2High = 0x1.62e42fefa3800p-1;
constexpr double kLn2Middle = 0x1.ef35793c76800p-45;
constexpr double kLn2Low = -0x1.9ff0342542fc3p-90;
constexpr double kInverseSqrtPi = 0x1.20dd750429b6dp-1;
// Rounds to a whole number when added and subtracted again (for |x| < 2^51).
constexpr double kRoundingShift = 0x1.8p52;
// Where e^x overflows and where it falls below the smallest subnormal.
constexpr double kLargestExponent = 709.782712893384;
constexpr double kSmallestExponent = -745.1332191019412;

// 2^(k/64)·e^r as a double-double and the power of two 2^floor(k/64) still to apply, for
// x + tail = k·ln 2/64 + r, |r| <= ln 2/128. A polynomial of degree 6 for e^r − 1 (remainder
// below 3e-20) on the table's double-double 2^(j/64).
struct ScaledExp {
  DoubleDouble mantissa;
  int binaryExponent;
};

// 2^e for the exponents of normal doubles, from its bits.
double PowerOfTwo(int e) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
}

// m·2^e; exact unless the result is subnormal, where it is rounded once.
double Scaled(double m, int e) {
  if (e > -1000 && e < 1000) return m * PowerOfTwo(e);
  return std::ldexp(m, e);
}

ScaledExp ExpParts(double x, double tail) {
  const double k = (x * kInverseLn2Over64 + kRoundingShift) - kRoundingShift;
  const double r = (x - k * kLn2Over64High) - k * kLn2Over64Low + tail;
  const double p =
      r + r * r * (0.5 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120 + r * (1.0 / 720)))));
  const auto whole = static_cast<std::int64_t>(k);
  const DoubleDouble table = kExpTable[whole & 63];
  const DoubleDouble mantissa = FastTwoSum(table.hi, table.hi * p + table.lo * (1 + p));
  return {mantissa, static_cast<int>((whole - (whole & 63)) / 64)};
}

double ExpWithTail(double x, double tail) {
  if (std::isnan(x)) return x;
  if (x > kLargestExponent) return kInfinity;
  if (x < kSmallestExponent) return 0;
  const ScaledExp parts = ExpParts(x, tail);
  return Scaled(parts.mantissa.Value(), parts.binaryExponent);
}

// ln(1 + r) for |r| <= 1/256 as a double-double r: r itself and the rest of the series, below
// r²/2 <= 2^-17, in double (to r⁸, remainder below 2^-72·r). Absolute error below 2^-69.
DoubleDouble Log1pOfSmall(DoubleDouble r) {
  const double x = r.hi;
  const double rest = x * x * (-0.5 + x * (1.0 / 3 - x * (0.25 - x * (0.2 - x * (1.0 / 6 -
                      x * (1.0 / 7 - x * 0.125))))));
  return FastTwoSum(x, r.lo + rest);
}

// x = 2^e·m with m in [255/256, 255/128) and j the nearest of the table's c = 1 + j/128.
struct LogReduction {
  int e;
  int j;
  double m;
};

LogReduction ReduceForLog(double x) {
  int e = 0;
  if (x < 0x1p-1000) {  // subnormal or nearly: scaled into the normal range first
    x *= 0x1p100;
    e = -100;
  }
  const auto bits = std::bit_cast<std::uint64_t>(x);
  e += static_cast<int>(bits >> 52) - 1023;
  double m = std::bit_cast<double>((bits & 0x000f'ffff'ffff'ffff) | 0x3ff0'0000'0000'0000);
  int j = static_cast<int>(((bits >> 44) & 0xff) + 1) >> 1;  // round((m − 1)·128)
  if (j == 128) {  // m just below 2: as m/2 just below 1, so that e·ln 2 and ln c do not cancel
    m /= 2;
    e += 1;
    j = 0;
  }
  return {e, j, m};
}

double Horner(const double* coefficients, int degree, double t) {
  double sum = coefficients[degree];
  for (int i = degree - 1; i >= 0; --i) sum = sum * t + coefficients[i];
  return sum;
}

template <std::size_t N>
double SeriesFromFirstPower(const double (&coefficients)[N], double a) {
  return a * Horner(coefficients, static_cast<int>(N) - 1, a);
}

// ln Γ(2 + a) for |a| <= 0.5 by its Taylor series.
double LogGammaTwoPlus(double a) { return SeriesFromFirstPower(kLogGammaTwoPlus, a); }

// μ(x) = ln Γ(x) − (x − ½) ln x + x − ln √(2π) for x >= 10 by Stirling's series, as many of its
// ten terms as x needs; absolute error below 1e-19.
double StirlingSeries(double x);

constexpr DoubleDouble kLnSqrtTwoPi = {0x1.d67f1c864beb5p-1, -0x1.65b5a1b7ff5dfp-55};

}  // namespace

double Exp(double x) { return ExpWithTail(x, 0); }

double Exp(DoubleDouble x) { return ExpWithTail(x.hi, x.lo); }

DoubleDouble ExpDoubleDouble(DoubleDouble x) {
  if (!(x.hi <= kLargestExponent && x.hi >= kSmallestExponent)) return {Exp(x), 0};
  const ScaledExp parts = ExpParts(x.hi, x.lo);
  return {Scaled(parts.mantissa.hi, parts.binaryExponent),
          Scaled(parts.mantissa.lo, parts.binaryExponent)};
}

// Near 0 its Taylor series; elsewhere e^x as a double-double less 1, which cancels nothing
// that the double-double has not kept.
double Expm1(double x) {
  if (std::isnan(x) || std::fabs(x) < 0x1p-54) return x;  // ±0 keeps its sign
  if (std::fabs(x) < 1.0 / 64) {
    return x + x * x * (0.5 + x * (1.0 / 6 + x * (1.0 / 24 + x * (1.0 / 120 + x * (1.0 / 720 +
                        x * (1.0 / 5040 + x * (1.0 / 40320 + x * (1.0 / 362880))))))));
  }
  if (x < -40) return -1;
  if (x > kLargestExponent) return kInfinity;
  const ScaledExp parts = ExpParts(x, 0);
  const double hi = Scaled(parts.mantissa.hi, parts.binaryExponent);
  const double lo = Scaled(parts.mantissa.lo, parts.binaryExponent);
  return (hi - 1) + lo;
}

// x = 2^e·m, m = c·(1 + r): e·ln 2 + ln c + ln(1 + r), every part to double-double precision;
// r = (m − c)/c from the table's 1/c and one correction, without a division.
DoubleDouble LogDoubleDouble(double x) {
  if (!(x > 0)) return {x == 0 ? -kInfinity : kNaN, 0};
  if (std::isinf(x)) return {x, 0};
  const auto [e, j, m] = ReduceForLog(x);
  const double c = 1 + j / 128.0;
  const double d = m - c;  // exact
  const double inverse = kLogTable[j].inverse;
  const double q = d * inverse;
  const DoubleDouble product = TwoProduct(q, c);
  const DoubleDouble r = FastTwoSum(q, ((d - product.hi) - product.lo) * inverse);
  const DoubleDouble scale = FastTwoSum(e * kLn2High, e * kLn2Middle) + e * kLn2Low;
  return (scale + kLogTable[j].log) + Log1pOfSmall(r);
}

DoubleDouble LogDoubleDouble(DoubleDouble x) { return LogDoubleDouble(x.hi) + x.lo / x.hi; }

// The same reduction in double: the parts add up with an error below 0.6 ulp.
double Log(double x) {
  if (!(x > 0)) return x == 0 ? -kInfinity : kNaN;
  if (std::isinf(x)) return x;
  const auto [e, j, m] = ReduceForLog(x);
  const double r = (m - (1 + j / 128.0)) * kLogTable[j].inverse;
  const double rest = r * r * (-0.5 + r * (1.0 / 3 - r * (0.25 - r * (0.2 - r * (1.0 / 6 -
                      r * (1.0 / 7 - r * 0.125))))));
  const DoubleDouble high = FastTwoSum(e * kLn2High, kLogTable[j].log.hi);
  return high.hi + (r + (high.lo + (e * kLn2Middle + kLogTable[j].log.lo) + rest));
}

double Log1p(double x) {
  if (std::fabs(x) < 0x1p-54) return x;
  if (!(x > -1)) return x == -1 ? -kInfinity : kNaN;
  if (std::isinf(x)) return x;
  return LogDoubleDouble(TwoSum(1, x)).Value();
}

DoubleDouble LogOneMinus(double y) { return LogDoubleDouble(TwoSum(1, -y)); }

// Near 0 through s = e/(2 + e), as ln(1 + e) = 2 artanh s: −e·s + 2s³/3 in double-double and
// the rest of the series, below e³/40 of the result, in double (|e| <= 1/4).
// Farther out ln(1 + e) less e directly.
DoubleDouble LogRatioExcess(DoubleDouble e) {
  if (std::fabs(e.hi) > 0.25) {
    const DoubleDouble onePlus = TwoSum(1, e.hi) + e.lo;
    return LogDoubleDouble(onePlus) - e;
  }
  const DoubleDouble s = e / (2 + e);
  const DoubleDouble cube = s * s * s;
  const double square = s.hi * s.hi;
  // 2/5 + 2s²/7 + …, to the term below 2^-60 of the sum (s² <= 1/81: at most 10 terms).
  double rest = 0.4;
  double power = 1;
  for (int k = 3; k <= 12; ++k) {
    power *= square;
    const double term = power * (2.0 / (2 * k + 1));
    rest += term;
    if (term < 0x1p-60 * rest) break;
  }
  return (cube * 2) / 3 - e * s + cube.hi * square * rest;
}

double Pow(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (y == 0) return 1;
  if (x < 0) {
    if (y != std::floor(y)) return kNaN;
    const double magnitude = Pow(-x, y);
    return std::fmod(y, 2) == 0 ? magnitude : -magnitude;
  }
  if (x == 0) return y > 0 ? 0 : kInfinity;
  if (std::isinf(x)) return y > 0 ? kInfinity : 0;
  return Exp(LogDoubleDouble(x) * y);
}

double Erfcx(double z) {
  constexpr double kAsymptoticFrom = 12;
  if (z < kAsymptoticFrom) {
    const ErfcxPiece* piece = kErfcxPieces;
    while (!(z < piece->end)) ++piece;
    return Horner(piece->coefficients, piece->degree, z - piece->centre);
  }
  // 1/(z√π)·Σ (−1)^n (2n − 1)!!/(2z²)^n: twelve terms leave below 1e-18 from z = 12 on.
  const double inverse = 1 / z;
  const double w = 0.5 * inverse * inverse;
  double sum = 1;
  for (int n = 12; n >= 1; --n) sum = 1 - (2 * n - 1) * w * sum;
  return sum * kInverseSqrtPi * inverse;
}

double Erfc(double z) {
  if (std::isnan(z)) return z;
  if (z < 0) return 2 - Erfc(-z);
  if (z > 27.3) return 0;  // below the smallest subnormal
  return Exp(-TwoProduct(z, z)) * Erfcx(z);
}

double Erf(double z) {
  if (!(std::fabs(z) < 0.5)) return std::isnan(z) ? z : std::copysign(1 - Erfc(std::fabs(z)), z);
  // 2/√π·Σ (−1)^n z^(2n+1)/(n!·(2n + 1)), to n = 13 (remainder below 1e-20 of the result)
  const double minusSquare = -z * z;
  double power = 1;  // (−z²)^n/n!
  double sum = 1;
  for (int n = 1; n <= 13; ++n) {
    power *= minusSquare / n;
    sum += power / (2 * n + 1);
  }
  return 2 * kInverseSqrtPi * z * sum;
}

DoubleDouble LogGammaDoubleDouble(double x) {
  if (!(x > 0)) return {x == 0 ? kInfinity : kNaN, 0};
  // Beyond Dekker's range; there x·(ln x − 1) alone holds every digit.
  if (x > 1e280) return {x * (Log(x) - 1), 0};
  if (x < 10 && 2 * x == std::floor(2 * x)) return kLogGammaHalves[static_cast<int>(2 * x)];
  if (x >= 10) {
    const DoubleDouble power = TwoSum(x, -0.5) * LogDoubleDouble(x);
    return ((power - x) + kLnSqrtTwoPi) + StirlingSeries(x);
  }
  if (x < 0.25) return LogGammaOnePlus(x) - LogDoubleDouble(x);
  if (x < 0.5) return (LogGammaTwoPlus(x) - LogDoubleDouble(x)) - LogDoubleDouble(TwoSum(1, x));
  if (x < 0.75 || (x >= 1.25 && x < 1.5)) return LogGammaTwoPlus(x - 1) - LogDoubleDouble(x);
  if (x < 1.25) return {LogGammaOnePlus(x - 1), 0};
  // Down to [1.5, 2.5) by Γ(y + 1) = y·Γ(y), the factors gathered in one product.
  double y = x;
  DoubleDouble product = {1, 0};
  while (y >= 2.5) {
    y -= 1;
    product = product * y;
  }
  const double series = LogGammaTwoPlus(y - 2);
  return y == x ? DoubleDouble{series, 0} : LogDoubleDouble(product) + series;
}

double LogGamma(double x) { return LogGammaDoubleDouble(x).Value(); }

double LogGammaOnePlus(double a) { return SeriesFromFirstPower(kLogGammaOnePlus, a); }

double StirlingCorrection(double a) {
  if (a >= 10) return StirlingSeries(a);
  if (a == std::floor(a) && a >= 1) return kStirlingWhole[static_cast<int>(a)];
  const DoubleDouble power = TwoSum(a, -0.5) * LogDoubleDouble(a);
  return (((LogGammaDoubleDouble(a) - power) + a) - kLnSqrtTwoPi).Value();
}

double Atanh(double x) {
  const double magnitude = std::fabs(x);
  return std::copysign(0.5 * Log1p(2 * magnitude / (1 - magnitude)), x);
}

double Tanh(double x) {
  const double magnitude = std::fabs(x);
  if (magnitude > 22) return std::copysign(1.0, x);
  const double e = Expm1(2 * magnitude);
  return std::copysign(e / (e + 2), x);
}

namespace {

double StirlingSeries(double x) {
  // B(2k) / (2k (2k − 1)) for k = 10 down to 1.
  static constexpr double kCoefficients[10] = {
      -174611.0 / 125400, 43867.0 / 244188, -3617.0 / 122400, 1.0 / 156, -691.0 / 360360,
      1.0 / 1188,         -1.0 / 1680,      1.0 / 1260,        -1.0 / 360, 1.0 / 12};
  // From these x on, the last `terms` terms leave an error below 1e-20.
  struct Cut {
    double shape;
    int terms;
  };
  static constexpr Cut kCuts[] = {{1e7, 1}, {1e5, 2}, {1000, 3}, {200, 4}, {50, 5}, {20, 7}};
  int terms = 10;
  for (const Cut cut : kCuts) {
    if (x >= cut.shape) {
      terms = cut.terms;
      break;
    }
  }
  const double inverseSquare = 1 / (x * x);
  double sum = 0;
  for (int i = 10 - terms; i < 10; ++i) sum = sum * inverseSquare + kCoefficients[i];
  return sum / x;
}

}  // namespace
}  // namespace kavel
