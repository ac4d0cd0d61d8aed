#include "numeric/svd.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/termination.hpp"
#include "support/refusals.hpp"

namespace {

using test_support::expect_fatal_naming;

using cf = std::complex<float>;
using cd = std::complex<double>;

constexpr float kFloatEps = 0x1p-24f;

// One call's arrays, column by column, with 1-based element access.
template <class T>
struct Problem {
  int l1, l2, m, n, p, nl, nr;
  std::vector<T> a, u, v;
  std::vector<float> s;

  Problem(int l1_, int l2_, int m_, int n_, int p_, int nl_, int nr_, T fill = T(7.0f))
      : l1(l1_), l2(l2_), m(m_), n(n_), p(p_), nl(nl_), nr(nr_) {
    a.assign(static_cast<std::size_t>(l1) * l2, T(0.0f));
    u.assign(static_cast<std::size_t>(l1) * l1, fill);
    v.assign(static_cast<std::size_t>(l2) * l2, fill);
    s.assign(static_cast<std::size_t>(l2), 7.0f);
  }
  T& A(int i, int j) { return a[(i - 1) + (j - 1) * static_cast<std::size_t>(l1)]; }
  const T& A(int i, int j) const { return a[(i - 1) + (j - 1) * static_cast<std::size_t>(l1)]; }
  T& U(int i, int j) { return u[(i - 1) + (j - 1) * static_cast<std::size_t>(l1)]; }
  T& V(int i, int j) { return v[(i - 1) + (j - 1) * static_cast<std::size_t>(l2)]; }
  float& S(int k) { return s[k - 1]; }
};

void decompose(Problem<float>& q) {
  libfile::RSVD(q.a, q.l1, q.l2, q.m, q.n, q.p, q.nl, q.nr, q.s, q.u, q.v);
}
void decompose(Problem<cf>& q) { libfile::CSVD(q.a, q.l1, q.l2, q.m, q.n, q.p, q.nl, q.nr, q.s, q.u, q.v); }

cd wide(float x) { return x; }
cd wide(cf z) { return {z.real(), z.imag()}; }

template <class T>
T random_element(std::mt19937_64& rng);
template <>
float random_element<float>(std::mt19937_64& rng) {
  return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
}
template <>
cf random_element<cf>(std::mt19937_64& rng) {
  std::uniform_real_distribution<float> part(-1.0f, 1.0f);
  const float re = part(rng);
  return {re, part(rng)};
}

// Largest deviation of the Gram matrix of columns 1..cols, rows 1..rows,
// from the identity.
template <class T>
double orthonormality_error(const std::vector<T>& q, int ld, int rows, int cols) {
  double worst = 0.0;
  for (int x = 1; x <= cols; ++x) {
    for (int y = 1; y <= cols; ++y) {
      cd dot = 0.0;
      for (int i = 1; i <= rows; ++i) {
        dot += std::conj(wide(q[(i - 1) + (x - 1) * static_cast<std::size_t>(ld)])) *
               wide(q[(i - 1) + (y - 1) * static_cast<std::size_t>(ld)]);
      }
      worst = std::max(worst, std::abs(dot - (x == y ? 1.0 : 0.0)));
    }
  }
  return worst;
}

struct Shape {
  int m, n, p;
};

// A random M x N matrix (zero rows appended up to N when N > M) and P
// further columns: A = U S V^H over rows 1..M, V orthonormal, U's columns
// (M >= N) or rows (M < N) orthonormal, S sorted and non-negative, and the
// further columns returned as U^H times them.
template <class T>
void check_random_decomposition(const Shape& shape, std::mt19937_64& rng) {
  const int m = shape.m, n = shape.n, p = shape.p;
  SCOPED_TRACE(::testing::Message() << m << " x " << n << ", " << p << " further");
  const int rows = std::max(m, n);
  const int nl = std::max(m, n);
  Problem<T> q(rows + 1, n + p + 1, m, n, p, nl, n);
  double norm = 0.0;
  for (int j = 1; j <= n + p; ++j) {
    for (int i = 1; i <= m; ++i) {
      q.A(i, j) = random_element<T>(rng);
      if (j <= n) norm += std::norm(wide(q.A(i, j)));
    }
  }
  norm = std::sqrt(norm);
  const Problem<T> given = q;
  decompose(q);

  const double tolerance = 10.0 * rows * kFloatEps;
  for (int k = 1; k <= n; ++k) {
    EXPECT_GE(q.S(k), 0.0f) << "S(" << k << ")";
    if (k > 1) {
      EXPECT_LE(q.S(k), q.S(k - 1)) << "S(" << k << ")";
    }
  }
  double residual = 0.0;
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= n; ++j) {
      cd sum = 0.0;
      for (int k = 1; k <= n; ++k)
        sum += wide(q.U(i, k)) * static_cast<double>(q.S(k)) * std::conj(wide(q.V(j, k)));
      residual = std::max(residual, std::abs(sum - wide(given.A(i, j))));
    }
  }
  EXPECT_LE(residual, tolerance * norm);
  EXPECT_LE(orthonormality_error(q.v, q.l2, n, n), tolerance);
  if (m >= n) {
    EXPECT_LE(orthonormality_error(q.u, q.l1, m, nl), tolerance);
  } else {
    // Rows 1..M of the first N columns are orthonormal; N - M values vanish.
    double worst = 0.0;
    for (int x = 1; x <= m; ++x) {
      for (int y = 1; y <= m; ++y) {
        cd dot = 0.0;
        for (int k = 1; k <= n; ++k) dot += wide(q.U(x, k)) * std::conj(wide(q.U(y, k)));
        worst = std::max(worst, std::abs(dot - (x == y ? 1.0 : 0.0)));
      }
    }
    EXPECT_LE(worst, tolerance);
    for (int k = m + 1; k <= n; ++k) EXPECT_LE(q.S(k), tolerance * norm) << "S(" << k << ")";
  }
  for (int j = n + 1; j <= n + p; ++j) {
    double column_norm = 0.0;
    for (int i = 1; i <= m; ++i) column_norm += std::norm(wide(given.A(i, j)));
    for (int k = 1; k <= std::min(m, nl); ++k) {
      cd projection = 0.0;
      for (int i = 1; i <= m; ++i) projection += std::conj(wide(q.U(i, k))) * wide(given.A(i, j));
      EXPECT_LE(std::abs(wide(q.A(k, j)) - projection), tolerance * std::sqrt(column_norm))
          << "further column " << j - n << ", row " << k;
    }
  }
}

