#include "wavelet/coefficient_measures.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace libfile {
namespace {

TEST(CountedRunsTest, FirstCoefficientsOfEachLevelInProportionToTheRealSamples) {
  const std::vector<CountedRun> runs = counted_runs(1000, 1024, 0, 40);
  ASSERT_EQ(runs.size(), 10u);
  EXPECT_EQ(runs[0].first, 512u);
  EXPECT_EQ(runs[0].count, 500u);
  EXPECT_EQ(runs[3].first, 64u);
  EXPECT_EQ(runs[3].count, 62u);
  EXPECT_EQ(runs[9].first, 1u);
  EXPECT_EQ(runs[9].count, 0u);
  // The coarsest level of a full signal is position 2.
  const std::vector<CountedRun> full = counted_runs(16, 16, 4, 4);
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0].first, 1u);
  EXPECT_EQ(full[0].count, 1u);
  EXPECT_TRUE(counted_runs(16, 16, 3, 2).empty());
}

TEST(CoefficientEntropyTest, SharesOfTheEnergyRoundedWhereTheyAreStored) {
  const std::vector<float> c = {0.443f, -0.542f, 0.891f, 0.803f, -0.939f};
  const std::vector<CountedRun> all = {{0, 5}};
  // Squares and products carried in double: 1.48045635 when each is rounded to single.
  EXPECT_EQ(coefficient_entropy(c, all), 1.48045623f);

  const std::vector<CountedRun> one = {{2, 1}}, none = {{2, 0}};
  EXPECT_EQ(coefficient_entropy(c, one), 0.0f);
  EXPECT_EQ(coefficient_entropy(c, none), 0.0f);
  EXPECT_EQ(coefficient_entropy(std::vector<float>(5, 0.0f), all), 0.0f);
  const std::vector<float> nan(5, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(coefficient_entropy(nan, all), 0.0f);
  // A share of 1.0E-35 or less adds nothing: beside a share of 1 the entropy stays 0.
  const std::vector<CountedRun> two = {{0, 2}};
  EXPECT_EQ(coefficient_entropy(std::vector<float>{1.0f, 3.1e-18f}, two), 0.0f);
  EXPECT_GT(coefficient_entropy(std::vector<float>{1.0f, 3.2e-18f}, two), 0.0f);
}

TEST(SignificantCountTest, UniversalThresholdFromTheLargestMagnitudeDown) {
  const struct {
    std::vector<float> sorted;
    int count;
  } cases[] = {
      {{1, 1, 1, 1}, 0},
      {{0.01f, 0.01f, 0.01f, 5}, 1},
      {{0, 0, 0, 0}, 0},
      {{0, 0, 0, 1}, 1},
      {{0.5f}, 1},
      // The energy left after the two largest is the tiny 1.3E-5 rounded at each
      // store: carried in double the square of the second magnitude does not
      // exceed ln 2 times it, rounded to single each time it would.
      {{0.002f, 0.003f, 0.306f, 0.999f}, 2},
      {{0.002f, 0.003f, 0.56f, 0.847f}, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(significant_count(c.sorted), c.count);
  const std::vector<float> nan(3, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(significant_count(nan), 3);
}

}  // namespace
}  // namespace libfile
