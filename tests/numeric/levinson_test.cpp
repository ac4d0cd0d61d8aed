/*
 * Checks LEVINSON, which takes an order m, a real zero lag t0 and the lags t(1..m) of a Hermitian
 * Toeplitz covariance, and returns a prediction filter a, its error power p and a status. Random
 * decaying lags from the dense helpers must give a filter whose normal equations hold within
 * rounding, and an order-one case is checked exactly. Orders of zero or below, error powers that
 * vanish, turn negative or become not-a-number, and arrays shorter than the order are each pinned
 * down. A sentinel marks the coefficients the routine must leave alone.
 */
#include "numeric/levinson.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "numeric/dense_toeplitz.hpp"
#include "runtime/termination.hpp"

namespace {

using libfile::LEVINSON;
using cfloat = std::complex<float>;
using cdouble = std::complex<double>;

// A value no test expects as output, so a coefficient left unwritten can be detected.
const cfloat kUntouched(-7.0f, 7.0f);

// r(k) for k = -m..m from the zero lag and the lags t(1..m).
cdouble lag(float t0, const std::vector<cfloat>& t, int k) {
  // Negative lags are the conjugates of positive ones, which makes the matrix Hermitian; lag 0 is
  // the real t0.
  if (k == 0) return t0;
  const cfloat v =
      k > 0 ? t[static_cast<std::size_t>(k - 1)] : std::conj(t[static_cast<std::size_t>(-k - 1)]);
  return {v.real(), v.imag()};
}

TEST(Levinson, FilterSatisfiesTheNormalEquations) {
  std::mt19937 rng(1105);
  for (int m : {1, 2, 4, 7, 16, 30, 50}) {
    const std::vector<cfloat> t = dense::decaying_lags(m, rng);
    const float t0 = dense::dominant_zero_lag(t);
    std::vector<cfloat> a(static_cast<std::size_t>(m), kUntouched);
    float p = 0.0f;
    int status = -1;
    LEVINSON(m, t0, t, p, a, status);
    ASSERT_EQ(status, 0) << "order " << m;
    std::vector<cdouble> coefficients = {1.0};
    for (const cfloat& e : a) coefficients.emplace_back(e.real(), e.imag());
    // Rounding in each term is relative to sum_j |a(j)| max|r|.
    double scale = 0.0;
    // scale is t0 times the sum of |a(j)| with a(0) = 1, and the tolerance also grows with the
    // order m.
    for (const cdouble& e : coefficients) scale += std::abs(e) * t0;
    const double tolerance = 4.0 * m * dense::kSingleEps * scale;
    for (int i = 1; i <= m; ++i) {
      cdouble s = 0.0;
      // Equation i requires the sum over j of a(j) r(i - j) to vanish, for i = 1..m.
      for (int j = 0; j <= m; ++j) s += coefficients[static_cast<std::size_t>(j)] * lag(t0, t, i - j);
      EXPECT_LE(std::abs(s), tolerance) << "order " << m << ", equation " << i;
    }
    cdouble power = 0.0;
    // The error power is the sum of a(j) r(-j), real up to rounding.
    for (int j = 0; j <= m; ++j) power += coefficients[static_cast<std::size_t>(j)] * lag(t0, t, -j);
    EXPECT_NEAR(power.real(), p, tolerance) << "order " << m;
    EXPECT_NEAR(power.imag(), 0.0, tolerance) << "order " << m;
  }
}

// a(1) = -t(1) / t0 = -(1 - 2i) / 4 = -0.25 + 0.5i, exact in single, and p = t0 (1 - |t(1)|^2 /
// t0^2) = 4 (1 - 5/16) = 2.75.
TEST(Levinson, OrderOneClosedForm) {
  const std::vector<cfloat> t = {{1.0f, -2.0f}};
  std::vector<cfloat> a(1, kUntouched);
  float p = 0.0f;
  int status = -1;
  LEVINSON(1, 4.0f, t, p, a, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(a[0], cfloat(-0.25f, 0.5f));
  EXPECT_FLOAT_EQ(p, 4.0f * (1.0f - 5.0f / 16.0f));
}

// p must equal t0 and status 0, and a is not written even though it has an entry.
TEST(Levinson, OrderZeroOrBelowReturnsTheZeroLag) {
  const std::vector<cfloat> t = {{1.0f, 0.0f}};
  for (int m : {0, -1, -5}) {
    std::vector<cfloat> a(1, kUntouched);
    float p = 0.0f;
    int status = -1;
    LEVINSON(m, 3.0f, t, p, a, status);
    EXPECT_EQ(status, 0) << m;
    EXPECT_EQ(p, 3.0f) << m;
    EXPECT_EQ(a[0], kUntouched) << m;
  }
}

// Each set of lags makes the error power vanish at step `failing`.
TEST(Levinson, PredictableSeriesStopsAtTheFailingStep) {
  struct Case {
    std::vector<cfloat> t;
    int failing;
    std::vector<cfloat> expected_a;
  };
  // Case 1: t0 = t(1) = 1 gives p = 1 - 1 = 0 at step 1, before any coefficient is written. Case
  // 2: t(1) = 0 keeps p = 1 after step 1, then t(2) = 1 drives p to 0 at step 2, so only a(1)
  // comes out written, as 0. Case 3: |t(1)| = |i| = 1 fails at step 1 like case 1.
  const Case cases[] = {
      {{{1.0f, 0.0f}, {1.0f, 0.0f}}, 1, {kUntouched, kUntouched}},
      {{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}}, 2, {{0.0f, 0.0f}, kUntouched, kUntouched}},
      {{{0.0f, 1.0f}, {-1.0f, 0.0f}}, 1, {kUntouched, kUntouched}},
  };
  for (const Case& c : cases) {
    const int m = static_cast<int>(c.t.size());
    std::vector<cfloat> a(c.t.size(), kUntouched);
    float p = -1.0f;
    int status = -1;
    LEVINSON(m, 1.0f, c.t, p, a, status);
    EXPECT_EQ(status, 1) << "failing step " << c.failing;
    // Status 1 marks these failures, and p is exactly 0.
    EXPECT_EQ(p, 0.0f) << "failing step " << c.failing;
    EXPECT_EQ(a, c.expected_a) << "failing step " << c.failing;
  }
}

// t(1) = 2 makes the power 1 - 4 = -3; a not-a-number lag makes it a
// not-a-number. Both fail at step 1 with that power.
TEST(Levinson, NegativeOrNotANumberPowerFails) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const cfloat t1 : {cfloat(2.0f, 0.0f), cfloat(nan, 0.0f)}) {
    const std::vector<cfloat> t = {t1, {0.5f, 0.0f}};
    std::vector<cfloat> a(2, kUntouched);
    float p = 1.0f;
    int status = -1;
    LEVINSON(2, 1.0f, t, p, a, status);
    EXPECT_EQ(status, 1) << t1;
    // p reports the failed power itself rather than being reset, and no coefficient is written.
    EXPECT_TRUE(std::isnan(t1.real()) ? std::isnan(p) : p == -3.0f) << t1;
    EXPECT_EQ(a, std::vector<cfloat>(2, kUntouched)) << t1;
  }
}

// Order 3 needs three lags and three coefficients; an array holding only two of either is refused
// with a fatal error.
TEST(Levinson, ShortArraysAreRefused) {
  const std::vector<cfloat> three(3, cfloat(0.1f, 0.0f)), two(2);
  std::vector<cfloat> a3(3), a2(2);
  float p = 0.0f;
  int status = 0;
  EXPECT_THROW(LEVINSON(3, 2.0f, two, p, a3, status), libfile::FatalError);
  EXPECT_THROW(LEVINSON(3, 2.0f, three, p, a2, status), libfile::FatalError);
}

}  // namespace
