/*
 * Checks FISZ_HAAR, whose direction argument chooses forward (1), inverse (-1) or no change,
 * against stored worked results and by round trips. A negative sample in a forward call prints a
 * three-line dialogue, reads one console line and ends in Stop. End of input at that prompt gives
 * FatalError instead. Lengths that are not powers of two, or that exceed the array, are refused.
 */
#include "wavelet/fisz_haar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/console.hpp"
#include "runtime/termination.hpp"
#include "support/random_values.hpp"
#include "support/refusals.hpp"
#include "wavelet/filter_probe.hpp"

namespace libfile {
namespace {

using test_support::expect_fatal_naming;

struct WorkedExample {
  std::vector<float> series;
  std::vector<float> transformed;
};

TEST(FiszHaarTest, WorkedExamplesAndTheirInverse) {
  const WorkedExample examples[] = {
      {{1, 3}, {1.29289317f, 2.70710683f}},
      {{0, 0, 5, 7}, {1.26794922f, 1.26794922f, 4.32380247f, 5.14029932f}},
      // Constant series: every detail is zero.
      {{2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f}, {2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f}},
  };
  for (const WorkedExample& e : examples) {
    const int n = static_cast<int>(e.series.size());
    std::vector<float> a = e.series;
    FISZ_HAAR(a, n, 1);
    // Compared bit for bit, so reordering the routine's float arithmetic can fail this even when
    // the result is mathematically equal; the round trip uses a tolerance.
    EXPECT_EQ(a, e.transformed);
    FISZ_HAAR(a, n, -1);
    EXPECT_LE(filter_probe::max_abs_difference(a, e.series), 1e-6f);
  }
}

TEST(FiszHaarTest, InverseUndoesForwardOnAPositiveSeries) {
  std::vector<float> x = test_support::random_floats(64, 2);
  // Absolute values scaled by 3 are never negative, so the forward call cannot reach the dialogue.
  for (float& v : x) v = 3.0f * std::fabs(v);
  std::vector<float> a = x;
  FISZ_HAAR(a, 64, 1);
  EXPECT_GT(filter_probe::max_abs_difference(a, x), 0.01f);
  FISZ_HAAR(a, 64, -1);
  EXPECT_LE(filter_probe::max_abs_difference(a, x), 1e-5f);
}

TEST(FiszHaarTest, NegativeSampleStopsAfterTheDialogue) {
  std::vector<float> a = {1, 2, 3, 4, -0.5f, 6, -1, 8};
  const std::vector<float> before = a;
  ScopedConsole sc("anything\n");  // not flushed by the test: the prompt must be out before the read
  // Element 5 is the one-based index of -0.5f; the -1 further on is never reported, because the
  // dialogue stops at the first negative.
  EXPECT_THROW(FISZ_HAAR(a, 8, 1), Stop);
  EXPECT_EQ(sc.output(),
            " Direct Fisz-Haar wavelet transform:\n"
            " In the input signal element #            5 is negative !\n"
            " Press <Enter> to terminate...\n");
  EXPECT_EQ(a, before);
}

TEST(FiszHaarTest, EndOfConsoleInputAtThePromptIsFatal) {
  std::vector<float> a = {-1, 2};
  ScopedConsole sc("");
  EXPECT_THROW(FISZ_HAAR(a, 2, 1), FatalError);
}

TEST(FiszHaarTest, NegativeZeroAndNotANumberPassTheCheck) {
  // -0.0f is not less than zero, and NaN compares false with everything, so neither counts as
  // negative; the NaN call only has to return normally.
  std::vector<float> a = {-0.0f, 4.0f};
  FISZ_HAAR(a, 2, 1);
  EXPECT_TRUE(std::isfinite(a[0]) && std::isfinite(a[1]));
  std::vector<float> b = {std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, 1.0f};
  FISZ_HAAR(b, 4, 1);
}

TEST(FiszHaarTest, InverseDropsDetailsOfNonPositiveMeansAndClipsNegatives) {
  // (0, 4): the rebuild gives 2 - 2.83 < 0, clipped to 0.
  std::vector<float> a = {0, 4};
  FISZ_HAAR(a, 2, -1);
  EXPECT_EQ(a, (std::vector<float>{0.0f, 4.82842731f}));
  // (5, -5): mean 0, the detail is dropped.
  std::vector<float> b = {5, -5};
  FISZ_HAAR(b, 2, -1);
  EXPECT_EQ(b, (std::vector<float>{0.0f, 0.0f}));
  std::vector<float> c = {-3, -1, std::numeric_limits<float>::quiet_NaN(), 2};
  FISZ_HAAR(c, 4, -1);
  // EXPECT_GE fails on NaN, so this also proves the inverse outputs no NaN from a NaN input.
  for (const float v : c) EXPECT_GE(v, 0.0f);
}

TEST(FiszHaarTest, OtherDirectionsLeaveTheSeries) {
  for (const int direction : {0, 2, -2}) {
    std::vector<float> a = {1, -2, 3, 4};
    FISZ_HAAR(a, 4, direction);
    EXPECT_EQ(a, (std::vector<float>{1, -2, 3, 4}));
  }
}

TEST(FiszHaarTest, LengthsThatAreNoPowerOfTwoAreRefused) {
  std::vector<float> a(8, 1.0f);
  for (const int n : {0, 1, 3, 6, 16}) {
    SCOPED_TRACE(n);
    // 16 is a power of two but longer than the 8-element array.
    expect_fatal_naming("FISZ_HAAR", [&] { FISZ_HAAR(a, n, 1); });
  }
}

}  // namespace
}  // namespace libfile
