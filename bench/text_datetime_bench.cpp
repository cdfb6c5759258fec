// One benchmark per text and date/time function: the formula is compiled once and run through
// the interpreter in the loop.
#include <benchmark/benchmark.h>

#include <string_view>

#include "engine/interpreter.h"
#include "engine/value_cell.h"
#include "formula/compiler.h"

namespace kavel {
namespace {

void RunFormulaBench(benchmark::State& state, std::u16string_view formula) {
  ResetInterpreter();
  ValueCell cell;
  if (!CompileFormula(cell, {}, formula)) {
    state.SkipWithError("the formula does not compile");
    return;
  }
  FormulaRecord& record = *cell.Record();
  for (auto _ : state) {
    RunFormula(record);
    benchmark::DoNotOptimize(record.result);
  }
  ReleaseValue(cell);
}

BENCHMARK_CAPTURE(RunFormulaBench, Len, u"=Len(\"The quick brown fox\")");
BENCHMARK_CAPTURE(RunFormulaBench, Left, u"=Left(\"The quick brown fox\",9)");
BENCHMARK_CAPTURE(RunFormulaBench, Right, u"=Right(\"The quick brown fox\",9)");
BENCHMARK_CAPTURE(RunFormulaBench, Mid, u"=Mid(\"The quick brown fox\",5,5)");
BENCHMARK_CAPTURE(RunFormulaBench, Exact, u"=Exact(\"The quick brown fox\",\"The quick brown Fox\")");
BENCHMARK_CAPTURE(RunFormulaBench, Lower, u"=Lower(\"The Quick Brown Fox\")");
BENCHMARK_CAPTURE(RunFormulaBench, Upper, u"=Upper(\"The quick brown fox\")");
BENCHMARK_CAPTURE(RunFormulaBench, Proper, u"=Proper(\"the quick brown fox\")");
BENCHMARK_CAPTURE(RunFormulaBench, Replace, u"=Replace(\"The quick brown fox\",5,5,\"slow\")");
BENCHMARK_CAPTURE(RunFormulaBench, Substitute, u"=Substitute(\"aaaaaaaaaaaaaaaaaaaa\",\"aa\",\"b\",15)");
BENCHMARK_CAPTURE(RunFormulaBench, Find, u"=Find(\"fox\",\"The quick brown fox\",2)");
BENCHMARK_CAPTURE(RunFormulaBench, Rept, u"=Rept(\"ab\",1000000)");
BENCHMARK_CAPTURE(RunFormulaBench, Code, u"=Code(\"A\")");
BENCHMARK_CAPTURE(RunFormulaBench, Char, u"=Char(65)");
BENCHMARK_CAPTURE(RunFormulaBench, Value, u"=Value(\"-1234.5\")");
BENCHMARK_CAPTURE(RunFormulaBench, Trim, u"=Trim(\"   The   quick  brown   fox   \")");
BENCHMARK_CAPTURE(RunFormulaBench, Clean, u"=Clean(\"The quick brown fox\")");
BENCHMARK_CAPTURE(RunFormulaBench, Fixed, u"=Fixed(-1234567.891,2)");
BENCHMARK_CAPTURE(RunFormulaBench, Concatenate, u"=Concatenate(\"The\",\" \",\"quick\",1,TRUE)");

BENCHMARK_CAPTURE(RunFormulaBench, Date, u"=Date(2006,14,31)");
BENCHMARK_CAPTURE(RunFormulaBench, Time, u"=Time(25,90,30)");
BENCHMARK_CAPTURE(RunFormulaBench, Day, u"=Day(38747.75)");
BENCHMARK_CAPTURE(RunFormulaBench, Month, u"=Month(38747.75)");
BENCHMARK_CAPTURE(RunFormulaBench, Year, u"=Year(38747.75)");
BENCHMARK_CAPTURE(RunFormulaBench, Weekday, u"=Weekday(38747.75,2)");
BENCHMARK_CAPTURE(RunFormulaBench, Hour, u"=Hour(38747.75)");
BENCHMARK_CAPTURE(RunFormulaBench, Minute, u"=Minute(38747.75)");
BENCHMARK_CAPTURE(RunFormulaBench, Second, u"=Second(38747.75)");
BENCHMARK_CAPTURE(RunFormulaBench, Now, u"=Now()");
BENCHMARK_CAPTURE(RunFormulaBench, Today, u"=Today()");
BENCHMARK_CAPTURE(RunFormulaBench, Datevalue, u"=Datevalue(\"1/30/2006 18:00\")");
BENCHMARK_CAPTURE(RunFormulaBench, Timevalue, u"=Timevalue(\"1/30/2006 18:00\")");

}  // namespace
}  // namespace kavel