const Shape kShapes[] = {{1, 1, 0},   {1, 1, 2}, {5, 1, 1}, {4, 4, 0},  {6, 3, 2},  {10, 7, 1},
                         {30, 20, 3}, {3, 5, 1}, {1, 4, 0}, {8, 12, 2}, {40, 40, 0}};

TEST(Rsvd, RandomMatricesDecompose) {
  std::mt19937_64 rng(1214);
  for (const Shape& shape : kShapes) check_random_decomposition<float>(shape, rng);
}

TEST(Csvd, RandomMatricesDecompose) {
  std::mt19937_64 rng(2026);
  for (const Shape& shape : kShapes) check_random_decomposition<cf>(shape, rng);
}

TEST(Rsvd, NegativeDiagonalSignGoesIntoU) {
  Problem<float> q(2, 2, 2, 2, 0, 2, 2);
  q.A(1, 1) = -3.0f;
  q.A(2, 2) = 1.0f;
  decompose(q);
  EXPECT_EQ(q.S(1), 3.0f);
  EXPECT_EQ(q.S(2), 1.0f);
  EXPECT_EQ(q.u, (std::vector<float>{-1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(q.v, (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
}

TEST(Rsvd, EqualValuesKeepTheirOrderAndTheFirstLargestLeads) {
  // diag(2, 5, 5, 1): S = (5, 5, 2, 1) from diagonal positions 2, 3, 1, 4.
  Problem<float> q(4, 4, 4, 4, 0, 4, 4);
  const float diagonal[] = {2.0f, 5.0f, 5.0f, 1.0f};
  for (int k = 1; k <= 4; ++k) q.A(k, k) = diagonal[k - 1];
  decompose(q);
  const int from[] = {2, 3, 1, 4};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(q.S(k), diagonal[from[k - 1] - 1]);
    for (int i = 1; i <= 4; ++i) {
      const float expected = i == from[k - 1] ? 1.0f : 0.0f;
      EXPECT_EQ(std::abs(q.U(i, k)), expected) << "U(" << i << ", " << k << ")";
      EXPECT_EQ(std::abs(q.V(i, k)), expected) << "V(" << i << ", " << k << ")";
    }
  }
}

TEST(Rsvd, ZeroColumnFirstMovesItsValueBehind) {
  // Rows (0, 1) and (0, 0).
  Problem<float> q(2, 2, 2, 2, 0, 2, 2);
  q.A(1, 2) = 1.0f;
  decompose(q);
  EXPECT_EQ(q.S(1), 1.0f);
  EXPECT_EQ(q.S(2), 0.0f);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      const float rebuilt = q.U(i, 1) * q.S(1) * q.V(j, 1) + q.U(i, 2) * q.S(2) * q.V(j, 2);
      EXPECT_EQ(rebuilt, (i == 1 && j == 2) ? 1.0f : 0.0f) << i << ", " << j;
    }
  }
}

TEST(Csvd, OneByOneWithAFurtherColumn) {
  Problem<cf> q(1, 2, 1, 1, 1, 1, 1);
  q.A(1, 1) = cf(3.0f, 4.0f);
  q.A(1, 2) = cf(1.0f, 2.0f);
  decompose(q);
  EXPECT_FLOAT_EQ(q.S(1), 5.0f);
  EXPECT_NEAR(std::abs(wide(q.U(1, 1)) - cd(0.6, 0.8)), 0.0, 2 * kFloatEps);
  EXPECT_EQ(q.V(1, 1), cf(1.0f, 0.0f));
  EXPECT_NEAR(std::abs(wide(q.A(1, 2)) - cd(2.2, 0.4)), 0.0, 4 * kFloatEps);  // conj(a) b / |a|
}

TEST(Svd, OneByOneCases) {
  struct Case {
    float a, s, u;
  };
  const Case cases[] = {{-2.0f, 2.0f, -1.0f}, {0.5f, 0.5f, 1.0f}, {1.0e-11f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    Problem<float> r(1, 1, 1, 1, 0, 1, 1);
    r.A(1, 1) = c.a;
    decompose(r);
    EXPECT_EQ(r.S(1), c.s);
    EXPECT_EQ(r.U(1, 1), c.u);
    EXPECT_EQ(r.V(1, 1), 1.0f);
    Problem<cf> z(1, 1, 1, 1, 0, 1, 1);
    z.A(1, 1) = c.a;
    decompose(z);
    EXPECT_EQ(z.S(1), c.s);
    EXPECT_EQ(z.U(1, 1), cf(c.u));
    EXPECT_EQ(z.V(1, 1), cf(1.0f));
  }
}

TEST(Csvd, ZeroMatrixGivesUnitVectorsAndLeavesFurtherColumns) {
  Problem<cf> q(3, 3, 3, 2, 1, 3, 2);
  q.A(1, 3) = cf(1.0f, -1.0f);
  q.A(3, 3) = cf(2.0f, 0.5f);
  const std::vector<cf> further(q.a.begin() + 6, q.a.begin() + 9);
  decompose(q);
  EXPECT_EQ(q.S(1), 0.0f);
  EXPECT_EQ(q.S(2), 0.0f);
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(q.U(i, j), cf(i == j ? 1.0f : 0.0f)) << "U(" << i << ", " << j << ")";
  }
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= 2; ++i)
      EXPECT_EQ(q.V(i, j), cf(i == j ? 1.0f : 0.0f)) << "V(" << i << ", " << j << ")";
  }
  EXPECT_EQ(std::vector<cf>(q.a.begin() + 6, q.a.begin() + 9), further);
}

