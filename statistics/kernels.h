// Numerical kernels of the statistical functions: the regularized incomplete gamma and beta
// functions (gamma.cpp, beta.cpp), the normal distribution and the terms of the counting
// distributions (normal_and_counting.cpp), the quantiles that invert them (quantiles.cpp), and
// their double forms that the evaluators call (distribution_wrappers.cpp,
// quantile_wrappers.cpp). Every kernel computes the true function to within a few units in the
// last place (4e-15 relative at most, every shown digit kept): in double, with double-double
// arithmetic where an exponent or a difference would lose digits, on the elementary functions of
// elementary.h, so that every build gives the same bits.
#pragma once

#include "statistics/double_double.h"
#include "statistics/elementary.h"

namespace kavel {

// A probability split at a point: lower = P(X <= point), upper = P(X > point). Each carries full
// relative precision: the larger one is 1 minus the smaller, never the other way round.
struct Tails {
  double lower;
  double upper;
};

// ---- Special functions (gamma.cpp, beta.cpp, normal_and_counting.cpp) ----

// P(a, x) and Q(a, x), the regularized incomplete gamma function and its complement. The second
// form takes GammaPrefix(a, x) from a caller that needs it as well.
// x may be given as a double-double where it is a quotient that double would round.
Tails RegularizedGamma(double a, double x);
Tails RegularizedGamma(double a, DoubleDouble x);
Tails RegularizedGamma(double a, double x, double prefix);
// x^a e^-x / Γ(a), the factor that scales the series and fractions of RegularizedGamma.
double GammaPrefix(double a, double x);
// The same as factor·e^exponent, for callers that scale it further before it would underflow.
struct ScaledPrefix {
  double factor;
  DoubleDouble exponent;
};
ScaledPrefix GammaPrefixParts(double a, DoubleDouble x);
// I_x(a, b) and 1 − I_x(a, b), the regularized incomplete beta function; y is 1 − x, passed
// separately because the caller usually knows it to more digits than 1 − x would give: the
// smaller of x and y is taken as exact and the other as 1 minus it. A point that is a quotient
// may come as double-doubles, which large shapes need. The third form takes
// BetaPrefix(a, b, x, y) from a caller that needs it as well.
Tails RegularizedBeta(double a, double b, double x, double y);
Tails RegularizedBeta(double a, double b, DoubleDouble x, DoubleDouble y);
Tails RegularizedBeta(double a, double b, double x, double y, double prefix);
// x^a y^b / B(a, b), the factor that scales the expansions of RegularizedBeta.
double BetaPrefix(double a, double b, double x, double y);
// ln B(a, b) = ln(Γ(a)·Γ(b)/Γ(a + b)) in double-double.
DoubleDouble LogBeta(double a, double b);
// I_x(a, b) for x below 2^-900, given as ln x: its first term x^a/(a·B(a, b)), which the next
// ones no longer change. For the tails whose x lies beyond the range of double.
double BetaFarLowerTail(double a, double b, DoubleDouble logX);
// Φ(z) and Φ(−z), the standard normal distribution and its upper tail; z may be given as a
// double-double where it is a quotient, whose rounding the far tails would magnify.
Tails StandardNormal(DoubleDouble z);
double StandardNormalDensity(DoubleDouble z);
// C(n, k) p^k q^(n−k) for whole 0 <= k <= n, with q = 1 − p.
double BinomialTerm(double k, double n, double p, double q);
// mean^k e^-mean / k! for whole k >= 0.
double PoissonTerm(double k, double mean);

// ---- Distributions (distribution_wrappers.cpp): the forms the evaluators call ----

// Degrees of freedom the chi-square and F functions accept: from 1 up to, not including, 1e10.
inline constexpr double kDegreesBound = 1e10;
inline bool AcceptsDegrees(double degrees) { return degrees >= 1 && degrees < kDegreesBound; }


// The normal density or cumulative distribution with the given mean and standard deviation.
double NormalDistribution(double x, double mean, double deviation, bool cumulative);
// Φ((ln x − mean)/deviation).
double LogNormalCumulative(double x, double mean, double deviation);
// The exponential density or cumulative distribution (the latter as −expm1(−λx)).
double ExponentialDistribution(double x, double lambda, bool cumulative);
// The Weibull density or cumulative distribution with shape alpha and scale beta.
double WeibullDistribution(double x, double alpha, double beta, bool cumulative);
// I_u(alpha, beta) at u = (x − lo)/(hi − lo); 0 when lo = hi.
double BetaCumulative(double x, double alpha, double beta, double lo, double hi);
// P(|T| > |t|) for Student's t with nu degrees of freedom.
double StudentTwoTail(double t, double nu);
// P(F > x) for the F distribution with floor(d1) and floor(d2) degrees of freedom.
double FUpperTail(double x, double d1, double d2);
// P(X > x) for chi-square with k degrees of freedom; 1 for x <= 0.
double ChiSquareUpperTail(double x, double k);
// The gamma density or cumulative distribution with shape alpha and scale beta; 0 for x < 0.
double GammaDistribution(double x, double alpha, double beta, bool cumulative);
// The binomial term at k or the cumulative sum up to floor(k). Counts that are not whole keep
// the factorial rule of Combinations (a count enters as its whole part).
double BinomialProbability(double k, double n, double p, bool cumulative);
// The Poisson term at floor(k) or the cumulative sum up to it.
double PoissonProbability(double k, double mean, bool cumulative);
// C(m, s) C(N − m, n − s) / C(N, n): s successes in a sample of n from N holding m.
double HypergeometricProbability(double s, double n, double m, double N);
// The probability of floor(f) failures before the floor(r)-th success.
double NegativeBinomialProbability(double f, double r, double p);

// ---- Quantiles (quantiles.cpp) ----

// The z with Φ(z) = p; ±infinity at 0 and 1. The double-double form keeps the last Halley step
// beside z, for callers that scale z (Norminv, Loginv).
double InverseStandardNormal(double p);
DoubleDouble InverseStandardNormalDoubleDouble(double p);
// The same from Wichura's AS241 alone, to about 1e-16: the start of searches that need no more.
double NormalQuantileStart(double p);
// The x with P(a, x) = p, where q = 1 − p is passed to keep its digits.
double InverseRegularizedGamma(double a, double p, double q);
// The x with I_x(a, b) = p, with its complement y = 1 − x; q = 1 − p.
struct BetaPoint {
  double x;
  double y;
};
BetaPoint InverseRegularizedBeta(double a, double b, double p, double q);
// The t >= 0 with P(|T| > t) = p for Student's t with nu degrees of freedom.
double InverseStudentTwoTail(double nu, double p);

// ---- Inverses (quantile_wrappers.cpp): the forms the evaluators call ----

// Each the exact inverse of its forward distribution above.
double BetaInverse(double p, double alpha, double beta, double lo, double hi);
double ChiSquareInverse(double p, double k);  // of ChiSquareUpperTail
double FInverse(double p, double d1, double d2);  // of FUpperTail, whole d1 and d2
double GammaInverse(double p, double alpha, double beta);
double StudentTwoTailInverse(double p, double nu);  // the t >= 0 of StudentTwoTail
// The smallest whole k >= 0 whose cumulative binomial probability reaches alfa, or
// floor(trials) + 1 when none does.
double CriticalBinomial(double trials, double p, double alfa);

}  // namespace kavel
