// Double-double arithmetic: a number held as the unevaluated sum hi + lo of two doubles, with
// |lo| at most half a unit in the last place of hi, so hi is the number rounded to a double.
// About 32 significant digits. Built only from correctly rounded +, -, * and /, so every IEEE
// machine (the WebAssembly page among them) gives the same bits, as long as the compiler fuses no
// multiply and add (GCC in ISO mode does not; WebAssembly has no fused instruction). Each
// operation is one of Joldes, Muller and Popescu's (2017), with their relative error bound in
// units of u = 2^-53.
#pragma once

namespace kavel {

struct DoubleDouble {
  double hi = 0;
  double lo = 0;
};

// a + b exactly, when a is 0 or |a| >= |b|.
inline DoubleDouble FastTwoSum(double a, double b) {
  const double sum = a + b;
  return {sum, b - (sum - a)};
}

// a + b exactly.
inline DoubleDouble TwoSum(double a, double b) {
  const double sum = a + b;
  const double aPart = sum - b;
  const double bPart = sum - aPart;
  return {sum, (a - aPart) + (b - bPart)};
}

// a as the sum of two halves of 26 bits each, whose products with other halves are exact
// (Veltkamp); beyond 2^996 the scaling overflows.
inline DoubleDouble Split(double a) {
  const double scaled = 134217729.0 * a;  // 2^27 + 1
  const double high = scaled - (scaled - a);
  return {high, a - high};
}

// a * b exactly, unless the product underflows (Dekker). std::fma would give the same rounding
// error, but neither x86-64's base instruction set nor WebAssembly has the instruction: the
// library routine that stands in gains 5 % natively and costs up to twice as much in the page.
inline DoubleDouble TwoProduct(double a, double b) {
  const double product = a * b;
  const DoubleDouble x = Split(a);
  const DoubleDouble y = Split(b);
  return {product, ((x.hi * y.hi - product) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

inline DoubleDouble operator-(DoubleDouble x) {
  return {-x.hi, -x.lo};
}

// Error at most 2u^2.
inline DoubleDouble operator+(DoubleDouble x, double y) {
  const DoubleDouble sum = TwoSum(x.hi, y);
  return FastTwoSum(sum.hi, x.lo + sum.lo);
}

// Error at most 3u^2, whatever the signs.
inline DoubleDouble operator+(DoubleDouble x, DoubleDouble y) {
  const DoubleDouble high = TwoSum(x.hi, y.hi);
  const DoubleDouble low = TwoSum(x.lo, y.lo);
  const DoubleDouble middle = FastTwoSum(high.hi, high.lo + low.hi);
  return FastTwoSum(middle.hi, low.lo + middle.lo);
}

inline DoubleDouble operator-(DoubleDouble x, DoubleDouble y) {
  return x + -y;
}

// Error at most 1.5u^2.
inline DoubleDouble operator*(DoubleDouble x, double y) {
  const DoubleDouble product = TwoProduct(x.hi, y);
  const DoubleDouble sum = FastTwoSum(product.hi, x.lo * y);
  return FastTwoSum(sum.hi, sum.lo + product.lo);
}

// Error at most 7u^2.
inline DoubleDouble operator*(DoubleDouble x, DoubleDouble y) {
  const DoubleDouble product = TwoProduct(x.hi, y.hi);
  const double cross = x.hi * y.lo + x.lo * y.hi;
  return FastTwoSum(product.hi, product.lo + cross);
}

// Error at most 3u^2.
inline DoubleDouble operator/(DoubleDouble x, double y) {
  const double quotient = x.hi / y;
  const DoubleDouble back = TwoProduct(quotient, y);
  const double remainder = ((x.hi - back.hi) - back.lo) + x.lo;
  return FastTwoSum(quotient, remainder / y);
}

// Error at most 15u^2.
inline DoubleDouble operator/(DoubleDouble x, DoubleDouble y) {
  const double quotient = x.hi / y.hi;
  const DoubleDouble back = y * quotient;
  const double remainder = (x.hi - back.hi) + (x.lo - back.lo);
  return FastTwoSum(quotient, remainder / y.hi);
}

}  // namespace kavel
