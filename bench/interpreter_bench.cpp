// The interpreter on a hand-built block of about 20 instructions: arithmetic, a comparison,
// a compiled If, a variable load and a text join.
#include <benchmark/benchmark.h>

#include "engine/engine_reset.h"
#include "engine/interpreter.h"
#include "engine/locale.h"
#include "engine/opcodes.h"
#include "tests/support/block_builder.h"

namespace kavel {
namespace {

using testing::BlockBuilder;

void BM_RunHandBuiltBlock(benchmark::State& state) {
  LoadLocaleInfoFor("en_US");
  ResetEngine();
  CurrentVariables().entries.push_back({u"x", NumberCell(3)});
  // =If((x*2+1)/4 > 1, (x-1)^2 * 0.5 + -x, 0) + (x<>2)
  BlockBuilder condition;
  condition.Variable(0).Number(2).Op(OpMul).Number(1).Op(OpAdd).Op(OpParen).Number(4).Op(OpDiv)
      .Number(1).Op(OpGt);
  BlockBuilder then;
  then.Variable(0).Number(1).Op(OpSub).Op(OpParen).Number(2).Op(OpPow).Number(0.5).Op(OpMul)
      .Variable(0).Op(OpNeg).Op(OpAdd);
  BlockBuilder block;
  block.If(condition, then, BlockBuilder().Number(0)).Variable(0).Number(2).Op(OpNe).Op(OpParen)
      .Op(OpAdd);
  ValueCell formula = block.Formula();
  for (auto _ : state) {
    RunFormula(*formula.Record());
    benchmark::DoNotOptimize(formula.Record()->result);
  }
  state.counters["instructions"] = 27;
  ReleaseValue(formula);
  ResetEngine();
}
BENCHMARK(BM_RunHandBuiltBlock);

}  // namespace
}  // namespace kavel
