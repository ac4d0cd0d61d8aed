/*
 * Tests HERMTOEP, which takes an order m, a real zero lag t0, lags t(1..m) and a right side z of m
 * + 1 values, and writes x and a status. Status 0 results are compared with dense::solve on the
 * full matrix from dense::hermitian_toeplitz, as a scaled error in units of n single-precision
 * epsilons. Every x starts filled with kUntouched, so each test can see which entries were
 * written. Status 1 marks refused orders, a zero t0 and breakdown; arrays too short for the order
 * throw FatalError.
 */
#include "numeric/hermtoep.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "numeric/dense_toeplitz.hpp"
#include "runtime/termination.hpp"

namespace {

using libfile::HERMTOEP;
using cfloat = std::complex<float>;

// The sentinel cannot arise as a result in these tests, so any entry still equal to it was not
// written.
const cfloat kUntouched(-7.0f, 7.0f);

TEST(Hermtoep, MatchesDenseSolveOnWellConditionedSystems) {
  std::mt19937 rng(105);
  // The decaying lags and dominant zero lag make every leading block diagonally dominant; the
  // largest order allowed by the work array is included.
  for (int m : {1, 2, 3, 5, 8, 13, 21, 34, 50, libfile::kHermtoepMaxOrder}) {
    const std::vector<cfloat> t = dense::decaying_lags(m, rng);
    const float t0 = dense::dominant_zero_lag(t);
    const std::vector<cfloat> z = dense::random_vector(m + 1, rng);
    std::vector<cfloat> x(static_cast<std::size_t>(m) + 1, kUntouched);
    int status = -1;
    HERMTOEP(m, t0, t, z, x, status);
    ASSERT_EQ(status, 0) << "order " << m;
    const std::vector<dense::cdouble> reference = dense::solve(dense::hermitian_toeplitz(t0, t), z);
    EXPECT_LE(dense::scaled_error(x, reference), 2.0) << "order " << m;
  }
}

TEST(Hermtoep, SmallSystemSolvedExactly) {
  const std::vector<cfloat> t = {{1.0f, 0.0f}};
  const std::vector<cfloat> z = {{3.0f, 0.0f}, {3.0f, 0.0f}};
  std::vector<cfloat> x(2, kUntouched);
  int status = -1;
  // With m = 1 the matrix is [[2, 1], [1, 2]], and (1, 1) maps to (3, 3), so the solution is
  // exact.
  HERMTOEP(1, 2.0f, t, z, x, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(x, (std::vector<cfloat>{{1.0f, 0.0f}, {1.0f, 0.0f}}));
}

TEST(Hermtoep, RefusedCallsReportStatusOne) {
  const std::vector<cfloat> t = {{0.5f, 0.25f}};
  const std::vector<cfloat> z = {{3.0f, -1.0f}, {1.0f, 1.0f}};
  struct Case {
    const char* name;
    int m;
    float t0;
    std::vector<cfloat> expected_x;
  };
  // Order 0 or below still writes x(0) = z(0) / t0 = (3 - i) / 2 = 1.5 - 0.5i before reporting 1;
  // a zero t0 writes nothing.
  const Case cases[] = {
      {"zero lag zero", 1, 0.0f, {kUntouched, kUntouched}},
      {"order 0", 0, 2.0f, {{1.5f, -0.5f}, kUntouched}},
      {"negative order", -3, 2.0f, {{1.5f, -0.5f}, kUntouched}},
  };
  for (const Case& c : cases) {
    std::vector<cfloat> x(2, kUntouched);
    int status = -1;
    HERMTOEP(c.m, c.t0, t, z, x, status);
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_EQ(x, c.expected_x) << c.name;
  }
}

TEST(Hermtoep, OrderAboveWorkArrayIsRefusedWithoutWriting) {
  // One order above the work array is refused before any entry of x is written.
  const int m = libfile::kHermtoepMaxOrder + 1;
  std::vector<cfloat> t(static_cast<std::size_t>(m), cfloat(0.01f, 0.0f));
  std::vector<cfloat> z(static_cast<std::size_t>(m) + 1, cfloat(1.0f, 0.0f));
  std::vector<cfloat> x(z.size(), kUntouched);
  int status = -1;
  HERMTOEP(m, 4.0f, t, z, x, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(x, std::vector<cfloat>(z.size(), kUntouched));
}

// t0 = 1, t(1) = 0, t(2) = 1: the 3 x 3 matrix is singular, its leading 2 x 2
// block is the identity.
TEST(Hermtoep, BreakdownLeavesTheLeadingSolution) {
  const std::vector<cfloat> t = {{0.0f, 0.0f}, {1.0f, 0.0f}};
  const std::vector<cfloat> z = {{2.0f, 1.0f}, {-3.0f, 0.5f}, {4.0f, 4.0f}};
  std::vector<cfloat> x(3, kUntouched);
  int status = -1;
  // The leading 2 x 2 block is the identity, so x(0) = z(0) and x(1) = z(1) are written; the third
  // step breaks down and leaves x(2) unwritten.
  HERMTOEP(2, 1.0f, t, z, x, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(x, (std::vector<cfloat>{z[0], z[1], kUntouched}));
}

// Only a power of zero or below stops the recursion: a not-a-number goes on
// to the end with status 0.
TEST(Hermtoep, NotANumberPowerDoesNotStopTheRecursion) {
  // A NaN lag makes the power NaN, and a test for zero or below is false for NaN, so the solve
  // finishes and every x is NaN.
  const std::vector<cfloat> t = {{std::numeric_limits<float>::quiet_NaN(), 0.0f}, {0.5f, 0.0f}};
  const std::vector<cfloat> z = {{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}};
  std::vector<cfloat> x(3, kUntouched);
  int status = -1;
  HERMTOEP(2, 2.0f, t, z, x, status);
  EXPECT_EQ(status, 0);
  for (const cfloat& e : x) EXPECT_TRUE(std::isnan(e.real())) << e;
}

TEST(Hermtoep, ShortArraysAreRefused) {
  struct Sizes {
    std::size_t t, z, x;
  };
  // For order 3, t needs 3 values and z and x need 4 each; every Sizes case makes exactly one of
  // them too short.
  for (const Sizes& s : {Sizes{2, 4, 4}, Sizes{3, 3, 4}, Sizes{3, 4, 3}}) {
    const std::vector<cfloat> t(s.t, cfloat(0.1f, 0.0f));
    const std::vector<cfloat> z(s.z, cfloat(1.0f, 0.0f));
    std::vector<cfloat> x(s.x);
    int status = 0;
    EXPECT_THROW(HERMTOEP(3, 2.0f, t, z, x, status), libfile::FatalError);
  }
}

}  // namespace
