// The median and variance the aggregates and descriptive statistics share.
#include "statistics/samples.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace kavel {
namespace {

TEST(Samples, MedianOfLeavesTheValuesAlone) {
  const std::array<double, 4> values = {4, 1, 3, 2};
  EXPECT_EQ(MedianOf(values), 2.5);
  EXPECT_EQ(values, (std::array<double, 4>{4, 1, 3, 2}));
  EXPECT_EQ(MedianOf(std::span(values).first(3)), 3);
  EXPECT_TRUE(std::isnan(MedianOf({})));
  // A NaN among the values sorts last instead of breaking the sort.
  const std::vector<double> withNaN = {NAN, 5, 1, NAN, 3};
  EXPECT_EQ(MedianOf(withNaN), 5);
}

TEST(Samples, StableVarianceMatchesTheTextbookValues) {
  const std::array<double, 8> values = {2, 4, 4, 4, 5, 5, 7, 9};
  EXPECT_EQ(StableVariance(values, VarianceOf::Population), 4);
  EXPECT_DOUBLE_EQ(StableVariance(values, VarianceOf::Sample), 32.0 / 7);
  const std::array<double, 3> offset = {1e12 + 4, 1e12 + 7, 1e12 + 13};
  EXPECT_EQ(StableVariance(offset, VarianceOf::Sample), 21);
  EXPECT_TRUE(std::isnan(StableVariance(std::span(values).first(1), VarianceOf::Sample)));
  EXPECT_TRUE(std::isnan(StableVariance({}, VarianceOf::Population)));
}

}  // namespace
}  // namespace kavel
