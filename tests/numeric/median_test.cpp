/*
 * Checks MEDIAN, which sets its result to the middle of the first n values, or the mean of the two
 * middle ones when n is even, and leaves the values unchanged. An n of zero, or above the array
 * length, ends in a FatalError naming MEDIAN and leaves the result untouched.
 */
#include "numeric/median.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "runtime/termination.hpp"
#include "support/refusals.hpp"

namespace libfile {
namespace {

using test_support::expect_fatal_naming;

TEST(MedianTest, MiddleValueOrMeanOfTheTwoMiddleValues) {
  constexpr float big = std::numeric_limits<float>::max();
  const struct {
    std::vector<float> values;
    float median;
  } cases[] = {
      {{5, 1, 3}, 3.0f},
      {{4, 1, 3, 2}, 2.5f},
      {{-7.25f}, -7.25f},
      {{2, 2, 9, 2}, 2.0f},
      // The sum of the two middle values is formed in double: no overflow.
      {{big, big}, big},
  };
  for (const auto& c : cases) {
    const std::vector<float> before = c.values;
    float median = 0.0f;
    MEDIAN(static_cast<int>(c.values.size()), c.values, median);
    EXPECT_EQ(median, c.median);
    EXPECT_EQ(c.values, before);
  }
}

TEST(MedianTest, OnlyTheFirstNValuesCount) {
  const std::vector<float> values = {9, 1, 5, -100, -100};
  float median = 0.0f;
  // Sorted, {9, 1, 5} gives 5; with n = 5 the two -100 values would have moved the median to 1.
  MEDIAN(3, values, median);
  EXPECT_EQ(median, 5.0f);
}

TEST(MedianTest, EmptyOrTooShortInputIsRefused) {
  const std::vector<float> values = {1, 2};
  float median = 42.0f;
  expect_fatal_naming("MEDIAN", [&] { MEDIAN(0, values, median); });
  EXPECT_THROW(MEDIAN(3, values, median), FatalError);
  EXPECT_EQ(median, 42.0f);
}

}  // namespace
}  // namespace libfile
