// Time per call of every distribution and inverse: the kernels the evaluators call, at typical
// arguments and at the large shapes and far tails where the expansions work hardest.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <iterator>

#include "statistics/kernels.h"

namespace kavel {
namespace {

// Call is a template parameter, so each lambda keeps its own type and is called directly rather
// than through a pointer. DoNotOptimize makes the result count as used; without it the compiler
// could drop a call whose value nobody reads.
template <class Call>
void Measure(benchmark::State& state, Call call) {
  for (auto _ : state) benchmark::DoNotOptimize(call());
}

// Defines a function called name and registers it, so name is also what the report shows. The
// lambda captures nothing, so the arguments have to be constants. The closing semicolon comes from
// the line that uses the macro.
#define KAVEL_BENCH(name, ...) \
  void name(benchmark::State& state) { Measure(state, [] { return __VA_ARGS__; }); } \
  BENCHMARK(name)

// ---- Distributions ----
KAVEL_BENCH(Normsdist, NormalDistribution(-1.3, 0, 1, true));
// The last argument false asks for the density instead of the cumulative value: 12 lies one
// deviation of 2 above the mean 10, which gives about 0.121.
KAVEL_BENCH(Normdist_Density, NormalDistribution(12, 10, 2, false));
KAVEL_BENCH(Lognormdist, LogNormalCumulative(3, 1, 0.5));
KAVEL_BENCH(Betadist, BetaCumulative(0.4, 2.5, 4, 0, 1));
// With both shapes at 1e6 the distribution has mean 0.5 and a deviation near 0.00035, so 0.4995 is
// about 1.4 deviations below the mean. A point much further out would give practically 0 or 1.
KAVEL_BENCH(Betadist_LargeShapes, BetaCumulative(0.4995, 1e6, 1e6, 0, 1));
KAVEL_BENCH(Tdist, StudentTwoTail(2.1, 10));
KAVEL_BENCH(Tdist_HugeDegrees, StudentTwoTail(2.1, 1e12));
KAVEL_BENCH(Fdist, FUpperTail(2.5, 5, 10));
KAVEL_BENCH(Chidist, ChiSquareUpperTail(7.5, 5));
// The deviation is the root of 2e8, about 14 142, so this argument lies 10 000, or 0.7 deviations,
// above the mean of 1e8.
KAVEL_BENCH(Chidist_LargeDegrees, ChiSquareUpperTail(1.0001e8, 1e8));
KAVEL_BENCH(Gammadist_Cumulative, GammaDistribution(2, 3, 2, true));
KAVEL_BENCH(Gammadist_Density, GammaDistribution(2, 3, 2, false));
// Gamma itself is about 1.6e308 here, just below the largest double; its logarithm is only about
// 709.7.
KAVEL_BENCH(Gammaln, LogGamma(171.6));
KAVEL_BENCH(Binomdist_Term, BinomialProbability(30, 100, 0.3, false));
KAVEL_BENCH(Binomdist_Cumulative, BinomialProbability(30, 100, 0.3, true));
// The mean is 500 000 and the deviation 500, so the sum runs up to two deviations below the mean.
KAVEL_BENCH(Binomdist_MillionTrials, BinomialProbability(499000, 1e6, 0.5, true));
KAVEL_BENCH(Poisson_Term, PoissonProbability(7, 5.5, false));
KAVEL_BENCH(Poisson_Cumulative, PoissonProbability(7, 5.5, true));
KAVEL_BENCH(Poisson_LargeMean, PoissonProbability(1.0001e7, 1e7, true));
KAVEL_BENCH(Hypgeomdist, HypergeometricProbability(10, 40, 100, 400));
KAVEL_BENCH(Negbinomdist, NegativeBinomialProbability(10, 5, 0.25));
KAVEL_BENCH(Expondist, ExponentialDistribution(0.7, 2, true));
KAVEL_BENCH(Weibull, WeibullDistribution(1.2, 1.5, 3, true));

// ---- Inverses ----
KAVEL_BENCH(Normsinv, InverseStandardNormal(0.975));
KAVEL_BENCH(Normsinv_FarTail, InverseStandardNormal(1e-300));
KAVEL_BENCH(Betainv, BetaInverse(0.3, 2.5, 4, 0, 1));
KAVEL_BENCH(Betainv_LargeShapes, BetaInverse(0.3, 1e5, 2e5, 0, 1));
KAVEL_BENCH(Tinv, StudentTwoTailInverse(0.05, 10));
// With 4 degrees the tail falls as the fourth power of t, so a probability of 1e-100 puts the
// answer near 1e25.
KAVEL_BENCH(Tinv_FarTail, StudentTwoTailInverse(1e-100, 4));
KAVEL_BENCH(Finv, FInverse(0.05, 5, 10));
KAVEL_BENCH(Chiinv, ChiSquareInverse(0.05, 5));
KAVEL_BENCH(Chiinv_LargeDegrees, ChiSquareInverse(0.05, 1e8));
KAVEL_BENCH(Gammainv, GammaInverse(0.3, 3, 2));
// A shape this small pushes the quantile close to zero, to about 2e-11.
KAVEL_BENCH(Gammainv_SmallShape, GammaInverse(0.3, 0.05, 1));
KAVEL_BENCH(Critbinom, CriticalBinomial(100, 0.3, 0.5));
KAVEL_BENCH(Critbinom_MillionTrials, CriticalBinomial(1e6, 0.3, 0.5));

// ---- The mean of one call over eight functions ----

// Normsinv, Tinv, Chiinv, Finv, Betainv, Gammainv, Chidist and Gammadist, each at four points
// from the body to a tail; one iteration is one call, taken from the list in turn, so the time
// per iteration is the mean of a call over the spread.
using Call = double (*)();
// Lambdas without captures convert to plain function pointers, which lets calls to different
// kernels share one array. Each function has four entries so that all eight weigh the same in the
// mean; adding points for just one would shift it.
constexpr Call kSpread[] = {
    [] { return InverseStandardNormal(0.975); },
    [] { return InverseStandardNormal(0.3); },
    [] { return InverseStandardNormal(1e-6); },
    [] { return InverseStandardNormal(0.5001); },
    [] { return StudentTwoTailInverse(0.05, 10); },
    [] { return StudentTwoTailInverse(0.5, 3); },
    [] { return StudentTwoTailInverse(0.001, 30); },
    [] { return StudentTwoTailInverse(0.2, 1); },
    [] { return ChiSquareInverse(0.05, 5); },
    [] { return ChiSquareInverse(0.5, 1); },
    [] { return ChiSquareInverse(0.99, 20); },
    [] { return ChiSquareInverse(1e-6, 3); },
    [] { return FInverse(0.05, 5, 10); },
    [] { return FInverse(0.5, 1, 1); },
    [] { return FInverse(0.01, 20, 3); },
    [] { return FInverse(0.9, 3, 40); },
    [] { return BetaInverse(0.3, 2.5, 4, 0, 1); },
    [] { return BetaInverse(0.5, 0.5, 0.5, 0, 1); },
    [] { return BetaInverse(0.01, 10, 15, 0, 1); },
    [] { return BetaInverse(0.95, 1, 3, 0, 1); },
    [] { return GammaInverse(0.3, 3, 2); },
    [] { return GammaInverse(0.95, 1, 1); },
    [] { return GammaInverse(0.01, 0.5, 2); },
    [] { return GammaInverse(0.7, 20, 1); },
    [] { return ChiSquareUpperTail(7.5, 5); },
    [] { return ChiSquareUpperTail(1, 1); },
    [] { return ChiSquareUpperTail(30, 20); },
    [] { return ChiSquareUpperTail(0.5, 3); },
    [] { return GammaDistribution(2, 3, 2, true); },
    [] { return GammaDistribution(0.5, 0.5, 1, true); },
    [] { return GammaDistribution(25, 20, 1, true); },
    [] { return GammaDistribution(1, 2, 1, true); },
};

void EightFunctionMean(benchmark::State& state) {
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kSpread[next]());
    // Wraps by comparison, without a division inside the timed loop: after entry 31 of 32 comes
    // entry 0. The limit is taken from the array, so it follows a change in the list.
    next = next + 1 == std::size(kSpread) ? 0 : next + 1;
  }
}
BENCHMARK(EightFunctionMean);

}  // namespace
}  // namespace kavel
