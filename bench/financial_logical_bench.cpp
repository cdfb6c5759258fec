// Financial, logical and information functions run through the interpreter: each formula is
// compiled once and run repeatedly.
#include <benchmark/benchmark.h>

#include <string_view>

#include "engine/interpreter.h"
#include "engine/value_cell.h"
#include "formula/compiler.h"

namespace kavel {
namespace {

void RunFormulaText(benchmark::State& state, std::u16string_view text) {
  ValueCell cell;
  if (!CompileFormula(cell, {}, text)) {
    state.SkipWithError("formula does not compile");
    return;
  }
  FormulaRecord& record = *cell.Record();
  for (auto _ : state) {
    RunFormula(record);
    benchmark::DoNotOptimize(record.result);
  }
  ReleaseValue(cell);
}

BENCHMARK_CAPTURE(RunFormulaText, Fv, u"=Fv(0.05/12,360,-1000,-5000,1)");
BENCHMARK_CAPTURE(RunFormulaText, Pv, u"=Pv(0.05/12,360,-1000,10000,1)");
BENCHMARK_CAPTURE(RunFormulaText, Pmt, u"=Pmt(0.05/12,360,200000)");
BENCHMARK_CAPTURE(RunFormulaText, Nper, u"=Nper(0.05/12,-1000,100000)");
BENCHMARK_CAPTURE(RunFormulaText, IPmt, u"=IPmt(0.05/12,12,360,200000)");
BENCHMARK_CAPTURE(RunFormulaText, PPmt, u"=PPmt(0.05/12,12,360,200000)");
// From the default guess this search does not settle: the cost of all its steps.
BENCHMARK_CAPTURE(RunFormulaText, Rate, u"=Rate(360,-1073.64,200000)");
BENCHMARK_CAPTURE(RunFormulaText, Npv, u"=Npv(0.08,-10000,3000,4200,6800,\"x\",1200)");
BENCHMARK_CAPTURE(RunFormulaText, Sln, u"=Sln(30000,7500,10)");
BENCHMARK_CAPTURE(RunFormulaText, Syd, u"=Syd(30000,7500,10,3)");
BENCHMARK_CAPTURE(RunFormulaText, Ddb, u"=Ddb(30000,7500,10,8)");

BENCHMARK_CAPTURE(RunFormulaText, And, u"=And(1,TRUE,\"true\",2>1)");
BENCHMARK_CAPTURE(RunFormulaText, Or, u"=Or(0,FALSE,\"false\",2>1)");
BENCHMARK_CAPTURE(RunFormulaText, Not, u"=Not(0)");
BENCHMARK_CAPTURE(RunFormulaText, If, u"=If(1>2,1,2)");
BENCHMARK_CAPTURE(RunFormulaText, IsBlank, u"=IsBlank(1)");
BENCHMARK_CAPTURE(RunFormulaText, IsError, u"=IsError(1/0)");
BENCHMARK_CAPTURE(RunFormulaText, IsErr, u"=IsErr(NA())");
BENCHMARK_CAPTURE(RunFormulaText, IsNA, u"=IsNA(NA())");
BENCHMARK_CAPTURE(RunFormulaText, IsLogical, u"=IsLogical(TRUE)");
BENCHMARK_CAPTURE(RunFormulaText, IsNumber, u"=IsNumber(5)");
BENCHMARK_CAPTURE(RunFormulaText, IsText, u"=IsText(\"a\")");
BENCHMARK_CAPTURE(RunFormulaText, IsNonText, u"=IsNonText(\"a\")");
BENCHMARK_CAPTURE(RunFormulaText, NA, u"=NA()");
BENCHMARK_CAPTURE(RunFormulaText, N, u"=N(3.5)");
BENCHMARK_CAPTURE(RunFormulaText, Type, u"=Type(\"a\")");

}  // namespace
}  // namespace kavel
