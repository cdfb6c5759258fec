// FindRoot: roots to the last bits in few evaluations, and the ways a search ends without one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "statistics/root_finding.h"

namespace kavel {
namespace {

// The gap between 1 and the next double, 2^-52. Times a root's magnitude, 4 * kEpsilon allows an
// error of 4 to 8 units in the last place of that root.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

TEST(RootFindingTest, SmoothFunctionsGiveTheRootToTheLastBits) {
  struct Case {
    const char* name;
    // One type holds lambdas that return a plain double and those that return an optional, where
    // nullopt means no value at that point.
    RootFunction f;
    double start;
    double root;
  };
  // Only a start is given, never a bracket, so the search has to find the sign change itself,
  // upwards (1 to 1e6) or downwards (3 to about -20.7).
  const Case cases[] = {
      {"cube", [](double x) { return x * x * x - 2; }, 0, std::cbrt(2.0)},
      {"far from the start", [](double x) { return std::sqrt(x) - 1000; }, 1, 1e6},
      {"below the start", [](double x) { return std::exp(x) - 1e-9; }, 3, std::log(1e-9)},
      {"at the start", [](double x) { return x - 5; }, 5, 5},
  };
  for (const Case& c : cases) {
    const RootResult result = FindRoot(c.f, {.start = c.start});
    EXPECT_EQ(result.outcome, RootOutcome::Found) << c.name;
    EXPECT_NEAR(result.x, c.root, 4 * kEpsilon * std::fabs(c.root)) << c.name;
    EXPECT_LE(result.evaluations, 80) << c.name;
  }
}

TEST(RootFindingTest, AJumpIsFoundAsTheSignChangeWithWhatIsLeft) {
  // The function is -1 at the start and flips sign at 1 without passing through zero. The outcome
  // is still Found, so fx is what tells a jump from a root: within 4 * kEpsilon of 1 its size is
  // about 1e15 or more.
  const RootResult result = FindRoot([](double x) { return 1 / (x - 1); }, {.start = 0});
  EXPECT_EQ(result.outcome, RootOutcome::Found);
  EXPECT_NEAR(result.x, 1, 4 * kEpsilon);
  EXPECT_GT(std::fabs(result.fx), 1e10);
}

TEST(RootFindingTest, SearchesEndWithoutARootForAReason) {
  // The root at 1 lies above the highest allowed 0.5; low and high then report the whole range as
  // searched.
  const RootResult limited =
      FindRoot([](double x) { return x - 1; }, {.start = 0, .lowest = -2, .highest = 0.5});
  EXPECT_EQ(limited.outcome, RootOutcome::NoSignChange);
  EXPECT_EQ(limited.low, -2);
  EXPECT_EQ(limited.high, 0.5);

  // The value is at least 1 everywhere and no bounds are given, so the search must give up by
  // itself, after at most 129 evaluations.
  const RootResult never = FindRoot([](double x) { return x * x + 1; }, {.start = 3});
  EXPECT_EQ(never.outcome, RootOutcome::NoSignChange);
  EXPECT_LE(never.evaluations, 2 * 64 + 1);

  const RootResult atStart = FindRoot(
      [](double x) -> std::optional<double> { return x < 1 ? std::nullopt : std::optional(x); },
      {.start = 0});
  EXPECT_EQ(atStart.outcome, RootOutcome::Undefined);
  EXPECT_EQ(atStart.x, 0);

  // Undefined around the root: the bracket is found, its inside has no value.
  const RootResult inside = FindRoot(
      [](double x) -> std::optional<double> {
        if (x > 0.9 && x < 1.1) return std::nullopt;
        return x - 1;
      },
      {.start = 0});
  // The signs differ on either side of the gap, so narrowing the bracket steps into it; x is then
  // a point in the gap.
  EXPECT_EQ(inside.outcome, RootOutcome::Undefined);
  EXPECT_GT(inside.x, 0.9);
  EXPECT_LT(inside.x, 1.1);
}

// A start outside the range, or on one of its bounds, is clamped onto it; the search then
// stays inside, on both sides, whichever bound it started on.
TEST(RootFindingTest, TheSearchNeverLeavesTheRange) {
  struct Case {
    const char* name;
    RootFunction f;
    double start;
    RootOutcome outcome;
    double root;
  };
  // On [5, 10] the square runs from 23 to 98 without a sign change, while the line runs from -2 to
  // 3 and crosses zero at 7.
  const auto square = [](double x) { return x * x - 2; };
  const auto line = [](double x) { return x - 7; };
  const Case cases[] = {
      {"root below, start below", square, 1, RootOutcome::NoSignChange, 0},
      {"root below, start on the low bound", square, 5, RootOutcome::NoSignChange, 0},
      {"root below, start on the high bound", square, 10, RootOutcome::NoSignChange, 0},
      {"root below, start above", square, 12, RootOutcome::NoSignChange, 0},
      {"root inside, start below", line, 1, RootOutcome::Found, 7},
      {"root inside, start on the low bound", line, 5, RootOutcome::Found, 7},
      {"root inside, start on the high bound", line, 10, RootOutcome::Found, 7},
      {"root inside, start above", line, 30, RootOutcome::Found, 7},
  };
  for (const Case& c : cases) {
    double outside = 0;
    bool left = false;
    // Records a stray point instead of failing at once, so that the message can name the case and
    // the last such point.
    const RootFunction watched = [&](double x) -> std::optional<double> {
      if (x < 5 || x > 10) {
        left = true;
        outside = x;
      }
      return c.f(x);
    };
    const RootResult result = FindRoot(watched, {.start = c.start, .lowest = 5, .highest = 10});
    EXPECT_FALSE(left) << c.name << ": tried " << outside;
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    if (c.outcome == RootOutcome::Found) {
      EXPECT_NEAR(result.x, c.root, 4 * kEpsilon * c.root) << c.name;
    }
    if (c.outcome == RootOutcome::NoSignChange) {
      EXPECT_EQ(result.low, 5) << c.name;
      EXPECT_EQ(result.high, 10) << c.name;
    }
  }
}

}  // namespace
}  // namespace kavel
