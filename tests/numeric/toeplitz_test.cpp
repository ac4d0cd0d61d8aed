/*
 * Tests the TOEPLITZ solver for a complex Toeplitz system of order m, which has m + 1 unknowns and
 * is given by its zero lag t0 and the lag vectors tf and tr. Its answers are compared with a dense
 * double-precision solve and with HERMTOEP on Hermitian lags. Refused calls must report status 1,
 * and arrays that are too short must throw FatalError. Output vectors are prefilled with
 * kUntouched, so each test can see exactly which entries the solver wrote.
 */
#include "numeric/toeplitz.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <vector>

#include "numeric/dense_toeplitz.hpp"
#include "numeric/hermtoep.hpp"
#include "runtime/termination.hpp"

namespace {

using libfile::TOEPLITZ;
using cfloat = std::complex<float>;

// Sentinel that fills x before each call, so that equality checks show which elements the solver
// overwrote.
const cfloat kUntouched(-7.0f, 7.0f);

TEST(Toeplitz, MatchesDenseSolveOnWellConditionedSystems) {
  std::mt19937 rng(2105);
  std::uniform_real_distribution<float> phase(-3.0f, 3.0f);
  for (int m : {1, 2, 3, 5, 8, 13, 21, 34, 50, libfile::kToeplitzMaxOrder}) {
    const std::vector<cfloat> tf = dense::decaying_lags(m, rng);
    const std::vector<cfloat> tr = dense::decaying_lags(m, rng);
    const float magnitude = dense::dominant_zero_lag(tf) + dense::dominant_zero_lag(tr);
    // The zero lag's magnitude combines both lag sets and its phase is random, so the diagonal is
    // generally not real.
    const cfloat t0 = std::polar(magnitude, phase(rng));
    const std::vector<cfloat> z = dense::random_vector(m + 1, rng);
    std::vector<cfloat> x(static_cast<std::size_t>(m) + 1, kUntouched);
    int status = -1;
    TOEPLITZ(m, t0, tf, tr, z, x, status);
    ASSERT_EQ(status, 0) << "order " << m;
    const std::vector<dense::cdouble> reference = dense::solve(dense::toeplitz(t0, tf, tr), z);
    EXPECT_LE(dense::scaled_error(x, reference), 2.0) << "order " << m;
  }
}

TEST(Toeplitz, HermitianLagsAgreeWithHermtoep) {
  std::mt19937 rng(3105);
  const int m = 12;
  const std::vector<cfloat> t = dense::decaying_lags(m, rng);
  std::vector<cfloat> upper;
  // Conjugating the lower lags makes the matrix Hermitian when t0 is real, so TOEPLITZ and
  // HERMTOEP solve the same system.
  for (const cfloat& e : t) upper.push_back(std::conj(e));
  const float t0 = dense::dominant_zero_lag(t);
  const std::vector<cfloat> z = dense::random_vector(m + 1, rng);
  std::vector<cfloat> general(z.size()), hermitian(z.size());
  int general_status = -1, hermitian_status = -1;
  TOEPLITZ(m, cfloat(t0, 0.0f), t, upper, z, general, general_status);
  libfile::HERMTOEP(m, t0, t, z, hermitian, hermitian_status);
  EXPECT_EQ(general_status, 0);
  EXPECT_EQ(hermitian_status, 0);
  const std::vector<dense::cdouble> reference(hermitian.begin(), hermitian.end());
  EXPECT_LE(dense::scaled_error(general, reference), 1.0);
}

TEST(Toeplitz, RefusedCallsReportStatusOne) {
  const std::vector<cfloat> tf = {{0.5f, 0.25f}}, tr = {{0.25f, 0.0f}};
  const std::vector<cfloat> z = {{3.0f, -1.0f}, {1.0f, 1.0f}};
  struct Case {
    const char* name;
    int m;
    cfloat t0;
    std::vector<cfloat> expected_x;
  };
  // For order 0 and order -1 the solver still writes x[0] = z[0]/t0 = (3 - i)/(2i) = -0.5 - 1.5i
  // before reporting status 1. A zero t0 or an order above the work arrays leaves x untouched.
  const Case cases[] = {
      {"zero lag zero", 1, {0.0f, 0.0f}, {kUntouched, kUntouched}},
      {"order 0", 0, {0.0f, 2.0f}, {{-0.5f, -1.5f}, kUntouched}},
      {"negative order", -1, {0.0f, 2.0f}, {{-0.5f, -1.5f}, kUntouched}},
      {"order above the work arrays", libfile::kToeplitzMaxOrder + 1, {2.0f, 0.0f}, {kUntouched, kUntouched}},
  };
  for (const Case& c : cases) {
    std::vector<cfloat> x(2, kUntouched);
    int status = -1;
    TOEPLITZ(c.m, c.t0, tf, tr, z, x, status);
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_EQ(x, c.expected_x) << c.name;
  }
}

// The matrix of ones: the error power is the complex zero at step 1.
TEST(Toeplitz, SingularLeadingBlockStopsTheRecursion) {
  const std::vector<cfloat> ones = {{1.0f, 0.0f}, {1.0f, 0.0f}};
  const std::vector<cfloat> z = {{2.0f, 4.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  std::vector<cfloat> x(3, kUntouched);
  int status = -1;
  TOEPLITZ(2, cfloat(1.0f, 0.0f), ones, ones, z, x, status);
  EXPECT_EQ(status, 1);
  // With t0 = 1, only x[0] = z[0]/1 is written before the recursion stops.
  EXPECT_EQ(x, (std::vector<cfloat>{z[0], kUntouched, kUntouched}));
}

TEST(Toeplitz, ShortArraysAreRefused) {
  struct Sizes {
    std::size_t tf, tr, z, x;
  };
  // Order 3 needs lengths {3, 3, 4, 4}, and each case shortens exactly one of tf, tr, z or x by
  // one.
  for (const Sizes& s : {Sizes{2, 3, 4, 4}, Sizes{3, 2, 4, 4}, Sizes{3, 3, 3, 4}, Sizes{3, 3, 4, 3}}) {
    const std::vector<cfloat> tf(s.tf, cfloat(0.1f, 0.0f)), tr(s.tr, cfloat(0.1f, 0.0f));
    const std::vector<cfloat> z(s.z, cfloat(1.0f, 0.0f));
    std::vector<cfloat> x(s.x);
    int status = 0;
    EXPECT_THROW(TOEPLITZ(3, cfloat(2.0f, 0.0f), tf, tr, z, x, status), libfile::FatalError);
  }
}

}  // namespace