TEST(Csvd, SingleColumnCarriesFurtherColumnsThroughTheReflection) {
  // Column (3, 0, 4i): S = 5, U(:, 1) = (0.6, 0, 0.8i), V = 1; the further
  // column (1, 1, 1) comes back as U^H times it.
  Problem<cf> q(3, 2, 3, 1, 1, 3, 1);
  q.A(1, 1) = cf(3.0f, 0.0f);
  q.A(3, 1) = cf(0.0f, 4.0f);
  for (int i = 1; i <= 3; ++i) q.A(i, 2) = cf(1.0f, 0.0f);
  decompose(q);
  const double tolerance = 8 * kFloatEps;
  EXPECT_FLOAT_EQ(q.S(1), 5.0f);
  EXPECT_EQ(q.V(1, 1), cf(1.0f));
  EXPECT_NEAR(std::abs(wide(q.U(1, 1)) - 0.6), 0.0, tolerance);
  EXPECT_NEAR(std::abs(wide(q.U(2, 1))), 0.0, tolerance);
  EXPECT_NEAR(std::abs(wide(q.U(3, 1)) - cd(0.0, 0.8)), 0.0, tolerance);
  EXPECT_NEAR(std::abs(wide(q.A(1, 2)) - cd(0.6, -0.8)), 0.0, tolerance);
  EXPECT_NEAR(std::norm(wide(q.A(2, 2))) + std::norm(wide(q.A(3, 2))), 2.0, tolerance);
  EXPECT_LE(orthonormality_error(q.u, 3, 3, 3), tolerance);
}

