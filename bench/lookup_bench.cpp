// Lookups and range functions over a table of 10 000 rows, run through the interpreter: an exact
// VLookup or Match after its first call (the column's index is built then and kept), a sorted
// one (bisection), a text key, the first call after a change (which builds the index again),
// Sumproduct of two columns, and a column's sum beside the same sum as a plain loop.
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/pools.h"
#include "engine/tables.h"
#include "engine/variables.h"

namespace kavel {
namespace {

constexpr int kRows = 10000;

// A table "data" of kRows rows: key (even numbers), name ("item<row>"), price (a fraction).
void MakeTable() {
  ResetEngine();
  const std::int32_t id = Tables().Add();
  Table& table = *Tables().Find(id);
  table.RenameColumn(0, u"key");
  table.InsertColumn(1, u"name");
  table.InsertColumn(2, u"price");
  table.InsertRows(0, kRows);
  for (int row = 0; row < kRows; ++row) {
    table.SetCell(row, 0, NumberCell(2.0 * row));
    ValueCell name;
    MakeText(name, NumberedName('i', row));
    table.SetCell(row, 1, name);
    table.SetCell(row, 2, NumberCell(row * 0.25 + 1));
  }
  CurrentVariables().entries.push_back({u"data", WholeTableCell(id)});
}

// The formula compiled once; its first run (which builds what the lookup keeps) is left out.
void RunOnTable(benchmark::State& state, std::u16string_view text) {
  MakeTable();
  CompiledFormulas formula({&text, 1});
  if (!formula.Compiled()) return state.SkipWithError("the formula does not compile");
  FormulaRecord& record = *formula.Cells().front().Record();
  RunFormula(record);
  for (auto _ : state) {
    RunFormula(record);
    benchmark::DoNotOptimize(record.result);
  }
}

BENCHMARK_CAPTURE(RunOnTable, VLookupExact, u"=VLookup(13578,data,3,FALSE)");
BENCHMARK_CAPTURE(RunOnTable, VLookupExactText, u"=VLookup(\"i6789\",Index(data,0,2),1,FALSE)");
BENCHMARK_CAPTURE(RunOnTable, MatchExact, u"=Match(13578,Index(data,0,1),0)");
BENCHMARK_CAPTURE(RunOnTable, VLookupSorted, u"=VLookup(13579,data,3)");
BENCHMARK_CAPTURE(RunOnTable, MatchSorted, u"=Match(13579,Index(data,0,1),1)");
BENCHMARK_CAPTURE(RunOnTable, SumproductOfTwoColumns, u"=Sumproduct(Index(data,0,1),Index(data,0,3))");
BENCHMARK_CAPTURE(RunOnTable, SumOfAColumn, u"=Sum(Index(data,0,3))");
BENCHMARK_CAPTURE(RunOnTable, CountifOfAColumn, u"=Countif(Index(data,0,1),\">=10000\")");

// The first exact lookup after the table changed: the index of the column is built again.
void BM_VLookupExactAfterAChange(benchmark::State& state) {
  MakeTable();
  const std::u16string_view text = u"=VLookup(13578,data,3,FALSE)";
  CompiledFormulas formula({&text, 1});
  FormulaRecord& record = *formula.Cells().front().Record();
  Table& table = *Tables().Find(0);
  for (auto _ : state) {
    table.SetCell(0, 2, NumberCell(1));
    RunFormula(record);
    benchmark::DoNotOptimize(record.result);
  }
}
BENCHMARK(BM_VLookupExactAfterAChange);
// What SumOfAColumn does as a plain loop over the cells, for the ratio.
void BM_SumOfAColumnAsAPlainLoop(benchmark::State& state) {
  MakeTable();
  const Table& table = *Tables().Find(0);
  for (auto _ : state) {
    double sum = 0;
    for (int row = 0; row < table.Rows(); ++row) {
      const ValueCell& cell = table.Cell(row, 2);
      if (cell.IsNumeric()) sum += cell.Double();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SumOfAColumnAsAPlainLoop);

}  // namespace
}  // namespace kavel
