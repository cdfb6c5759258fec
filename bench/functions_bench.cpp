// Each math and aggregate function run through the interpreter: the formula is compiled once
// and run in the loop.
#include "bench/bench_support.h"

namespace kavel {
namespace {

// Math, trigonometry and rounding.
BENCHMARK_CAPTURE(RunCompiledFormula, Abs, u"=Abs(-2.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Sin, u"=Sin(0.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Cos, u"=Cos(0.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Tan, u"=Tan(0.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Asin, u"=Asin(0.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Acos, u"=Acos(0.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Atan, u"=Atan(0.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Atan2, u"=Atan2(1,2)");
BENCHMARK_CAPTURE(RunCompiledFormula, Sinh, u"=Sinh(0.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Cosh, u"=Cosh(0.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Tanh, u"=Tanh(0.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Asinh, u"=Asinh(0.5)");
// The argument is 1.5, not the 0.5 used around it, because the real inverse hyperbolic cosine
// starts at 1.
BENCHMARK_CAPTURE(RunCompiledFormula, Acosh, u"=Acosh(1.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Atanh, u"=Atanh(0.5)");
// With no arguments and a constant result, this comes close to the fixed cost of running a
// formula.
BENCHMARK_CAPTURE(RunCompiledFormula, Pi, u"=Pi()");
BENCHMARK_CAPTURE(RunCompiledFormula, Radians, u"=Radians(90)");
BENCHMARK_CAPTURE(RunCompiledFormula, Degrees, u"=Degrees(1.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Sqrt, u"=Sqrt(2)");
BENCHMARK_CAPTURE(RunCompiledFormula, Exp, u"=Exp(2)");
BENCHMARK_CAPTURE(RunCompiledFormula, Ln, u"=Ln(2)");
BENCHMARK_CAPTURE(RunCompiledFormula, Log10, u"=Log10(2)");
BENCHMARK_CAPTURE(RunCompiledFormula, Log, u"=Log(8,2)");
BENCHMARK_CAPTURE(RunCompiledFormula, Power, u"=Power(2,0.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Sign, u"=Sign(-2)");
// Operands of opposite sign are where the remainder conventions part: 2 if it follows the divisor,
// -1 if it follows the dividend.
BENCHMARK_CAPTURE(RunCompiledFormula, Mod, u"=Mod(-7,3)");
// A negative fraction separates rounding down, -9, from cutting off, -8.
BENCHMARK_CAPTURE(RunCompiledFormula, Int, u"=Int(-8.9)");
// Cutting to one digit gives 8.9, where rounding would give 9.
BENCHMARK_CAPTURE(RunCompiledFormula, Trunc, u"=Trunc(8.97,1)");
BENCHMARK_CAPTURE(RunCompiledFormula, Round, u"=Round(1234.5678,2)");
BENCHMARK_CAPTURE(RunCompiledFormula, RoundUp, u"=RoundUp(3.14159,3)");
BENCHMARK_CAPTURE(RunCompiledFormula, RoundDown, u"=RoundDown(3.14159,3)");
BENCHMARK_CAPTURE(RunCompiledFormula, Ceiling, u"=Ceiling(2.5,1)");
BENCHMARK_CAPTURE(RunCompiledFormula, Floor, u"=Floor(2.5,1)");
BENCHMARK_CAPTURE(RunCompiledFormula, Even, u"=Even(1.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Odd, u"=Odd(1.5)");
// 170 is the largest whole number whose factorial fits in a double.
BENCHMARK_CAPTURE(RunCompiledFormula, Fact, u"=Fact(170)");
BENCHMARK_CAPTURE(RunCompiledFormula, Permut, u"=Permut(200,2)");
// The result, about 9e58, fits in a double although 200! does not, so a plain quotient of
// factorials in doubles could not produce it.
BENCHMARK_CAPTURE(RunCompiledFormula, Combin, u"=Combin(200,100)");
// The result is random, so successive runs need not leave the same value in the record.
BENCHMARK_CAPTURE(RunCompiledFormula, Rand, u"=Rand()");

// Aggregates and basic statistics.
BENCHMARK_CAPTURE(RunCompiledFormula, Sum, u"=Sum(1,2,3,4,5,6,7,8,9,10)");
// The product is 10! = 3628800.
BENCHMARK_CAPTURE(RunCompiledFormula, Product, u"=Product(1,2,3,4,5,6,7,8,9,10)");
BENCHMARK_CAPTURE(RunCompiledFormula, Average, u"=Average(1,2,3,4,5,6,7,8,9,10)");
BENCHMARK_CAPTURE(RunCompiledFormula, Max, u"=Max(1,2,3,4,5,6,7,8,9,10)");
BENCHMARK_CAPTURE(RunCompiledFormula, Min, u"=Min(1,2,3,4,5,6,7,8,9,10)");
// The squared deviations from the mean 5.5 add up to 82.5: the sample form divides by 9, about
// 9.17, and VarP by 10, giving 8.25.
BENCHMARK_CAPTURE(RunCompiledFormula, Var, u"=Var(1,2,3,4,5,6,7,8,9,10)");
BENCHMARK_CAPTURE(RunCompiledFormula, VarP, u"=VarP(1,2,3,4,5,6,7,8,9,10)");
BENCHMARK_CAPTURE(RunCompiledFormula, Stdev, u"=Stdev(1,2,3,4,5,6,7,8,9,10)");
BENCHMARK_CAPTURE(RunCompiledFormula, StdevP, u"=StdevP(1,2,3,4,5,6,7,8,9,10)");
// The count is even, so the median is the mean of the two middle values, 5 and 6: 5.5.
BENCHMARK_CAPTURE(RunCompiledFormula, Median, u"=Median(1,2,3,4,5,6,7,8,9,10)");

}  // namespace
}  // namespace kavel
