#include "numeric/outlier_clipping.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/termination.hpp"

namespace {

using libfile::clip_outliers;
using libfile::ClipCount;

void clip_row(std::vector<float>& row, int passes) {
  float* rows[] = {row.data()};
  clip_outliers(rows, static_cast<int>(row.size()), passes, ClipCount::exact);
}

TEST(ClipOutliers, SpikeIsCutToThreeStandardDeviations) {
  // 99 zeros and 100: the mean is 1, the deviations -1 (99 times) and 99, the
  // sum of squares 9900, t = 3 sqrt(99) = 29.85; 99 is cut to t.
  std::vector<float> row(100, 0.0f);
  row[50] = 100.0f;
  clip_row(row, 1);
  const double t = 3.0 * std::sqrt(99.0);
  EXPECT_EQ(row[50], static_cast<float>(t));
  EXPECT_EQ(row[0], -1.0f);
  EXPECT_EQ(row[99], -1.0f);
}

TEST(ClipOutliers, LaterPassesRecomputeMeanAndThreshold) {
  std::vector<float> row(100, 0.0f);
  row[50] = 100.0f;
  clip_row(row, 2);
  // After the first pass: 99 values -1 and t1; the second pass centres them
  // on their mean and cuts the spike at the new, smaller threshold.
  const double t1 = 3.0 * std::sqrt(99.0);
  const double mean = (t1 - 99.0) / 100.0;
  const double low = -1.0 - mean, high = t1 - mean;
  const double t2 = 3.0 * std::sqrt((99.0 * low * low + high * high) / 100.0);
  EXPECT_NEAR(row[0], low, 1e-6);
  EXPECT_NEAR(row[50], t2, 1e-5);
  EXPECT_LT(t2, high);
}

TEST(ClipOutliers, ConstantRowBecomesZeros) {
  std::vector<float> row(64, 7.5f);
  clip_row(row, 4);
  for (float v : row) EXPECT_EQ(std::bit_cast<std::uint32_t>(v), 0u);
}

TEST(ClipOutliers, NotANumberEndsAtTheSquareRoot) {
  std::vector<float> row(10, 1.0f);
  row[3] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_THROW(clip_row(row, 1), libfile::MathDomainError);
}

// Rows go in groups of up to four; each row must come out as if cleaned alone.
TEST(ClipOutliers, RowsAreCleanedIndependently) {
  std::mt19937 gen(5);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  for (int count = 1; count <= 9; ++count) {
    SCOPED_TRACE(count);
    std::vector<std::vector<float>> together(static_cast<std::size_t>(count), std::vector<float>(257));
    for (auto& row : together) {
      for (float& v : row) v = noise(gen) + (gen() % 50 == 0 ? 40.0f : 0.0f);
    }
    std::vector<std::vector<float>> alone = together;
    std::vector<float*> rows;
    for (auto& row : together) rows.push_back(row.data());
    clip_outliers(rows, 257, 10, ClipCount::single);
    for (auto& row : alone) {
      float* one[] = {row.data()};
      clip_outliers(one, 257, 10, ClipCount::single);
    }
    EXPECT_EQ(together, alone);
  }
}

// Only values 0..n-1 of a row are read and cleaned.
TEST(ClipOutliers, ValuesPastTheLengthStay) {
  std::vector<float> row = {1, 2, 3, 4, 100};
  float* rows[] = {row.data()};
  clip_outliers(rows, 4, 4, ClipCount::exact);
  EXPECT_EQ(row[4], 100.0f);
  EXPECT_EQ(row[0], -1.5f);
  EXPECT_EQ(row[3], 1.5f);
}

}  // namespace
