/*
 * Tests the pyramid routines HAAR, WT1 (repeated PWT steps), pyramid_transform and WTN, which runs
 * the one-dimensional transform along each dimension of a flattened array. The filter used by PWT
 * is global state set by PWTSET, so each test with a table filter loads it first; code 2 runs
 * without a load. Checks cover exact values, kept energy, round trips and refusals of bad lengths
 * or shapes.
 */
#include "wavelet/pyramid.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "runtime/termination.hpp"
#include "support/random_values.hpp"
#include "wavelet/filter_probe.hpp"
#include "wavelet/wavelet_filter.hpp"
#include "wavelet/wavelet_filter_tables.hpp"

namespace libfile {
namespace {

using filter_probe::energy;
using filter_probe::max_abs_difference;
using test_support::random_floats;

// Later PWT, WT1, WTN and pyramid_transform calls with a non-Haar code use the filter set here.
void load(int code) { PWTSET(code); }

TEST(HaarTest, PairOfValuesBothWays) {
  std::vector<float> a = {1, 2};
  HAAR(a, 2, 1);
  // Forward {1,2}: smooth (1+2)/√2 = 2.1213, detail (2-1)/√2 = 0.7071. Inverse {5,2}: (5-2)/√2 =
  // 2.1213 first, (5+2)/√2 = 4.9497 second.
  EXPECT_EQ(a, (std::vector<float>{2.12132049f, 0.707106769f}));
  std::vector<float> s = {5, 2};
  HAAR(s, 2, -1);
  EXPECT_EQ(s, (std::vector<float>{2.12132049f, 4.94974756f}));
}

TEST(HaarTest, ConstantSeriesGoesIntoTheSmoothValue) {
  std::vector<float> a(8, 1.0f);
  HAAR(a, 8, 1);
  // Each of the three levels sums pairs and divides by √2, so eight ones give 8/√8 = 2√2 ≈ 2.828.
  EXPECT_EQ(a[0], 2.82842708f);
  for (std::size_t i = 1; i < 8; ++i) EXPECT_EQ(a[i], 0.0f) << i;
}

TEST(HaarTest, DetailOfLevelJFillsItsOwnPositions) {
  // A step between samples 4 and 5 of 8 shows at level 3 only (position 2).
  std::vector<float> a = {0, 0, 0, 0, 1, 1, 1, 1};
  HAAR(a, 8, 1);
  for (const std::size_t i : {2u, 3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(a[i], 0.0f) << i;
  // Levels 1 and 2 see equal pairs; at level 3 the smooth halves are 0 and 2, giving detail
  // (2-0)/√2 = √2 at index 1.
  EXPECT_NEAR(a[1], std::sqrt(2.0f), 1e-6f);
}

TEST(HaarTest, OtherDirectionsLeaveTheArray) {
  for (const int direction : {0, 2, -2}) {
    std::vector<float> a = {3, 1, 4, 1};
    HAAR(a, 4, direction);
    EXPECT_EQ(a, (std::vector<float>{3, 1, 4, 1}));
  }
}

TEST(HaarTest, LengthsThatAreNoPowerOfTwoAreRefused) {
  std::vector<float> a(16, 1.0f);
  for (const int n : {-4, 0, 1, 3, 6, 12}) EXPECT_THROW(HAAR(a, n, 1), FatalError) << n;
  EXPECT_THROW(HAAR(a, 32, 1), FatalError);
  // After every refusal the array is unchanged, so the length checks come before any write.
  EXPECT_EQ(a, std::vector<float>(16, 1.0f));
}

// Every filter is orthonormal: the pyramid keeps the energy and its inverse
// returns the input.
TEST(PyramidTest, ForwardThenInverseReturnsTheInputForEveryFilter) {
  // Every tabled filter code plus 2 for Haar; the seed code*n gives each pair its own data.
  std::vector<int> codes(kWaveletFilterCodes.begin(), kWaveletFilterCodes.end());
  codes.push_back(2);
  for (const int code : codes) {
    for (const int n : {4, 8, 64, 1024}) {
      SCOPED_TRACE(::testing::Message() << "code " << code << " n " << n);
      if (code != 2) load(code);
      const std::vector<float> x =
          random_floats(static_cast<std::size_t>(n), static_cast<unsigned>(code * n));
      std::vector<float> a = x;
      pyramid_transform(a, n, code, 1);
      // Energy kept to a relative 1e-5 only holds for an orthonormal filter.
      EXPECT_NEAR(energy(a), energy(x), 1e-5 * energy(x));
      pyramid_transform(a, n, code, -1);
      EXPECT_LE(max_abs_difference(a, x), 2e-5f);
    }
  }
}

TEST(Wt1Test, StepsHalveForwardAndDoubleBack) {
  load(8);
  const std::vector<float> x = random_floats(8, 1);
  std::vector<float> a = x, steps = x;
  // WT1 on 8 equals PWT steps on 8 then 4 forward, and on 4 then 8 inverse: it stops after the
  // step on length 4, leaving two smooth values.
  WT1(a, 8, 1);
  PWT(steps, 8, 1);
  PWT(steps, 4, 1);
  EXPECT_EQ(a, steps);
  WT1(a, 8, -1);
  PWT(steps, 4, -1);
  PWT(steps, 8, -1);
  EXPECT_EQ(a, steps);

  std::vector<float> four = x, one_step = x;
  WT1(four, 4, 0);
  PWT(one_step, 4, 0);
  EXPECT_EQ(four, one_step);
}

TEST(Wt1Test, ShortLengthsAreLeftAloneAndShortArraysRefused) {
  load(4);
  std::vector<float> a = {1, 2, 3};
  WT1(a, 2, 1);
  WT1(a, 3, -1);
  EXPECT_EQ(a, (std::vector<float>{1, 2, 3}));
  // Length 4 asks for a step on four values, but the array holds three.
  EXPECT_THROW(WT1(a, 4, 1), FatalError);
}

TEST(Wt1Test, SmoothPartTakesTheFirstTwoPositions) {
  // A constant goes wholly into the two smooth values (energy 64 = 2 * 32).
  load(8);
  std::vector<float> a(64, 1.0f);
  WT1(a, 64, 1);
  EXPECT_NEAR(a[0], std::sqrt(32.0f), 1e-5f);
  EXPECT_NEAR(a[1], std::sqrt(32.0f), 1e-5f);
  for (std::size_t i = 2; i < 64; ++i) EXPECT_NEAR(a[i], 0.0f, 1e-5f) << i;
}

// The line transform of WTN against WT1 or HAAR applied line by line.
std::vector<float> lines_transformed(std::vector<float> a, int n, std::size_t stride, int code,
                                     int direction) {
  // A dimension with stride s fills blocks of s*n values; within a block each offset 0..s-1 starts
  // a line whose elements lie s apart. For dims {8,16}: n=8 with stride 1 gives contiguous rows,
  // then n=16 with stride 8 gives columns.
  const std::size_t block = stride * static_cast<std::size_t>(n);
  for (std::size_t b = 0; b < a.size(); b += block) {
    for (std::size_t o = 0; o < stride; ++o) {
      std::vector<float> line(static_cast<std::size_t>(n));
      for (int e = 0; e < n; ++e) line[e] = a[b + o + e * stride];
      pyramid_transform(line, n, code, direction);
      for (int e = 0; e < n; ++e) a[b + o + e * stride] = line[e];
    }
  }
  return a;
}

TEST(WtnTest, OneDimensionIsTheOneDimensionalTransform) {
  for (const int code : {2, 6}) {
    if (code != 2) load(code);
    const std::vector<float> x = random_floats(16, 9);
    std::vector<float> a = x, b = x;
    const std::vector<int> dims = {16};
    WTN(a, dims, 1, code, 1);
    pyramid_transform(b, 16, code, 1);
    EXPECT_EQ(a, b) << code;
  }
}

TEST(WtnTest, TransformsEachDimensionLongerThanFour) {
  load(4);
  const std::vector<float> x = random_floats(8 * 16, 4);
  std::vector<float> a = x;
  const std::vector<int> dims = {8, 16};
  WTN(a, dims, 2, 4, 1);
  // WTN must match transforming dimension 1 first, then dimension 2.
  EXPECT_EQ(a, lines_transformed(lines_transformed(x, 8, 1, 4, 1), 16, 8, 4, 1));
  WTN(a, dims, 2, 4, -1);
  EXPECT_LE(max_abs_difference(a, x), 1e-5f);

  // 8 x 4: the second dimension is left alone.
  std::vector<float> b = random_floats(32, 5);
  const std::vector<float> y = b;
  const std::vector<int> short_second = {8, 4};
  WTN(b, short_second, 2, 4, 1);
  EXPECT_EQ(b, lines_transformed(y, 8, 1, 4, 1));

  std::vector<float> c = random_floats(48, 6);
  const std::vector<float> z = c;
  const std::vector<int> all_short = {4, 3, 4};
  WTN(c, all_short, 3, 4, 1);
  EXPECT_EQ(c, z);
}

TEST(WtnTest, DirectionZeroIsForwardExceptForHaar) {
  load(4);
  const std::vector<float> x = random_floats(16, 8);
  const std::vector<int> dims = {16};
  std::vector<float> haar = x, other = x, forward = x;
  // With code 2, direction 0 leaves the data; with code 4 it equals a forward WT1.
  WTN(haar, dims, 1, 2, 0);
  EXPECT_EQ(haar, x);
  WTN(other, dims, 1, 4, 0);
  WT1(forward, 16, 1);
  EXPECT_EQ(other, forward);
}

TEST(WtnTest, IllFormedShapesAreRefused) {
  std::vector<float> a(32, 1.0f);
  const std::vector<int> zero = {8, 0}, negative = {-8, 4}, too_big = {8, 8};
  EXPECT_THROW(WTN(a, zero, 2, 4, 1), FatalError);
  EXPECT_THROW(WTN(a, negative, 2, 4, 1), FatalError);
  EXPECT_THROW(WTN(a, too_big, 2, 4, 1), FatalError);
  EXPECT_THROW(WTN(a, too_big, 3, 4, 1), FatalError);
  // A dimension count of 0 changes nothing, even with a zero extent in dims.
  WTN(a, zero, 0, 4, 1);
  EXPECT_EQ(a, std::vector<float>(32, 1.0f));
}

}  // namespace
}  // namespace libfile
