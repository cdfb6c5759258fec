// engine_bench's start: the function evaluators installed, as every program does, then the runs.
#include <benchmark/benchmark.h>

#include "functions/catalogue.h"

int main(int argc, char** argv) {
  kavel::InstallFunctionEvaluators();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
