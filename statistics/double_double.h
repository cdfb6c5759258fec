// Error-free transformations and the double-double numbers built on them: a value held as an
// unevaluated sum hi + lo of two doubles with |lo| <= ulp(hi)/2, about 106 bits. The kernels use
// them only where double would lose digits: exponents that reach hundreds, and sums that cancel.
// Products are split by Dekker's method rather than fused, so that every build computes the same
// bits at the same speed; operands must stay below 2^995 in magnitude.
#pragma once

#include <cmath>

namespace kavel {

struct DoubleDouble {
  double hi = 0;
  double lo = 0;

  double Value() const { return hi + lo; }
};

// a + b exactly, for any a and b.
inline DoubleDouble TwoSum(double a, double b) {
  const double sum = a + b;
  const double bPart = sum - a;
  return {sum, (a - (sum - bPart)) + (b - bPart)};
}

// a + b exactly, for |a| >= |b| (or a = 0).
inline DoubleDouble FastTwoSum(double a, double b) {
  const double sum = a + b;
  return {sum, b - (sum - a)};
}

// a·b exactly, Dekker's split into halves of 26 bits.
inline DoubleDouble TwoProduct(double a, double b) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double ta = kSplitter * a;
  const double aHi = ta - (ta - a);
  const double aLo = a - aHi;
  const double tb = kSplitter * b;
  const double bHi = tb - (tb - b);
  const double bLo = b - bHi;
  const double product = a * b;
  return {product, ((aHi * bHi - product) + aHi * bLo + aLo * bHi) + aLo * bLo};
}

inline DoubleDouble operator-(DoubleDouble a) { return {-a.hi, -a.lo}; }

// The short sum: its absolute error stays below 2^-105·(|a| + |b|) even where a and b cancel,
// which is all the kernels need of a difference.
inline DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble high = TwoSum(a.hi, b.hi);
  return FastTwoSum(high.hi, high.lo + (a.lo + b.lo));
}

inline DoubleDouble operator+(DoubleDouble a, double b) {
  const DoubleDouble sum = TwoSum(a.hi, b);
  return FastTwoSum(sum.hi, sum.lo + a.lo);
}

inline DoubleDouble operator+(double a, DoubleDouble b) { return b + a; }
inline DoubleDouble operator-(DoubleDouble a, DoubleDouble b) { return a + -b; }
inline DoubleDouble operator-(DoubleDouble a, double b) { return a + -b; }
inline DoubleDouble operator-(double a, DoubleDouble b) { return -b + a; }

inline DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble product = TwoProduct(a.hi, b.hi);
  return FastTwoSum(product.hi, product.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DoubleDouble operator*(DoubleDouble a, double b) {
  const DoubleDouble product = TwoProduct(a.hi, b);
  return FastTwoSum(product.hi, product.lo + a.lo * b);
}

inline DoubleDouble operator*(double a, DoubleDouble b) { return b * a; }

inline DoubleDouble operator/(DoubleDouble a, DoubleDouble b) {
  const double quotient = a.hi / b.hi;
  const DoubleDouble remainder = a - b * quotient;
  return FastTwoSum(quotient, remainder.hi / b.hi);
}

inline DoubleDouble operator/(DoubleDouble a, double b) {
  const double quotient = a.hi / b;
  const DoubleDouble product = TwoProduct(quotient, b);
  return FastTwoSum(quotient, ((a.hi - product.hi) - product.lo + a.lo) / b);
}

// √a by one Newton step from the double root; a > 0.
inline DoubleDouble SquareRoot(DoubleDouble a) {
  const double root = std::sqrt(a.hi);
  const DoubleDouble remainder = a - TwoProduct(root, root);
  return FastTwoSum(root, remainder.hi / (2 * root));
}

// a/b to double-double precision for doubles a and b.
inline DoubleDouble Quotient(double a, double b) { return DoubleDouble{a, 0} / b; }

}  // namespace kavel
