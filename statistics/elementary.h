// The elementary and special functions the statistical kernels build on, written here rather
// than taken from the platform's library: the desktop's and the WebAssembly build's libraries
// round differently in the last bit, and the kernels must give the same bits in both. Plain
// double arithmetic, no fused operations, tables from tests/statistics/reference. Errors are
// relative, against the exact function; "ulp" is a unit in the last place of the result.
#pragma once

#include "statistics/double_double.h"

namespace kavel {

// e^x, and e^(hi + lo) of a double-double exponent. Error below 0.51 ulp; 0 below −745.2,
// infinity above 709.8.
double Exp(double x);
double Exp(DoubleDouble x);
// e^(hi + lo) as a double-double, to about 2^-60 relative: for exponents that are themselves
// exponentiated again.
DoubleDouble ExpDoubleDouble(DoubleDouble x);
// e^x − 1. Error below 1 ulp.
double Expm1(double x);
// ln x as a double-double with a relative error below 2^-62 (absolute below 2^-69 where
// |ln x| > 1/128), for x > 0; −infinity at 0, NaN below.
DoubleDouble LogDoubleDouble(double x);
DoubleDouble LogDoubleDouble(DoubleDouble x);
// ln x and ln(1 + x). Error below 1 ulp.
double Log(double x);
double Log1p(double x);
// ln(1 − y) to double-double precision, for y < 1: the logarithm of the larger of two numbers
// that add up to 1, from the smaller one, which holds the digits.
DoubleDouble LogOneMinus(double y);
// ln(1 + e) − e for a double-double e > −1, to double-double precision (error below 2^-96
// relative): no cancellation near e = 0.
DoubleDouble LogRatioExcess(DoubleDouble e);
// x^y for x >= 0 (and x < 0 with a whole y). Error below 1 ulp.
double Pow(double x, double y);
// e^(z²)·erfc(z) for z >= 0, Taylor polynomials of pieces below 12, the asymptotic series above.
// Error below 2 ulp.
double Erfcx(double z);
// erfc(z) as e^−(z²)·Erfcx(z) with z² exact. Error below 3 ulp for every z.
double Erfc(double z);
// erf(z): its Taylor series below ½ (at most 14 terms), 1 − erfc(z) above. Error below 2 ulp.
double Erf(double z);
// ln Γ(x) for x > 0, to about 2^-60 relative or 2^-60 absolute near its zeros 1 and 2, where it
// is exactly 0: a table for the halves below 10, series about 1 and 2, the recurrence to them
// below 10, Stirling's series above.
DoubleDouble LogGammaDoubleDouble(double x);
double LogGamma(double x);
// ln Γ(1 + a) for |a| <= 0.25 by its Taylor series; relative error below 2 ulp.
double LogGammaOnePlus(double a);
// μ(a) = ln Γ(a) − (a − ½) ln a + a − ln √(2π): Stirling's series from 10 on, a table for whole
// a below, ln Γ otherwise. Absolute error below 1e-19 from 10 on, below 1e-16 under it.
double StirlingCorrection(double a);
// atanh and tanh through Log1p and Expm1: they keep their digits near 0 and tanh gives ±1 for
// large arguments. Error below 2 ulp.
double Atanh(double x);
double Tanh(double x);

}  // namespace kavel
