// Financial, logical and information functions run through the interpreter: each formula is
// compiled once and run repeatedly.
#include "bench/bench_support.h"

namespace kavel {
namespace {

// The trailing 1 puts each payment at the start of its period.
BENCHMARK_CAPTURE(RunCompiledFormula, Fv, u"=Fv(0.05/12,360,-1000,-5000,1)");
BENCHMARK_CAPTURE(RunCompiledFormula, Pv, u"=Pv(0.05/12,360,-1000,10000,1)");
BENCHMARK_CAPTURE(RunCompiledFormula, Pmt, u"=Pmt(0.05/12,360,200000)");
BENCHMARK_CAPTURE(RunCompiledFormula, Nper, u"=Nper(0.05/12,-1000,100000)");
BENCHMARK_CAPTURE(RunCompiledFormula, IPmt, u"=IPmt(0.05/12,12,360,200000)");
BENCHMARK_CAPTURE(RunCompiledFormula, PPmt, u"=PPmt(0.05/12,12,360,200000)");
// The same loan as IPmt, asked for period 360 of 360, when the balance is nearly repaid.
BENCHMARK_CAPTURE(RunCompiledFormula, IPmtLastPeriod, u"=IPmt(0.05/12,360,360,200000)");
// Compounds 500 periods at 7%, a growth factor of about 4.9e14.
BENCHMARK_CAPTURE(RunCompiledFormula, FvLongTerm, u"=Fv(0.07,500,-1)");
// With 360.5 periods the growth factor needs a fractional exponent.
BENCHMARK_CAPTURE(RunCompiledFormula, FvFractionalPeriods, u"=Fv(0.05/12,360.5,-1000)");
// From the default guess this search does not settle: the cost of all its steps.
BENCHMARK_CAPTURE(RunCompiledFormula, Rate, u"=Rate(360,-1073.64,200000)");
// 48 payments of 200 repay 8000, which settles near 0.77% per period.
BENCHMARK_CAPTURE(RunCompiledFormula, RateSettled, u"=Rate(48,-200,8000)");
BENCHMARK_CAPTURE(RunCompiledFormula, Npv, u"=Npv(0.08,-10000,3000,4200,6800,\"x\",1200)");
// The same cash flows as Npv, so the two timings differ only by the rate.
BENCHMARK_CAPTURE(RunCompiledFormula, NpvTinyRate, u"=Npv(1e-6,-10000,3000,4200,6800,\"x\",1200)");
BENCHMARK_CAPTURE(RunCompiledFormula, Sln, u"=Sln(30000,7500,10)");
BENCHMARK_CAPTURE(RunCompiledFormula, Syd, u"=Syd(30000,7500,10,3)");
// At 20% a year the book value reaches the salvage value of 7500 in period 7, so period 8
// depreciates nothing.
BENCHMARK_CAPTURE(RunCompiledFormula, Ddb, u"=Ddb(30000,7500,10,8)");

// No argument is false, so none can decide the result early; in Or only the last one is true.
BENCHMARK_CAPTURE(RunCompiledFormula, And, u"=And(1,TRUE,\"true\",2>1)");
BENCHMARK_CAPTURE(RunCompiledFormula, Or, u"=Or(0,FALSE,\"false\",2>1)");
BENCHMARK_CAPTURE(RunCompiledFormula, Not, u"=Not(0)");
BENCHMARK_CAPTURE(RunCompiledFormula, If, u"=If(1>2,1,2)");
BENCHMARK_CAPTURE(RunCompiledFormula, IsBlank, u"=IsBlank(1)");
// The division's error has to reach IsError as an argument instead of ending the formula.
BENCHMARK_CAPTURE(RunCompiledFormula, IsError, u"=IsError(1/0)");
// IsErr leaves out #N/A, so this gives FALSE where IsNA gives TRUE.
BENCHMARK_CAPTURE(RunCompiledFormula, IsErr, u"=IsErr(NA())");
BENCHMARK_CAPTURE(RunCompiledFormula, IsNA, u"=IsNA(NA())");
BENCHMARK_CAPTURE(RunCompiledFormula, IsLogical, u"=IsLogical(TRUE)");
BENCHMARK_CAPTURE(RunCompiledFormula, IsNumber, u"=IsNumber(5)");
BENCHMARK_CAPTURE(RunCompiledFormula, IsText, u"=IsText(\"a\")");
BENCHMARK_CAPTURE(RunCompiledFormula, IsNonText, u"=IsNonText(\"a\")");
BENCHMARK_CAPTURE(RunCompiledFormula, NA, u"=NA()");
BENCHMARK_CAPTURE(RunCompiledFormula, N, u"=N(3.5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Type, u"=Type(\"a\")");

}  // namespace
}  // namespace kavel