TEST(Svd, WithoutVectorsOnlySAndAChange) {
  Problem<float> q(3, 2, 3, 2, 0, 0, 0);
  q.A(1, 1) = 1.0f;
  q.A(2, 1) = 2.0f;
  q.A(3, 2) = -2.0f;
  const std::vector<float> u = q.u, v = q.v;
  decompose(q);
  EXPECT_FLOAT_EQ(q.S(1), std::sqrt(5.0f));
  EXPECT_FLOAT_EQ(q.S(2), 2.0f);
  EXPECT_EQ(q.u, u);
  EXPECT_EQ(q.v, v);
}

TEST(Svd, CallsOutsideTheLimitsAreRefusedUntouched) {
  struct Case {
    const char* name;
    int l1, l2, m, n, p, nl, nr;
  };
  const Case cases[] = {
      {"N = 0", 3, 3, 3, 0, 0, 3, 0},       {"N < 0", 3, 3, 3, -1, 0, 0, 0},
      {"M > L1", 3, 3, 4, 2, 0, 0, 0},      {"N > L1", 2, 3, 2, 3, 0, 0, 0},
      {"N + P > L2", 3, 3, 3, 2, 2, 0, 0},  {"NL below N", 3, 3, 3, 2, 0, 1, 0},
      {"NR below N", 3, 3, 3, 2, 0, 0, 1},  {"NL above L1", 3, 3, 3, 2, 0, 4, 0},
      {"NR above L2", 3, 3, 3, 2, 0, 0, 4}, {"negative P", 3, 3, 3, 2, -1, 0, 0},
      {"negative M", 3, 3, -1, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> a(9, 1.0f), s(3, 7.0f), u(9, 7.0f), v(9, 7.0f);
    EXPECT_THROW(libfile::RSVD(a, c.l1, c.l2, c.m, c.n, c.p, c.nl, c.nr, s, u, v), libfile::FatalError);
    EXPECT_EQ(a, std::vector<float>(9, 1.0f));
    EXPECT_EQ(s, std::vector<float>(3, 7.0f));
  }
  std::vector<cf> a(6), u(9), v(4);
  std::vector<float> s(2);
  expect_fatal_naming("CSVD", [&] {
    libfile::CSVD(a, 3, 2, 3, 2, 0, 3, 2, s, u, v);  // A needs 3 x 2: fine; then a short V
    libfile::CSVD(a, 3, 3, 3, 2, 0, 3, 2, s, u, v);
  });
}

TEST(Svd, NotANumberEndsWithADomainError) {
  Problem<float> q(2, 2, 2, 2, 0, 2, 2);
  q.A(1, 1) = 1.0f;
  q.A(2, 2) = std::numeric_limits<float>::quiet_NaN();
  EXPECT_THROW(decompose(q), libfile::MathDomainError);
}

}  // namespace
