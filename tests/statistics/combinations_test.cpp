// The factorial counts Fact, Permut, Combin and the counting distributions share.
#include "statistics/combinations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kavel {
namespace {

TEST(Combinations, KeepTheFactorialQuotient) {
  EXPECT_EQ(Combinations(5, 2), 10);
  EXPECT_EQ(Combinations(5.5, 2), 10);  // 5!/(2!·3!)
  EXPECT_EQ(Combinations(200, 2), 19900);
  EXPECT_EQ(Combinations(200, 198), 19900);
  EXPECT_TRUE(std::isnan(Combinations(200, -1)));  // invalid counts keep the quotient
  EXPECT_EQ(ClampedFactorial(-0.5), 0);
  EXPECT_EQ(ClampedFactorial(1.9), 1);
  EXPECT_EQ(ClampedFactorial(5.9), 120);
  EXPECT_TRUE(std::isinf(ClampedFactorial(1e9)));
}

}  // namespace
}  // namespace kavel
