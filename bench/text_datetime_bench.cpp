// One benchmark per text and date/time function: the formula is compiled once and run through
// the interpreter in the loop.
#include "bench/bench_support.h"

namespace kavel {
namespace {

BENCHMARK_CAPTURE(RunCompiledFormula, Len, u"=Len(\"The quick brown fox\")");
BENCHMARK_CAPTURE(RunCompiledFormula, Left, u"=Left(\"The quick brown fox\",9)");
BENCHMARK_CAPTURE(RunCompiledFormula, Right, u"=Right(\"The quick brown fox\",9)");
BENCHMARK_CAPTURE(RunCompiledFormula, Mid, u"=Mid(\"The quick brown fox\",5,5)");
BENCHMARK_CAPTURE(RunCompiledFormula, Exact, u"=Exact(\"The quick brown fox\",\"The quick brown Fox\")");
BENCHMARK_CAPTURE(RunCompiledFormula, Lower, u"=Lower(\"The Quick Brown Fox\")");
BENCHMARK_CAPTURE(RunCompiledFormula, Upper, u"=Upper(\"The quick brown fox\")");
BENCHMARK_CAPTURE(RunCompiledFormula, Proper, u"=Proper(\"the quick brown fox\")");
BENCHMARK_CAPTURE(RunCompiledFormula, Replace, u"=Replace(\"The quick brown fox\",5,5,\"slow\")");
BENCHMARK_CAPTURE(RunCompiledFormula, Substitute, u"=Substitute(\"aaaaaaaaaaaaaaaaaaaa\",\"aa\",\"b\",15)");
BENCHMARK_CAPTURE(RunCompiledFormula, Find, u"=Find(\"fox\",\"The quick brown fox\",2)");
BENCHMARK_CAPTURE(RunCompiledFormula, Rept, u"=Rept(\"ab\",1000000)");
BENCHMARK_CAPTURE(RunCompiledFormula, Code, u"=Code(\"A\")");
BENCHMARK_CAPTURE(RunCompiledFormula, Char, u"=Char(65)");
BENCHMARK_CAPTURE(RunCompiledFormula, Value, u"=Value(\"-1234.5\")");
BENCHMARK_CAPTURE(RunCompiledFormula, Trim, u"=Trim(\"   The   quick  brown   fox   \")");
BENCHMARK_CAPTURE(RunCompiledFormula, Clean, u"=Clean(\"The quick brown fox\")");
BENCHMARK_CAPTURE(RunCompiledFormula, Fixed, u"=Fixed(-1234567.891,2)");
BENCHMARK_CAPTURE(RunCompiledFormula, Concatenate, u"=Concatenate(\"The\",\" \",\"quick\",1,TRUE)");

BENCHMARK_CAPTURE(RunCompiledFormula, Date, u"=Date(2006,14,31)");
BENCHMARK_CAPTURE(RunCompiledFormula, Time, u"=Time(25,90,30)");
BENCHMARK_CAPTURE(RunCompiledFormula, Day, u"=Day(38747.75)");
BENCHMARK_CAPTURE(RunCompiledFormula, Month, u"=Month(38747.75)");
BENCHMARK_CAPTURE(RunCompiledFormula, Year, u"=Year(38747.75)");
BENCHMARK_CAPTURE(RunCompiledFormula, Weekday, u"=Weekday(38747.75,2)");
BENCHMARK_CAPTURE(RunCompiledFormula, Hour, u"=Hour(38747.75)");
BENCHMARK_CAPTURE(RunCompiledFormula, Minute, u"=Minute(38747.75)");
BENCHMARK_CAPTURE(RunCompiledFormula, Second, u"=Second(38747.75)");
BENCHMARK_CAPTURE(RunCompiledFormula, Now, u"=Now()");
BENCHMARK_CAPTURE(RunCompiledFormula, Today, u"=Today()");
BENCHMARK_CAPTURE(RunCompiledFormula, Datevalue, u"=Datevalue(\"1/30/2006 18:00\")");
BENCHMARK_CAPTURE(RunCompiledFormula, Timevalue, u"=Timevalue(\"1/30/2006 18:00\")");

// A 64 KB formula of 4 000 joins of 999-unit texts: the joins stop at the text limit, so the
// run does not re-copy an ever longer text 4 000 times.
void JoinManyLongTexts(benchmark::State& state) {
  std::u16string formula = u"=Rept(\"x\",999)";
  for (int join = 1; join <= 4000; ++join) formula += u"&Rept(\"x\",999)";
  RunCompiledFormula(state, formula);
}
BENCHMARK(JoinManyLongTexts)->Unit(benchmark::kMillisecond);

// 30 000 joins of one unit each: each join appends to the previous join's result in place, so
// the chain is linear in its length (1 280 ms when every join copied the text so far, 1.9 ms
// since).
void JoinManyOneUnitTexts(benchmark::State& state) {
  std::u16string formula = u"=\"a\"";
  for (int join = 1; join <= 30000; ++join) formula += u"&\"a\"";
  RunCompiledFormula(state, formula);
}
BENCHMARK(JoinManyOneUnitTexts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavel
