/*
 * Checks LTREND, which replaces the first n values of a series in place by their residuals from
 * the least-squares line over the indices 1..n. A straight line must vanish, three small series
 * must give hand-worked residuals, and noisy series must match a direct fit computed in long
 * double. The tolerances are scaled by the data's largest magnitude. Edge cases pin one sample,
 * lengths of zero or below, and an array shorter than n.
 */
#include "numeric/ltrend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/termination.hpp"
#include "support/refusals.hpp"

namespace libfile {
namespace {

using test_support::expect_fatal_naming;

constexpr float kEps = std::numeric_limits<float>::epsilon();

// The largest magnitude, used to scale tolerances to the data.
float max_abs(const std::vector<float>& x) {
  float m = 0.0f;
  for (float v : x) m = std::max(m, std::abs(v));
  return m;
}

TEST(LtrendTest, AStraightLineBecomesZero) {
  for (int n : {2, 3, 4, 17, 1000, 65536}) {
    SCOPED_TRACE(n);
    std::vector<float> x(static_cast<std::size_t>(n));
    // Values 3 + 2i for i = 1..n lie exactly on a line, so only rounding may remain.
    for (int i = 1; i <= n; ++i) x[static_cast<std::size_t>(i - 1)] = 3.0f + 2.0f * static_cast<float>(i);
    const float scale = max_abs(x);
    LTREND(x, n);
    EXPECT_LE(max_abs(x), 4 * kEps * scale);
  }
}

TEST(LtrendTest, TwoValuesBothBecomeZero) {
  std::vector<float> x = {5.0f, -1.25f};
  LTREND(x, 2);
  EXPECT_LE(max_abs(x), 8 * kEps);
}

TEST(LtrendTest, ResidualsOfSmallSeries) {
  struct Case {
    const char* name;
    std::vector<float> x;
    std::vector<float> residual;
  };
  // Step series: mean 0.25, slope 6/20 = 0.3 and intercept -0.5, so the fit at i = 1 is -0.2 and
  // the residual 0.2. Parabola: slope 4 and intercept -10/3 give a fit of 2/3 at i = 1 and a
  // residual of 1/3.
  const Case cases[] = {
      {"symmetric", {1, 0, 0, 1}, {0.5f, -0.5f, -0.5f, 0.5f}},
      {"step", {0, 0, 0, 1}, {0.2f, -0.1f, -0.4f, 0.3f}},
      {"parabola", {1, 4, 9}, {1.0f / 3, -2.0f / 3, 1.0f / 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> x = c.x;
    LTREND(x, static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.residual[i], 8 * kEps) << "i = " << i + 1;
  }
}

// The residuals of a least-squares fit computed directly in long double.
std::vector<double> direct_residuals(const std::vector<float>& x) {
  const long double n = static_cast<long double>(x.size());
  long double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    const long double i = static_cast<long double>(k + 1), y = x[k];
    sx += i, sy += y, sxx += i * i, sxy += i * y;
  }
  // Ordinary least-squares slope and intercept over the indices 1..n.
  const long double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  const long double intercept = (sy - slope * sx) / n;
  std::vector<double> r(x.size());
  for (std::size_t k = 0; k < x.size(); ++k) {
    // The subtraction runs in long double and is rounded to double only at the end.
    r[k] = static_cast<double>(x[k] - intercept - slope * static_cast<long double>(k + 1));
  }
  return r;
}

TEST(LtrendTest, AgreesWithADirectFitOnNoisySeries) {
  std::mt19937 gen(12345);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  for (int n : {5, 64, 4096}) {
    SCOPED_TRACE(n);
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      x[static_cast<std::size_t>(i)] = 100.0f - 0.37f * static_cast<float>(i) + noise(gen);
    const std::vector<double> expected = direct_residuals(x);
    const float scale = max_abs(x);
    LTREND(x, n);
    for (std::size_t i = 0; i < x.size(); ++i)
      ASSERT_NEAR(x[i], expected[i], 4 * kEps * scale) << "i = " << i + 1;
  }
}

// The line through one sample is that sample: the residual is zero.
TEST(LtrendTest, OneSampleLeavesAZeroResidual) {
  const float max = std::numeric_limits<float>::max();
  // Even plus or minus the largest single and the smallest denormal must give an exact zero.
  for (float value : {7.0f, -0.0f, -3.5e30f, max, -max, std::numeric_limits<float>::denorm_min()}) {
    std::vector<float> one = {value, 8.0f};
    LTREND(one, 1);
    EXPECT_EQ(one[0], 0.0f) << value;
    EXPECT_EQ(one[1], 8.0f) << value;  // beyond n: untouched
  }
  // Infinity and not-a-number must both give not-a-number.
  for (float value : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    std::vector<float> one = {value};
    LTREND(one, 1);
    EXPECT_TRUE(std::isnan(one[0])) << value;
  }
}

TEST(LtrendTest, DegenerateLengths) {
  // Lengths of zero or below leave the array as it was; an empty array with n = 0 is also
  // accepted.
  for (int n : {0, -1}) {
    std::vector<float> x = {1.0f, 2.0f};
    LTREND(x, n);
    EXPECT_EQ(x, (std::vector<float>{1.0f, 2.0f}));
  }
  std::vector<float> empty;
  LTREND(empty, 0);
}

TEST(LtrendTest, AnArrayShorterThanTheLengthIsRefused) {
  std::vector<float> x = {1.0f, 2.0f, 3.0f};
  // Four values are asked of an array of three; the refusal must name LTREND and the array must
  // stay unchanged.
  expect_fatal_naming("LTREND", [&] { LTREND(x, 4); });
  EXPECT_EQ(x, (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

}  // namespace
}  // namespace libfile
