// The long double functions of the statistical kernels for the WebAssembly build. wasi-libc's
// long double is quadruple precision, but its expl, logl, expm1l, log1pl, powl, lgammal, erfl
// and erfcl are its double functions, so the kernels would lose the extended precision they are
// written for and show wrong digits. These replace them there (the desktop build keeps its C
// library's): series in quadruple precision, far more exact than a double needs.
#include <cmath>
#include <limits>

namespace {

using Quad = long double;

constexpr Quad kLn2 = 0.6931471805599453094172321214581765680755L;
constexpr Quad kPi = 3.141592653589793238462643383279502884197L;
constexpr Quad kLnSqrtTwoPi = 0.9189385332046727417803297364056176398615L;
constexpr Quad kInverseSqrtPi = 0.5641895835477562869480794515607725858439L;
constexpr Quad kSqrtHalf = 0.7071067811865475244008443621048490392848L;
constexpr Quad kNegligible = 1e-36L;
constexpr Quad kInfinity = std::numeric_limits<Quad>::infinity();
constexpr Quad kNan = std::numeric_limits<Quad>::quiet_NaN();

// e^r - 1 by its Taylor series, for |r| below 1.
Quad Expm1Series(Quad r) {
  Quad term = r;
  Quad sum = r;
  for (int n = 2; std::fabs(term) > kNegligible * std::fabs(sum); ++n) {
    term *= r / n;
    sum += term;
  }
  return sum;
}

Quad Exp(Quad x) {
  if (std::isnan(x)) return x;
  if (x > 11357) return kInfinity;
  if (x < -11500) return 0;
  const Quad k = std::nearbyint(x / kLn2);
  // e^x = 2^k (e^(r/256))^256
  Quad e = 1 + Expm1Series((x - k * kLn2) / 256);
  for (int i = 0; i < 8; ++i) e *= e;
  return std::ldexp(e, static_cast<int>(k));
}

// 2 atanh(z) = log((1 + z) / (1 - z)), for |z| below 0.2.
Quad AtanhSeriesTwice(Quad z) {
  const Quad square = z * z;
  Quad power = z;
  Quad sum = z;
  for (int n = 3; std::fabs(power) > kNegligible * std::fabs(sum); n += 2) {
    power *= square;
    sum += power / n;
  }
  return 2 * sum;
}

Quad Log(Quad x) {
  if (std::isnan(x) || x == kInfinity) return x;
  if (x < 0) return kNan;
  if (x == 0) return -kInfinity;
  int exponent = 0;
  Quad m = std::frexp(x, &exponent);
  if (m < kSqrtHalf) {
    m *= 2;
    --exponent;
  }
  return exponent * kLn2 + AtanhSeriesTwice((m - 1) / (m + 1));
}

Quad Log1p(Quad x) {
  if (x > -0.25L && x < 0.25L) return AtanhSeriesTwice(x / (2 + x));
  return Log(1 + x);
}

Quad Expm1(Quad x) {
  if (x > -0.5L && x < 0.5L) return Expm1Series(x);
  return Exp(x) - 1;
}

bool IsWhole(Quad x) {
  return std::isfinite(x) && std::floor(x) == x;
}

bool IsOddWhole(Quad x) {
  return IsWhole(x) && std::fmod(x, 2) != 0;
}

Quad Pow(Quad x, Quad y) {
  if (y == 0 || x == 1) return 1;
  if (!std::isfinite(x) || !std::isfinite(y) || x == 0) {
    return std::pow(static_cast<double>(x), static_cast<double>(y));
  }
  if (x < 0) {
    if (!IsWhole(y)) return kNan;
    const Quad magnitude = Exp(y * Log(-x));
    return IsOddWhole(y) ? -magnitude : magnitude;
  }
  return Exp(y * Log(x));
}

// B(2k) / (2k (2k - 1)) for k = 1..15: the terms of Stirling's series.
constexpr Quad kStirlingTerms[] = {
    1.0L / 12,
    -1.0L / 360,
    1.0L / 1260,
    -1.0L / 1680,
    1.0L / 1188,
    -691.0L / 360360,
    1.0L / 156,
    -3617.0L / 122400,
    43867.0L / 244188,
    -174611.0L / 125400,
    77683.0L / 5796,
    -236364091.0L / 1506960,
    657931.0L / 300,
    -3392780147.0L / 93960,
    1723168255201.0L / 2492028,
};

// Stirling's series, for z of 40 or more.
Quad LogGammaStirling(Quad z) {
  const Quad inverse = 1 / z;
  const Quad inverseSquare = inverse * inverse;
  Quad power = inverse;
  Quad sum = 0;
  for (const Quad term : kStirlingTerms) {
    sum += term * power;
    power *= inverseSquare;
  }
  return (z - 0.5L) * Log(z) - z + kLnSqrtTwoPi + sum;
}

Quad LogGamma(Quad x) {
  if (std::isnan(x)) return x;
  if (std::isinf(x)) return kInfinity;
  if (x <= 0 && IsWhole(x)) return kInfinity;
  if (x == 1 || x == 2) return 0;
  if (x < 0.5L) return Log(kPi / std::fabs(std::sin(kPi * x))) - LogGamma(1 - x);
  // Γ(x) = Γ(x + n) / (x (x + 1) ... (x + n - 1))
  Quad product = 1;
  Quad shifted = x;
  for (; shifted < 40; shifted += 1) product *= shifted;
  return LogGammaStirling(shifted) - Log(product);
}

// erf(x) = 2/√π e^(-x²) Σ 2^n x^(2n+1) / (1·3·…·(2n+1)): every term positive.
Quad ErfSeries(Quad x) {
  const Quad twiceSquare = 2 * x * x;
  Quad term = x;
  Quad sum = x;
  for (int n = 1; term > kNegligible * sum; ++n) {
    term *= twiceSquare / (2 * n + 1);
    sum += term;
  }
  return 2 * kInverseSqrtPi * Exp(-x * x) * sum;
}

// erfc(x) = e^(-x²)/√π / (x + (1/2)/(x + 1/(x + (3/2)/(x + ...)))), for x of 4 or more.
Quad ErfcContinuedFraction(Quad x) {
  constexpr int kTerms = 600;
  Quad fraction = x;
  for (int n = kTerms; n >= 1; --n) fraction = x + (n / 2.0L) / fraction;
  return kInverseSqrtPi * Exp(-x * x) / fraction;
}

Quad Erfc(Quad x) {
  if (std::isnan(x)) return x;
  if (x < 0) return 2 - Erfc(-x);
  if (x >= 4) return ErfcContinuedFraction(x);
  return 1 - ErfSeries(x);
}

Quad Erf(Quad x) {
  if (std::isnan(x)) return x;
  if (x < 0) return -Erf(-x);
  if (x >= 4) return 1 - ErfcContinuedFraction(x);
  return ErfSeries(x);
}

}  // namespace

extern "C" {
long double expl(long double x) { return Exp(x); }
long double logl(long double x) { return Log(x); }
long double expm1l(long double x) { return Expm1(x); }
long double log1pl(long double x) { return Log1p(x); }
long double powl(long double x, long double y) { return Pow(x, y); }
long double lgammal(long double x) { return LogGamma(x); }
long double erfl(long double x) { return Erf(x); }
long double erfcl(long double x) { return Erfc(x); }
}
