// Factorials and the counts built from them, for Fact, Permut and Combin and the counting
// distributions.
#pragma once

namespace kavel {

// 0 for x < 0; otherwise the product 2 × 3 × … up to x (1 when x < 2), x clamped to 172, so a
// non-whole x counts as its whole part and 171 and above overflow to infinity.
double ClampedFactorial(double x);

// Counts Permut and Combin accept: chosen and number at least 0, chosen at most number.
bool ValidCounts(double number, double chosen);

// ClampedFactorial(n) / ClampedFactorial(n − k). Where that overflows for n of 171 and more,
// the same factorial quotient is formed by a running product instead.
double Permutations(double n, double k);

// ClampedFactorial(n) / (ClampedFactorial(k) × ClampedFactorial(n − k)), taken as
// 1/k! / (n−k)! × n!. Where that overflows for n of 171 and more, the same factorial quotient
// is formed by a running product instead, so the result is finite wherever the true value is.
double Combinations(double n, double k);

}  // namespace kavel
