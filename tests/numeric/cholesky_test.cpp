/*
 * Checks CHOLESKY, which takes the upper triangle of a complex Hermitian matrix packed column by
 * column, together with a right side. It overwrites the triangle with pivots and multipliers and
 * the right side with the solution, and sets a status: 0, -1 when a pivot fails, or the number of
 * the first weak step. Small hand-worked matrices pin exact values and statuses. Random Hermitian
 * positive-definite systems are checked by their residual and against a double-precision
 * elimination.
 */
#include "numeric/cholesky.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/termination.hpp"
#include "support/refusals.hpp"

namespace libfile {
namespace {

using test_support::fatal_error_text;

using cf = std::complex<float>;
using cd = std::complex<double>;

constexpr float kEps = std::numeric_limits<float>::epsilon();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kSmallestNormal = std::numeric_limits<float>::min();

// Packs the upper triangle of the n x n row-major matrix m: (i, j), i <= j,
// 1-based, at position i + j(j-1)/2.
std::vector<cf> pack(const std::vector<cf>& m, int n) {
  // For n = 2 the order is m(1,1), m(1,2), m(2,2); the lower triangle is never read, so it only
  // has to be right for the residual checks below.
  std::vector<cf> a;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= j; ++i) a.push_back(m[static_cast<std::size_t>(i * n + j)]);
  return a;
}

struct Solved {
  std::vector<cf> a;
  std::vector<cf> b;
  // Starts at 99, which no case here expects, so a status left unwritten fails the test.
  int istat = 99;
};

Solved solve(const std::vector<cf>& matrix, std::vector<cf> b, float eps) {
  // The order comes from the right side, so matrix must hold n * n entries in row-major order.
  const int n = static_cast<int>(b.size());
  Solved s{pack(matrix, n), std::move(b), 99};
  CHOLESKY(n, eps, s.a, s.b, s.istat);
  return s;
}

TEST(CholeskyTest, OrderOne) {
  const Solved s = solve({cf(4, 0)}, {cf(8, 2)}, 1.0e-15f);
  EXPECT_EQ(s.istat, 0);
  // 4 x = 8 + 2i gives x = 2 + 0.5i; a[0] keeps the pivot 4 itself, not its square root.
  EXPECT_EQ(s.b[0], cf(2, 0.5f));
  EXPECT_EQ(s.a[0], cf(4, 0));
}

TEST(CholeskyTest, ComplexOrderTwoSolutionAndFactors) {
  // M = [[2, 1+i], [1-i, 3]]; x = (0.75, -0.25+0.25i); D = (2, 2), L(2,1) = (1-i)/2.
  const Solved s = solve({cf(2, 0), cf(1, 1), cf(1, -1), cf(3, 0)}, {cf(1, 0), cf(0, 0)}, 1.0e-15f);
  EXPECT_EQ(s.istat, 0);
  EXPECT_EQ(s.b, (std::vector<cf>{cf(0.75f, 0), cf(-0.25f, 0.25f)}));
  // The stored (1,2) is (1+i)/2 = 0.5 + 0.5i, the conjugate of L(2,1), and the second pivot 3 -
  // |1+i|^2 / 2 = 2 replaces (2,2).
  EXPECT_EQ(s.a, (std::vector<cf>{cf(2, 0), cf(0.5f, 0.5f), cf(2, 0)}));
}

TEST(CholeskyTest, MultipliersUseTheReciprocalPivotRoundedToSingle) {
  // 5 * float(1/3) = 1.66666671633... rounds to 1.66666675f; 5/3 would round
  // to 1.66666663f.
  const Solved s = solve({cf(3, 0), cf(5, -1), cf(5, 1), cf(26, 0)}, {cf(1, 0), cf(0, 0)}, 1.0e-15f);
  EXPECT_EQ(s.istat, 0);
  EXPECT_EQ(s.a[1], cf(1.66666675f, -0.333333343f));
  // Shows the two roundings differ, so the assertion above can tell a reciprocal multiplier from a
  // division.
  EXPECT_NE(1.66666675f, static_cast<float>(5.0 / 3.0));
}

TEST(CholeskyTest, ImaginaryPartsOfTheDiagonalAreNotRead) {
  // The same system as the complex order-two test with 7 and -5 added as diagonal imaginary parts;
  // the solution must not move.
  const Solved s = solve({cf(2, 7), cf(1, 1), cf(1, -1), cf(3, -5)}, {cf(1, 0), cf(0, 0)}, 1.0e-15f);
  EXPECT_EQ(s.istat, 0);
  EXPECT_EQ(s.b, (std::vector<cf>{cf(0.75f, 0), cf(-0.25f, 0.25f)}));
}

TEST(CholeskyTest, PivotStatuses) {
  const std::vector<cf> b2 = {cf(1, 0), cf(1, 0)};
  const std::vector<cf> b3 = {cf(1, 0), cf(2, 0), cf(3, 0)};
  struct Case {
    const char* name;
    std::vector<cf> matrix;  // row-major, full
    std::vector<cf> b;
    float eps;
    int istat;
  };
  // A pivot of 1e-16 under eps 1e-15 gives status 0, while a pivot of about 0.005 under eps 0.01
  // gives a weak status, so the weak test is not a plain comparison of the pivot with eps;
  // subnormal pivots fail and the smallest normal one passes.
  const Case cases[] = {
      {"zero_first_diagonal", {cf(0, 0), cf(1, 0), cf(1, 0), cf(1, 0)}, b2, 1.0e-15f, -1},
      {"negative_first_diagonal", {cf(-1, 0), cf(0, 0), cf(0, 0), cf(1, 0)}, b2, 1.0e-15f, -1},
      {"nan_diagonal", {cf(1, 0), cf(0, 0), cf(0, 0), cf(kNaN, 0)}, b2, 1.0e-15f, -1},
      {"singular_second_pivot_zero", {cf(1, 0), cf(1, 0), cf(1, 0), cf(1, 0)}, b2, 1.0e-15f, -1},
      {"indefinite", {cf(1, 0), cf(2, 0), cf(2, 0), cf(1, 0)}, b2, 1.0e-15f, -1},
      {"tiny_diagonal_relative_threshold", {cf(1, 0), cf(0, 0), cf(0, 0), cf(1e-16f, 0)}, b2, 1.0e-15f, 0},
      {"subnormal_first_pivot", {cf(1e-39f, 0), cf(0, 0), cf(0, 0), cf(1, 0)}, b2, 1.0e-15f, -1},
      {"subnormal_second_pivot", {cf(1, 0), cf(0, 0), cf(0, 0), cf(1e-39f, 0)}, b2, 1.0e-15f, -1},
      {"smallest_normal_pivot", {cf(1, 0), cf(0, 0), cf(0, 0), cf(kSmallestNormal, 0)}, b2, 1.0e-15f, 0},
      {"weak_second_pivot", {cf(1, 0), cf(1, 0), cf(1, 0), cf(1.005f, 0)}, b2, 0.01f, 2},
      // L = [[1,0,0],[1,1,0],[1,0,1]], D = (1, 0.005, 0.005): steps 2 and 3 weak.
      {"two_weak_steps_first_named",
       {cf(1, 0), cf(1, 0), cf(1, 0), cf(1, 0), cf(1.005f, 0), cf(1, 0), cf(1, 0), cf(1, 0), cf(1.005f, 0)},
       b3,
       0.01f,
       2},
      // D = (1, 1, 0.005): only step 3 weak.
      {"weak_third_pivot",
       {cf(1, 0), cf(1, 0), cf(1, 0), cf(1, 0), cf(2, 0), cf(1, 0), cf(1, 0), cf(1, 0), cf(1.005f, 0)},
       b3,
       0.01f,
       3},
      // D = (1, 0.005, -1): a weak step, then a failing one.
      {"weak_then_negative",
       {cf(1, 0), cf(1, 0), cf(1, 0), cf(1, 0), cf(1.005f, 0), cf(1, 0), cf(1, 0), cf(1, 0), cf(0, 0)},
       b3,
       0.01f,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Solved s = solve(c.matrix, c.b, c.eps);
    EXPECT_EQ(s.istat, c.istat);
    // Only failing cases check for an untouched right side; weak and successful ones overwrite it
    // with the solution.
    if (c.istat == -1) {
      EXPECT_EQ(s.b, c.b) << "b must be left as it came";
    }
  }
}

TEST(CholeskyTest, SolutionsDespiteSmallPivots) {
  const Solved weak = solve({cf(1, 0), cf(1, 0), cf(1, 0), cf(1.005f, 0)}, {cf(1, 0), cf(1, 0)}, 0.01f);
  EXPECT_EQ(weak.istat, 2);
  // The exact solution of [[1, 1], [1, 1.005]] x = (1, 1) is (1, 0); the tolerance allows for
  // 1.005f not being exact.
  EXPECT_NEAR(weak.b[0].real(), 1.0f, 4 * kEps);
  EXPECT_NEAR(weak.b[1].real(), 0.0f, 4 * kEps);
  EXPECT_EQ(weak.b[0].imag(), 0.0f);
  EXPECT_EQ(weak.b[1].imag(), 0.0f);

  const Solved tiny = solve({cf(1, 0), cf(0, 0), cf(0, 0), cf(1e-16f, 0)}, {cf(1, 0), cf(1, 0)}, 1.0e-15f);
  EXPECT_EQ(tiny.istat, 0);
  EXPECT_EQ(tiny.b[0], cf(1, 0));
  // 1 / 1e-16 = 1e16, so the second component is checked relative to its size.
  EXPECT_NEAR(tiny.b[1].real(), 1e16f, 4 * kEps * 1e16f);
}

TEST(CholeskyTest, FailureLeavesTheStepsBeforeDoneAndTheFailingColumnUnchanged) {
  // M = [[2, 2, 2i], [2, 2, 3], [-2i, 3, 9]]: step 1 stores d(1) = 2 and its
  // multipliers, step 2 meets the pivot 2 - 2*2/2 = 0.
  const std::vector<cf> m = {cf(2, 0), cf(2, 0),  cf(0, 2), cf(2, 0), cf(2, 0),
                             cf(3, 0), cf(0, -2), cf(3, 0), cf(9, 0)};
  const std::vector<cf> b = {cf(1, 0), cf(1, 0), cf(1, 0)};
  const Solved s = solve(m, b, 1.0e-15f);
  ASSERT_EQ(s.istat, -1);
  EXPECT_EQ(s.b, b);
  // Packed: (1,1) (1,2) (2,2) (1,3) (2,3) (3,3); step 1 halves (1,2) and (1,3).
  EXPECT_EQ(s.a, (std::vector<cf>{cf(2, 0), cf(1, 0), cf(2, 0), cf(0, 1), cf(3, 0), cf(9, 0)}));
}

TEST(CholeskyTest, AnOrderBelowOneIsRefused) {
  std::vector<cf> a(1, cf(1, 0)), b(1, cf(1, 0));
  for (int n : {0, -1, std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(n);
    int istat = 5;
    // Orders 0, -1 and INT_MIN are each refused with a message naming the routine and the bound.
    const std::string what = fatal_error_text([&] { CHOLESKY(n, 1.0e-15f, a, b, istat); });
    EXPECT_NE(what.find("CHOLESKY"), std::string::npos) << what;
    EXPECT_NE(what.find("below 1"), std::string::npos) << what;
  }
  // The refusal comes before the right side is touched.
  EXPECT_EQ(b[0], cf(1, 0));
}

TEST(CholeskyTest, ArraysShorterThanTheOrderAreRefused) {
  std::vector<cf> a(5, cf(1, 0)), b(3, cf(1, 0));  // order 3 needs 6 packed values
  int istat = 0;
  EXPECT_THROW(CHOLESKY(3, 1.0e-15f, a, b, istat), FatalError);
  std::vector<cf> a6(6, cf(1, 0)), b2(2, cf(1, 0));
  // A right side of 2 is too short for order 3 even with all 6 packed values.
  EXPECT_THROW(CHOLESKY(3, 1.0e-15f, a6, b2, istat), FatalError);
  // The largest order: its packed size is formed without overflow.
  EXPECT_THROW(CHOLESKY(std::numeric_limits<int>::max(), 1.0e-15f, a6, b2, istat), FatalError);
}

// Solves m x = b (row-major, n x n) by Gaussian elimination with partial
// pivoting in double.
std::vector<cd> gauss_solve(std::vector<cd> m, std::vector<cd> b) {
  const std::size_t n = b.size();
  for (std::size_t k = 0; k < n; ++k) {
    // Partial pivoting: row p has the largest modulus in column k at or below row k.
    std::size_t p = k;
    for (std::size_t i = k + 1; i < n; ++i)
      if (std::abs(m[i * n + k]) > std::abs(m[p * n + k])) p = i;
    for (std::size_t j = 0; j < n; ++j) std::swap(m[k * n + j], m[p * n + j]);
    std::swap(b[k], b[p]);
    for (std::size_t i = k + 1; i < n; ++i) {
      const cd f = m[i * n + k] / m[k * n + k];
      for (std::size_t j = k; j < n; ++j) m[i * n + j] -= f * m[k * n + j];
      b[i] -= f * b[k];
    }
  }
  // Runs the unsigned k from n - 1 down to 0 and stops before it would be used past 0.
  for (std::size_t k = n; k-- > 0;) {
    cd s = b[k];
    for (std::size_t j = k + 1; j < n; ++j) s -= m[k * n + j] * b[j];
    b[k] = s / m[k * n + k];
  }
  return b;
}

double inf_norm(const std::vector<cd>& v) {
  double m = 0;
  for (const cd& x : v) m = std::max(m, std::abs(x));
  return m;
}

// A random Hermitian positive-definite matrix X^H X + shift I, stored in single.
std::vector<cf> random_hpd(int n, double shift, std::mt19937& gen) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const auto un = static_cast<std::size_t>(n);
  std::vector<cd> x(un * un);
  for (cd& v : x) v = cd(u(gen), u(gen));
  std::vector<cf> m(un * un);
  for (std::size_t i = 0; i < un; ++i) {
    for (std::size_t j = i; j < un; ++j) {
      // X^H X is positive semidefinite, so adding shift on the diagonal keeps every eigenvalue at
      // least shift; 1e-3 gives worse-conditioned systems than 1.
      cd s = i == j ? cd(shift, 0) : cd(0, 0);
      for (std::size_t k = 0; k < un; ++k) s += std::conj(x[k * un + i]) * x[k * un + j];
      // The diagonal is forced real, as a Hermitian matrix's must be.
      m[i * un + j] = cf(static_cast<float>(s.real()), i == j ? 0.0f : static_cast<float>(s.imag()));
      // The lower triangle is filled with conjugates so the full matrix, used below in double, is
      // Hermitian; pack reads only the upper half.
      m[j * un + i] = std::conj(m[i * un + j]);
    }
  }
  return m;
}

TEST(CholeskyTest, SmallResidualOnRandomHermitianSystems) {
  std::mt19937 gen(2024);
  std::uniform_real_distribution<float> u(-10.0f, 10.0f);
  for (double shift : {1.0, 1e-3}) {
    for (int n = 1; n <= 9; ++n) {
      for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(testing::Message() << "n = " << n << ", shift = " << shift << ", trial " << trial);
        const std::vector<cf> m = random_hpd(n, shift, gen);
        std::vector<cf> b(static_cast<std::size_t>(n));
        for (cf& v : b) v = cf(u(gen), u(gen));
        const Solved s = solve(m, b, 1.0e-15f);
        ASSERT_EQ(s.istat, 0);

        const auto un = static_cast<std::size_t>(n);
        std::vector<cd> md(m.begin(), m.end()), bd(b.begin(), b.end()), x(s.b.begin(), s.b.end());
        std::vector<cd> r = bd;
        double m_norm = 0;
        for (std::size_t i = 0; i < un; ++i) {
          double row = 0;
          // One pass forms the residual b - M x in double and the largest absolute row sum, which
          // is the infinity norm of M.
          for (std::size_t j = 0; j < un; ++j) r[i] -= md[i * un + j] * x[j], row += std::abs(md[i * un + j]);
          m_norm = std::max(m_norm, row);
        }
        // Normwise backward error in units of n eps; for n 9 the residual may reach 36 eps times
        // ||M|| ||x||.
        const double scaled = inf_norm(r) / (m_norm * inf_norm(x) * n * kEps);
        EXPECT_LT(scaled, 4.0);

        // The forward error is bounded by the condition number; with shift 1 the
        // systems are well conditioned.
        if (shift == 1.0) {
          const std::vector<cd> ref = gauss_solve(md, bd);
          std::vector<cd> diff(un);
          for (std::size_t i = 0; i < un; ++i) diff[i] = x[i] - ref[i];
          // Relative forward error against the double reference, allowed up to 1000
          // single-precision epsilons.
          EXPECT_LT(inf_norm(diff) / inf_norm(ref), 1e3 * kEps);
        }
      }
    }
  }
}

}  // namespace
}  // namespace libfile
