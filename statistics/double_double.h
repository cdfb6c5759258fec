// Error-free transformations and the double-double numbers built on them: a value held as an
// unevaluated sum hi + lo of two doubles with |lo| <= ulp(hi)/2, about 106 bits. The statistical
// kernels and the exact financial closed forms use them only where double would lose digits:
// exponents that reach hundreds, and sums that cancel. Products are split by Dekker's method
// rather than fused: neither x86-64's base instruction set nor WebAssembly has a fused
// multiply-add, and the library routine that stands in is slower than the split in the page, so
// every build computes the same bits at the same speed. Operands must stay below 2^995 in
// magnitude.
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

// a as the sum of two halves of 26 bits each, whose products with other halves are exact
// (Veltkamp); beyond 2^996 the scaling overflows.
inline DoubleDouble Split(double a) {
  const double scaled = 134217729.0 * a;  // 2^27 + 1
  const double high = scaled - (scaled - a);
  return {high, a - high};
}

// a·b exactly, unless the product underflows (Dekker).
inline DoubleDouble TwoProduct(double a, double b) {
  const DoubleDouble x = Split(a);
  const DoubleDouble y = Split(b);
  const double product = a * b;
  return {product, ((x.hi * y.hi - product) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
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
