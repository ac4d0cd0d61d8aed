#include "numeric/svd.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "numeric/length_limit.hpp"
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

// FNV-1a over the bytes of arrays.
struct Digest {
  std::uint64_t value = 14695981039346656037ull;
  template <class T>
  void add(const std::vector<T>& x) {
    const auto* byte = reinterpret_cast<const unsigned char*>(x.data());
    for (std::size_t i = 0; i < x.size() * sizeof(T); ++i) {
      value ^= byte[i];
      value *= 1099511628211ull;
    }
  }
};

// SplitMix64; an element is k 2^-20 with k uniform in [-2^20, 2^20), times a
// power of two.
struct Exact {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  float element(int exponent) {
    const auto k = static_cast<std::int64_t>(next() >> 43) - (std::int64_t{1} << 20);
    return std::ldexp(static_cast<float>(k), exponent - 20);
  }
};

template <class T>
T exact_element(Exact& g, int exponent) {
  if constexpr (std::is_same_v<T, float>) {
    return g.element(exponent);
  } else {
    const float re = g.element(exponent);
    return {re, g.element(exponent)};
  }
}

// Every output bit of the decomposition of 48 matrices built from exact
// binary fractions (no library function involved), elements up to 2^-40, 1,
// 2^30 and 2^60 (squared norms all within the single range), folded into one
// digest.
template <class T>
std::uint64_t svd_digest() {
  Exact g{20261214};
  Digest digest;
  const int shapes[][3] = {{1, 1, 1}, {3, 3, 0}, {5, 3, 2}, {4, 6, 1}, {9, 9, 0}, {12, 7, 3}};
  for (const auto& shape : shapes) {
    for (const int exponent : {-40, 0, 30, 60}) {
      for (const bool vectors : {false, true}) {
        const int m = shape[0], n = shape[1], p = shape[2];
        Problem<T> q(std::max(m, n), n + p, m, n, p, vectors ? std::max(m, n) : 0, vectors ? n : 0);
        for (int j = 1; j <= n + p; ++j) {
          for (int i = 1; i <= m; ++i) q.A(i, j) = exact_element<T>(g, exponent);
        }
        decompose(q);
        digest.add(q.a);
        digest.add(q.s);
        digest.add(q.u);
        digest.add(q.v);
      }
    }
  }
  return digest.value;
}

cd wide(float x) { return x; }
cd wide(cf z) { return {z.real(), z.imag()}; }

// The larger of a worst deviation so far and a new one; a not-a-number wins.
double worse(double worst, double deviation) {
  return std::isnan(deviation) || deviation > worst ? deviation : worst;
}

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
      worst = worse(worst, std::abs(dot - (x == y ? 1.0 : 0.0)));
    }
  }
  return worst;
}

struct Shape {
  int m, n, p;
};

// A problem for an M x N matrix (zero rows appended up to N when N > M) and P
// further columns, with all left and right vectors wanted; A still zero.
template <class T>
Problem<T> problem_with_vectors(const Shape& shape) {
  const int rows = std::max(shape.m, shape.n);
  return Problem<T>(rows + 1, shape.n + shape.p + 1, shape.m, shape.n, shape.p, rows, shape.n);
}

// Tolerances relative to 1 or to a norm: rounding, 10 epsilon per row; where
// the QR sweeps' neglect of elements up to 1.0E-6 times the largest
// d(k) + e(k) (at most sqrt(2) times the Frobenius norm) tells, that as well.
double rounding_tolerance(int rows) { return 10.0 * rows * kFloatEps; }
double neglect_tolerance(int rows) { return rounding_tolerance(rows) + std::sqrt(2.0) * 1.0e-6; }
// Results below the normal single range round to multiples of the smallest
// subnormal number: as many roundings, in absolute terms.
double subnormal_rounding(int rows) { return 10.0 * rows * std::numeric_limits<float>::denorm_min(); }
// The factors of the N reflections that make U and V fall below the normal
// range when S(1) exceeds about 1e37, and round to multiples of 2^-149: each
// reflection then moves a unit vector by up to sqrt(2) 2^-150 (a complex
// factor) times its reflection vector's norm (at most 2 S(1)), and the Gram
// matrix of the vectors by twice that.
double subnormal_factor_error(int n, float s1) { return n * std::ldexp(static_cast<double>(s1), -147); }

// Parts of squared norm at most 1.0E-20 (times the largest squared element
// modulus where that is below 1) count as zero: at most 2N - 1 parts of norm
// at most 1e-10 each, so for N <= 12 what is decomposed lies within
// 5e-10 (Frobenius norm) of the given matrix. Matrices with such parts are
// checked with this allowance added to every tolerance scaled by a norm.
constexpr double kZeroedParts = 1.0e-9;

// Decomposes q, a problem_with_vectors whose A holds the matrix and the
// further columns: A = U S V^H over rows 1..M, V orthonormal, U's columns
// (M >= N) or rows (M < N) orthonormal, S sorted and non-negative, and the
// further columns returned as U^H times them. `zeroed` is added to the
// tolerances of A and S.
template <class T>
void check_decomposition(Problem<T>& q, double zeroed = 0.0) {
  const int m = q.m, n = q.n, p = q.p, nl = q.nl;
  const int rows = std::max(m, n);
  double norm = 0.0;
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= m; ++i) norm += std::norm(wide(q.A(i, j)));
  }
  norm = std::sqrt(norm);
  const Problem<T> given = q;
  ASSERT_NO_THROW(decompose(q));

  const double tolerance = rounding_tolerance(rows);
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
      residual = worse(residual, std::abs(sum - wide(given.A(i, j))));
    }
  }
  EXPECT_LE(residual, neglect_tolerance(rows) * norm + zeroed);
  const double orthonormal = tolerance + subnormal_factor_error(n, q.S(1));
  EXPECT_LE(orthonormality_error(q.v, q.l2, n, n), orthonormal);
  if (m >= n) {
    EXPECT_LE(orthonormality_error(q.u, q.l1, m, nl), orthonormal);
  } else {
    // Rows 1..M of the first N columns are orthonormal; N - M values vanish.
    double worst = 0.0;
    for (int x = 1; x <= m; ++x) {
      for (int y = 1; y <= m; ++y) {
        cd dot = 0.0;
        for (int k = 1; k <= n; ++k) dot += wide(q.U(x, k)) * std::conj(wide(q.U(y, k)));
        worst = worse(worst, std::abs(dot - (x == y ? 1.0 : 0.0)));
      }
    }
    EXPECT_LE(worst, orthonormal);
    for (int k = m + 1; k <= n; ++k) {
      EXPECT_LE(q.S(k), neglect_tolerance(rows) * norm + zeroed) << "S(" << k << ")";
    }
  }
  for (int j = n + 1; j <= n + p; ++j) {
    double column_norm = 0.0;
    for (int i = 1; i <= m; ++i) column_norm += std::norm(wide(given.A(i, j)));
    for (int k = 1; k <= std::min(m, nl); ++k) {
      cd projection = 0.0;
      for (int i = 1; i <= m; ++i) projection += std::conj(wide(q.U(i, k))) * wide(given.A(i, j));
      EXPECT_LE(std::abs(wide(q.A(k, j)) - projection),
                tolerance * std::sqrt(column_norm) + subnormal_rounding(rows))
          << "further column " << j - n << ", row " << k;
    }
  }
}

// A random M x N matrix and P further columns, elements up to `scale` in
// modulus, decomposed and checked.
template <class T>
void check_random_decomposition(const Shape& shape, std::mt19937_64& rng, float scale = 1.0f) {
  SCOPED_TRACE(::testing::Message() << shape.m << " x " << shape.n << ", " << shape.p << " further, scale "
                                    << scale);
  Problem<T> q = problem_with_vectors<T>(shape);
  for (int j = 1; j <= shape.n + shape.p; ++j) {
    for (int i = 1; i <= shape.m; ++i) q.A(i, j) = random_element<T>(rng) * scale;
  }
  check_decomposition(q);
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

// Column and row norms above about 1.8e19 have squares beyond the single
// range: their norms come from the root of the double sum. Up to 1.8e19 (1e19
// here) nothing changes; see OrdinaryInputsKeepTheirBits.
const float kLargeScales[] = {1e19f, 1e20f, 1e30f};
const Shape kLargeShapes[] = {{2, 2, 0}, {1, 1, 1}, {5, 1, 1}, {6, 3, 2}, {10, 7, 1}, {3, 5, 1}, {12, 12, 0}};

TEST(Rsvd, RandomMatricesNearTheSinglePrecisionLimitDecompose) {
  std::mt19937_64 rng(1020);
  for (const float scale : kLargeScales) {
    for (const Shape& shape : kLargeShapes) check_random_decomposition<float>(shape, rng, scale);
  }
}

TEST(Csvd, RandomMatricesNearTheSinglePrecisionLimitDecompose) {
  std::mt19937_64 rng(1030);
  for (const float scale : kLargeScales) {
    for (const Shape& shape : kLargeShapes) check_random_decomposition<cf>(shape, rng, scale);
  }
}

// Rows (s, s), (s, -s): s sqrt 2 times an orthogonal matrix; rows (s, i s),
// (s, -s): singular values s sqrt(2 + sqrt 2) and s sqrt(2 - sqrt 2). The
// 2 x 2 matrix at 1e20 ended with a domain error before the root of the
// double sum was taken.
TEST(Svd, TwoByTwoNearTheSinglePrecisionLimit) {
  const double orthonormal = 10.0 * 2 * kFloatEps;  // as for the random matrices
  for (const float scale : kLargeScales) {
    SCOPED_TRACE(scale);
    const double s = scale;
    Problem<float> r(2, 2, 2, 2, 0, 2, 2);
    r.A(1, 1) = r.A(1, 2) = r.A(2, 1) = scale;
    r.A(2, 2) = -scale;
    ASSERT_NO_THROW(decompose(r));
    for (int k = 1; k <= 2; ++k)
      EXPECT_NEAR(r.S(k), std::sqrt(2.0) * s, 4 * kFloatEps * s) << "S(" << k << ")";
    EXPECT_LE(orthonormality_error(r.u, 2, 2, 2), orthonormal);
    EXPECT_LE(orthonormality_error(r.v, 2, 2, 2), orthonormal);

    Problem<cf> c(2, 2, 2, 2, 0, 2, 2);
    c.A(1, 1) = c.A(2, 1) = cf(scale, 0.0f);
    c.A(1, 2) = cf(0.0f, scale);
    c.A(2, 2) = cf(-scale, 0.0f);
    ASSERT_NO_THROW(decompose(c));
    EXPECT_NEAR(c.S(1), std::sqrt(2.0 + std::sqrt(2.0)) * s, 4 * kFloatEps * s);
    EXPECT_NEAR(c.S(2), std::sqrt(2.0 - std::sqrt(2.0)) * s, 4 * kFloatEps * s);
    EXPECT_LE(orthonormality_error(c.u, 2, 2, 2), orthonormal);
    EXPECT_LE(orthonormality_error(c.v, 2, 2, 2), orthonormal);
  }
}

using cl = std::complex<long double>;

cl widest(float x) { return x; }
cl widest(cf z) { return {z.real(), z.imag()}; }

// The singular values of rows 1..M, columns 1..N of q's A, largest first (N of
// them, zeros completing them when N > M), by one-sided Jacobi rotations in
// long double, whose range holds the squares of all single-precision values.
template <class T>
std::vector<long double> reference_singular_values(const Problem<T>& q) {
  // The columns of A, or of A^H when M < N.
  const bool adjoint = q.m < q.n;
  const int rows = adjoint ? q.n : q.m, cols = adjoint ? q.m : q.n;
  std::vector<std::vector<cl>> c(static_cast<std::size_t>(cols),
                                 std::vector<cl>(static_cast<std::size_t>(rows)));
  for (int i = 1; i <= q.m; ++i) {
    for (int j = 1; j <= q.n; ++j) {
      if (adjoint) {
        c[i - 1][j - 1] = std::conj(widest(q.A(i, j)));
      } else {
        c[j - 1][i - 1] = widest(q.A(i, j));
      }
    }
  }
  const auto dot = [&](int x, int y) {
    cl sum = 0.0L;
    for (int i = 0; i < rows; ++i) sum += std::conj(c[x][i]) * c[y][i];
    return sum;
  };
  const long double eps = std::numeric_limits<long double>::epsilon();
  for (int sweep = 0; sweep < 50; ++sweep) {
    bool rotated = false;
    for (int x = 0; x < cols; ++x) {
      for (int y = x + 1; y < cols; ++y) {
        const long double alpha = dot(x, x).real(), beta = dot(y, y).real();
        const cl gamma = dot(x, y);
        const long double size = std::abs(gamma);
        if (size <= eps * std::sqrt(alpha) * std::sqrt(beta)) continue;
        rotated = true;
        // Column y turned by the phase of gamma; then the real rotation that
        // makes the two columns orthogonal.
        const cl phase = std::conj(gamma) / size;
        const long double zeta = (beta - alpha) / (2.0L * size);
        const long double tangent =
            (zeta >= 0.0L ? 1.0L : -1.0L) / (std::abs(zeta) + std::sqrt(1.0L + zeta * zeta));
        const long double cosine = 1.0L / std::sqrt(1.0L + tangent * tangent), sine = cosine * tangent;
        for (int i = 0; i < rows; ++i) {
          const cl u = c[x][i], v = c[y][i] * phase;
          c[x][i] = cosine * u - sine * v;
          c[y][i] = sine * u + cosine * v;
        }
      }
    }
    if (!rotated) break;
  }
  std::vector<long double> s(static_cast<std::size_t>(q.n), 0.0L);
  for (int x = 0; x < cols; ++x) s[x] = std::sqrt(dot(x, x).real());
  std::sort(s.begin(), s.end(), std::greater<>());
  return s;
}

// Decomposes q (a problem_with_vectors) with check_decomposition's checks and
// compares its singular values with the reference, to within the neglect
// tolerance times the Frobenius norm, plus `zeroed`.
template <class T>
void check_against_reference(Problem<T>& q, double zeroed = 0.0) {
  const std::vector<long double> reference = reference_singular_values(q);
  double norm = 0.0;
  for (int j = 1; j <= q.n; ++j) {
    for (int i = 1; i <= q.m; ++i) norm += std::norm(wide(q.A(i, j)));
  }
  const double tolerance = neglect_tolerance(std::max(q.m, q.n)) * std::sqrt(norm) + zeroed;
  check_decomposition(q, zeroed);
  if (::testing::Test::HasFatalFailure()) return;
  for (int k = 1; k <= q.n; ++k) {
    EXPECT_NEAR(q.S(k), static_cast<double>(reference[static_cast<std::size_t>(k - 1)]), tolerance)
        << "S(" << k << ")";
  }
}

// A family of random matrices whose elements spread over many decades within
// each matrix: moduli 10^x with x uniform in [lowest, highest], a share of
// them subnormal instead (uniform over the subnormal numbers), one in twenty
// zero, of random sign (phase). Where largest_from < largest_to, each matrix
// is then scaled so that its largest singular value lies between
// 10^largest_from and 10^largest_to, beyond the single range included.
struct SpreadFamily {
  const char* name;
  double lowest, highest, subnormal_share;
  double largest_from, largest_to;
};

const SpreadFamily kSpreadFamilies[] = {
    {"elements 1e-10..1e37", -10.0, 37.0, 0.0, 0.0, 0.0},
    {"elements 1e-30..1e30", -30.0, 30.0, 0.0, 0.0, 0.0},
    {"elements 1e-3..1e3, a third subnormal", -3.0, 3.0, 1.0 / 3.0, 0.0, 0.0},
    {"elements 1e-45..1e38, a tenth subnormal, largest singular value 1e36..1e39", -45.0, 38.0, 0.1, 36.0,
     39.0},
    {"elements over 6 decades, largest singular value 1e38..1e39", -3.0, 3.0, 0.0, 38.0, 39.0},
};

template <class T>
T spread_element(const SpreadFamily& family, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  if (unit(rng) < 0.05) return T(0.0f);
  const double modulus = unit(rng) < family.subnormal_share
                             ? std::ldexp(1.0 + std::floor(unit(rng) * 0x7fffff), -149)
                             : std::pow(10.0, family.lowest + (family.highest - family.lowest) * unit(rng));
  if constexpr (std::is_same_v<T, float>) {
    return static_cast<float>(unit(rng) < 0.5 ? -modulus : modulus);
  } else {
    const cd z = std::polar(modulus, 2.0 * std::numbers::pi * unit(rng));
    return {static_cast<float>(z.real()), static_cast<float>(z.imag())};
  }
}

template <class T>
bool is_finite(T x) {
  return std::isfinite(std::abs(wide(x)));
}

// Case c of a family: mostly 1 to 4 rows and columns, every 25th case 5 to 12
// (M < N included), 0 or 1 further column, its elements drawn alike.
// Returns false when scaling made an element infinite or a further column's
// norm (which bounds its results) exceeds the single range.
template <class T>
bool draw_spread_case(const SpreadFamily& family, int c, std::mt19937_64& rng, Problem<T>& q) {
  const Shape larger[] = {{6, 5, 1}, {8, 8, 0}, {6, 9, 1}, {12, 10, 0}};
  Shape shape = larger[(c / 25) % 4];
  if (c % 25 != 0) {
    shape = {1 + static_cast<int>(rng() % 4), 1 + static_cast<int>(rng() % 4), static_cast<int>(rng() % 2)};
  }
  q = problem_with_vectors<T>(shape);
  for (int j = 1; j <= shape.n + shape.p; ++j) {
    for (int i = 1; i <= shape.m; ++i) q.A(i, j) = spread_element<T>(family, rng);
  }
  if (family.largest_from >= family.largest_to) return true;
  const long double largest = reference_singular_values(q)[0];
  if (largest == 0.0L) return true;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double wanted =
      std::pow(10.0, family.largest_from + (family.largest_to - family.largest_from) * unit(rng));
  const cd factor = static_cast<double>(wanted / largest);
  bool within = true;
  for (int j = 1; j <= shape.n + shape.p; ++j) {
    double square = 0.0;
    for (int i = 1; i <= shape.m; ++i) {
      const cd scaled = wide(q.A(i, j)) * factor;
      if constexpr (std::is_same_v<T, float>) {
        q.A(i, j) = static_cast<float>(scaled.real());
      } else {
        q.A(i, j) = cf(static_cast<float>(scaled.real()), static_cast<float>(scaled.imag()));
      }
      within = within && is_finite(q.A(i, j));
      square += std::norm(wide(q.A(i, j)));
    }
    if (j > shape.n) within = within && std::sqrt(square) < std::numeric_limits<float>::max();
  }
  return within;
}

// Runs `check` with its failures intercepted; returns the first failure's
// text, or an empty string when it passed.
template <class Check>
std::string first_failure(Check check) {
  ::testing::TestPartResultArray results;
  {
    const ::testing::ScopedFakeTestPartResultReporter intercept(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    check();
  }
  return results.size() > 0 ? results.GetTestPartResult(0).message() : std::string();
}

// Every case of a family whose largest singular value lies within the single
// range decomposes (check_against_reference, with the allowance for parts
// counted as zero); every case beyond it ends with the math-domain error,
// with or without vectors. Within 1e-5 of the range's end either is taken.
// One failure is reported for the family: how many cases failed and the
// first failure's text.
template <class T>
void expect_spread_family_decomposes(const SpreadFamily& family, std::uint64_t seed, int cases) {
  constexpr long double kTop = std::numeric_limits<float>::max();
  std::mt19937_64 rng(seed);
  int failed = 0, checked = 0, beyond = 0;
  std::string first;
  for (int c = 0; c < cases; ++c) {
    Problem<T> q(1, 1, 1, 1, 0, 0, 0);
    if (!draw_spread_case(family, c, rng, q)) continue;
    const long double largest = reference_singular_values(q)[0];
    const bool outside = largest >= kTop * (1.0L + 1.0e-5L);
    if (!outside && largest > kTop * (1.0L - 1.0e-5L)) continue;
    ++checked;
    const std::string failure = first_failure([&] {
      SCOPED_TRACE(::testing::Message() << "case " << c << ": " << q.m << " x " << q.n << ", " << q.p
                                        << " further, largest singular value " << largest);
      if (outside) {
        ++beyond;
        if (rng() % 2 == 0) q.nl = q.nr = 0;
        EXPECT_THROW(decompose(q), libfile::MathDomainError);
      } else {
        check_against_reference(q, kZeroedParts);
      }
    });
    if (!failure.empty() && failed++ == 0) first = failure;
  }
  EXPECT_EQ(failed, 0) << family.name << ": " << failed << " of " << checked << " cases (" << beyond
                       << " beyond the single range) failed; the first:\n"
                       << first;
  if (family.largest_to > std::log10(static_cast<double>(kTop))) {
    EXPECT_GT(beyond, 0) << family.name;
  }
}

TEST(Rsvd, MatricesSpreadOverManyDecadesDecompose) {
  std::uint64_t seed = 1110;
  for (const SpreadFamily& family : kSpreadFamilies)
    expect_spread_family_decomposes<float>(family, seed++, 2000);
}

TEST(Csvd, MatricesSpreadOverManyDecadesDecompose) {
  std::uint64_t seed = 1120;
  for (const SpreadFamily& family : kSpreadFamilies)
    expect_spread_family_decomposes<cf>(family, seed++, 2000);
}

template <class T>
T times_power_of_two(T x, int k) {
  if constexpr (std::is_same_v<T, float>) {
    return std::ldexp(x, k);
  } else {
    return {std::ldexp(x.real(), k), std::ldexp(x.imag(), k)};
  }
}

// The powers 2^k by which q's A can be multiplied keeping every non-zero real
// and imaginary part of the matrix and the further columns normal, and the
// singular values and further-column norms within the single range.
template <class T>
std::pair<int, int> power_of_two_range(const Problem<T>& q) {
  double smallest = std::numeric_limits<double>::infinity();
  long double top = reference_singular_values(q)[0];
  for (int j = 1; j <= q.n + q.p; ++j) {
    long double square = 0.0L;
    for (int i = 1; i <= q.m; ++i) {
      const cd x = wide(q.A(i, j));
      for (const double part : {std::abs(x.real()), std::abs(x.imag())}) {
        if (part != 0.0) smallest = std::min(smallest, part);
      }
      square += std::norm(x);
    }
    if (j > q.n) top = std::max(top, std::sqrt(square));
  }
  const int lowest = static_cast<int>(std::ceil(std::log2(std::numeric_limits<float>::min() / smallest)));
  int highest = lowest;
  while (std::ldexp(top, highest + 1) < std::numeric_limits<float>::max()) ++highest;
  return {lowest, highest};
}

// Every multiple 2^k of the problem `given` in power_of_two_range decomposes
// (check_against_reference, no allowance for parts counted as zero). One
// failure is reported: how many k failed, which, and the first failure's text.
template <class T>
void expect_every_power_of_two_multiple_decomposes(const char* what, const Problem<T>& given) {
  const auto [lowest, highest] = power_of_two_range(given);
  std::vector<int> failing;
  std::string first;
  for (int k = lowest; k <= highest; ++k) {
    Problem<T> q = given;
    for (T& x : q.a) x = times_power_of_two(x, k);
    const std::string failure = first_failure([&] {
      SCOPED_TRACE(::testing::Message() << what << " times 2^" << k);
      check_against_reference(q);
    });
    if (failure.empty()) continue;
    if (failing.empty()) first = failure;
    failing.push_back(k);
  }
  EXPECT_TRUE(failing.empty()) << what << ": " << failing.size() << " of the multiples 2^" << lowest
                               << " to 2^" << highest << " fail, from 2^" << failing.front() << " to 2^"
                               << failing.back() << "; the first:\n"
                               << first;
}

// Parts of squared norm at most 1.0E-20 counted as zero whatever the scale of
// the matrix: the random 5 x 4 matrix here gave S / 2^-32 = (1.745, 1.121,
// 0.866, 0.419) for (1.752, 1.214, 0.811, 0.411), and every S = 0 from 2^-34
// down; the other matrices failed alike, from between 2^-22 and 2^-37 down.
TEST(Svd, AMatrixTimesAPowerOfTwoDecomposesAsTheMatrixTimesIt) {
  std::mt19937_64 rng(21);
  Problem<float> dense = problem_with_vectors<float>({5, 4, 1});
  Problem<cf> wide_matrix = problem_with_vectors<cf>({4, 6, 1});
  for (int j = 1; j <= 5; ++j) {
    for (int i = 1; i <= 5; ++i) dense.A(i, j) = random_element<float>(rng);
  }
  for (int j = 1; j <= 7; ++j) {
    for (int i = 1; i <= 4; ++i) wide_matrix.A(i, j) = random_element<cf>(rng);
  }
  // Rank 2: u1 v1^T + u2 v2^T in small integers.
  Problem<float> deficient = problem_with_vectors<float>({6, 4, 0});
  const float u1[] = {1, 2, 3, 4, 5, 6}, u2[] = {2, 0, -1, 1, 3, -2};
  const float v1[] = {1, -1, 2, 0}, v2[] = {1, 1, -1, 2};
  for (int j = 1; j <= 4; ++j) {
    for (int i = 1; i <= 6; ++i) deficient.A(i, j) = u1[i - 1] * v1[j - 1] + u2[i - 1] * v2[j - 1];
  }
  // Elements graded from 1 down to 1e-4 along the anti-diagonals.
  Problem<cf> graded = problem_with_vectors<cf>({5, 5, 1});
  for (int j = 1; j <= 6; ++j) {
    for (int i = 1; i <= 5; ++i)
      graded.A(i, j) = random_element<cf>(rng) * static_cast<float>(std::pow(10.0, -0.5 * (i + j - 2)));
  }
  expect_every_power_of_two_multiple_decomposes("real 5 x 4", dense);
  expect_every_power_of_two_multiple_decomposes("complex 4 x 6", wide_matrix);
  expect_every_power_of_two_multiple_decomposes("real 6 x 4 of rank 2", deficient);
  expect_every_power_of_two_multiple_decomposes("complex 5 x 5, graded", graded);
}

// An M x N matrix, N > M, decomposed in an array that still holds an earlier
// matrix below row M: rows M+1..N of the matrix columns are neither read nor
// written, and the further column, whose rows M+1..N held old values too,
// comes back in rows 1..N as U^H times its rows 1..M. Those rows took part in
// the decomposition: the first 3 x 6 here gave S = (1.270, 1.121, 0.943,
// 0.733, 0.674, 0) for (1.270, 1.121, 0.943, 0, 0, 0).
template <class T>
void expect_rows_below_a_wide_matrix_ignored(const Shape& shape, std::mt19937_64& rng) {
  SCOPED_TRACE(::testing::Message() << shape.m << " x " << shape.n);
  Problem<T> q = problem_with_vectors<T>(shape);
  for (T& x : q.a) x = random_element<T>(rng);
  const Problem<T> given = q;
  check_against_reference(q);
  for (int j = 1; j <= q.n; ++j) {
    for (int i = q.m + 1; i <= q.l1; ++i)
      EXPECT_EQ(q.A(i, j), given.A(i, j)) << "A(" << i << ", " << j << ")";
  }
  const int further = q.n + 1;
  double column_norm = 0.0;
  for (int i = 1; i <= q.m; ++i) column_norm += std::norm(wide(given.A(i, further)));
  for (int k = 1; k <= q.n; ++k) {
    cd projection = 0.0;
    for (int i = 1; i <= q.m; ++i) projection += std::conj(wide(q.U(i, k))) * wide(given.A(i, further));
    EXPECT_LE(std::abs(wide(q.A(k, further)) - projection), rounding_tolerance(q.n) * std::sqrt(column_norm))
        << "further column, row " << k;
  }
}

TEST(Svd, RowsBelowAWideMatrixAreIgnored) {
  std::mt19937_64 rng(6);
  for (const Shape& shape : {Shape{3, 6, 1}, Shape{1, 4, 1}, Shape{5, 12, 1}}) {
    expect_rows_below_a_wide_matrix_ignored<float>(shape, rng);
    expect_rows_below_a_wide_matrix_ignored<cf>(shape, rng);
  }
}

// Matrices that ended with the math-domain error or came back with wrong
// values while single-precision intermediates overflowed, given column by
// column; CSVD takes them times the phase (0.6, 0.8).
struct OverflowCase {
  const char* what;
  int m, n;
  std::vector<float> a;
};

const OverflowCase kOverflowCases[] = {
    // The first f of a sweep (about -S(k)^2 / S(l)) beyond the single range;
    // singular values 2.308e34 and 6.140e29. The math-domain error before.
    {"the shift", 2, 2, {7.2850102e31f, -2.15807113e31f, 2.21808228e34f, -6.37621319e33f}},
    // The length of the first rotation of a sweep beyond the single range,
    // though its f is not: S = (0, 0) before.
    {"the first rotation",
     3,
     2,
     {-3.37995938e35f, -3.71888407e36f, 2.71399065e27f, 4.316906e21f, 3.55578453e37f, -3.39109906e21f}},
    // d(1) + e(2) beyond the single range: a tolerance from their single sum
    // would be infinite and pass every element as negligible.
    {"the tolerance", 2, 2, {-2.33842264e37f, 1.0710171e38f, -1.97540346e38f, 1.49475517e38f}},
    // The first element of column 1's reflection, 4e38, beyond the single
    // range: the math-domain error before.
    {"the reflection of a column", 2, 2, {2.0e38f, 0.0f, 0.0f, 1.0f}},
    // A single column of norm 3e38: U a not-a-number before.
    {"the reflection of the only column", 2, 1, {3.0e38f, 1.0f}},
    // Reflection factors of about 1e40 (a column part 1e-7 next to a row of
    // 1e33): S = (1e-7, 0) before, and the math-domain error for the 2 x 2.
    {"the reflection factor of a row", 1, 2, {1.0e-7f, 1.0e33f}},
    {"the reflection factor of a 2 x 2", 2, 2, {1.0e-7f, 0.0f, 1.0e33f, 1.0f}},
};

TEST(Svd, OverflowingIntermediatesAreCarriedInDouble) {
  const cf phase(0.6f, 0.8f);
  for (const OverflowCase& c : kOverflowCases) {
    SCOPED_TRACE(c.what);
    Problem<float> r = problem_with_vectors<float>({c.m, c.n, 0});
    Problem<cf> z = problem_with_vectors<cf>({c.m, c.n, 0});
    for (int j = 1; j <= c.n; ++j) {
      for (int i = 1; i <= c.m; ++i) {
        r.A(i, j) = c.a[static_cast<std::size_t>((i - 1) + (j - 1) * c.m)];
        z.A(i, j) = phase * r.A(i, j);
      }
    }
    check_against_reference(r);
    check_against_reference(z);
  }
}

// diag(2e38, 1): the first element of column 1's reflection, 4e38, stays in
// A as an infinity; S and V are exact, U(1, 1) within a few units of the last
// place (the reflection factor, about 1/S(1), rounds to a subnormal number),
// as for diag(1e38, 1).
TEST(Svd, AReflectionBeyondTheSingleRangeStaysInAAsAnInfinity) {
  Problem<float> q(2, 2, 2, 2, 0, 2, 2);
  q.A(1, 1) = 2.0e38f;
  q.A(2, 2) = 1.0f;
  decompose(q);
  EXPECT_EQ(q.A(1, 1), std::numeric_limits<float>::infinity());
  EXPECT_EQ(q.s, (std::vector<float>{2.0e38f, 1.0f}));
  EXPECT_NEAR(q.U(1, 1), 1.0f, 8 * kFloatEps);
  EXPECT_EQ(q.U(2, 1), 0.0f);
  EXPECT_EQ(q.U(1, 2), 0.0f);
  EXPECT_EQ(q.U(2, 2), 1.0f);
  EXPECT_EQ(q.v, (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
}

// Singular values beyond the single range end with the math-domain error,
// with or without vectors.
TEST(Svd, SingularValuesBeyondTheSingleRangeEndWithADomainError) {
  struct Case {
    const char* what;
    Shape shape;
    std::vector<float> a;  // column by column, further columns included
  };
  const Case cases[] = {
      {"2 x 2, every element 3e38: 6e38", {2, 2, 0}, std::vector<float>(4, 3.0e38f)},
      {"column (3e38, 3e38): 4.2e38, an infinity before", {2, 1, 0}, {3.0e38f, 3.0e38f}},
      {"row (3e38, 3e38)", {1, 2, 0}, {3.0e38f, 3.0e38f}},
      {"3 x 3, every element 3e38, and a further column", {3, 3, 1}, std::vector<float>(12, 3.0e38f)},
      // 4.36e38: the row's norm, and with it the tolerance, is infinite, so
      // every superdiagonal element passed as negligible: S = (1e38, 0, 0)
      // before.
      {"row (1e38, 3e38, 3e38)", {1, 3, 0}, {1.0e38f, 3.0e38f, 3.0e38f}},
  };
  for (const Case& c : cases) {
    for (const bool vectors : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.what << (vectors ? ", with" : ", without") << " vectors");
      Problem<float> r = problem_with_vectors<float>(c.shape);
      Problem<cf> z = problem_with_vectors<cf>(c.shape);
      if (!vectors) r.nl = r.nr = z.nl = z.nr = 0;
      for (int j = 1; j <= c.shape.n + c.shape.p; ++j) {
        for (int i = 1; i <= c.shape.m; ++i) {
          r.A(i, j) = c.a[static_cast<std::size_t>((i - 1) + (j - 1) * c.shape.m)];
          z.A(i, j) = cf(0.0f, -r.A(i, j));
        }
      }
      EXPECT_THROW(decompose(r), libfile::MathDomainError);
      EXPECT_THROW(decompose(z), libfile::MathDomainError);
    }
  }
}

// Rows (4.2e-45 (1 + i), 1) and (1.3e-10, 1): S(1) = 1.414. The modulus of
// the subnormal first element, rounded to single, made its phase 6 % too long
// (S(1) = 1.566 before).
TEST(Csvd, ASubnormalFirstElementKeepsAUnitPhase) {
  Problem<cf> q = problem_with_vectors<cf>({2, 2, 1});
  const float tiny = std::ldexp(3.0f, -149);  // 4.2e-45
  q.A(1, 1) = cf(tiny, tiny);
  q.A(2, 1) = 1.3e-10f;
  q.A(1, 2) = q.A(2, 2) = 1.0f;
  q.A(1, 3) = cf(0.5f, -2.0f);
  check_against_reference(q);
}

// A 1 x 1 matrix (1e30, or 1e30 (0.6 + 0.8 i)) with a further column 1e-20:
// the reflection factor, about 1e-50, lies below the normal range. Rounded to
// single it vanished, and the further column came back negated.
TEST(Svd, AFurtherColumnFarSmallerThanTheMatrixKeepsItsValue) {
  Problem<float> r(1, 2, 1, 1, 1, 1, 1);
  r.A(1, 1) = 1.0e30f;
  r.A(1, 2) = 1.0e-20f;
  decompose(r);
  EXPECT_FLOAT_EQ(r.A(1, 2), 1.0e-20f);
  Problem<cf> z(1, 2, 1, 1, 1, 1, 1);
  z.A(1, 1) = cf(0.6e30f, 0.8e30f);
  z.A(1, 2) = 1.0e-20f;
  decompose(z);
  EXPECT_NEAR(std::abs(wide(z.A(1, 2)) - cd(0.6e-20, -0.8e-20)), 0.0, 4 * kFloatEps * 1.0e-20);
}

// Results recorded in full before the norms near the limit were mended
// (commit 4cde06f, as its source computes them: its g++ -O3 build lost the
// single rounding of CSVD's reflection and phase factors, its -O2 and clang
// builds did not): inputs whose squared norms stay within the single range
// give them to the last bit, in every build.
TEST(Svd, OrdinaryInputsKeepTheirBits) {
  {
    SCOPED_TRACE("real 4 x 3, one further column");
    Problem<float> q(4, 4, 4, 3, 1, 4, 3);
    const float given[4][4] = {{1, 2, 3, 1}, {4, 5, 6.5f, -2}, {7, 8.25f, -9, 3}, {0.5f, -1, 2, 0.25f}};
    for (int i = 1; i <= 4; ++i) {
      for (int j = 1; j <= 4; ++j) q.A(i, j) = given[i - 1][j - 1];
    }
    decompose(q);
    const std::vector<float> a{0x1.24760cp+3, 0x1p+2,         0x1.cp+2,       0x1p-1,
                               0x1.44897p+4,  -0x1.cc3628p+2, 0x1.3bc188p+1,  -0x1.2748a2p+1,
                               -0x1.037a7p+2, -0x1.24b94cp+4, 0x1.c09d2cp+2,  0x1.db0886p+1,
                               0x1.63d1cp+1,  0x1.96e5b4p+0,  -0x1.f6c9acp-5, 0x1.f35b98p+0};
    const std::vector<float> s{0x1.c63b34p+3, 0x1.3c689ep+3, 0x1.245acap+0, 0x1.cp+2};
    const std::vector<float> u{-0x1.d166cap-8, 0x1.423a68p-4,  0x1.fb39e8p-1,  -0x1.c6aa74p-4,
                               -0x1.809cp-2,   -0x1.d4e6fcp-1, 0x1.c594ap-5,   -0x1.0c06e4p-3,
                               0x1.8e885ep-2,  -0x1.1c078p-5,  -0x1.8d6722p-4, -0x1.d4ac36p-1,
                               0x1.aea166p-1,  -0x1.91aea8p-2, 0x1.3f6df4p-4,  0x1.74ef18p-2};
    const std::vector<float> v{0x1.0339e4p-1,  0x1.387ae8p-1,  -0x1.37eec4p-1, 0x1.cp+2,
                               -0x1.80ea3ap-2, -0x1.eb28dep-2, -0x1.95f2fap-1, 0x1.cp+2,
                               -0x1.8d5facp-1, 0x1.42c938p-1,  -0x1.b8334ep-7, 0x1.cp+2,
                               0x1.cp+2,       0x1.cp+2,       0x1.cp+2,       0x1.cp+2};
    EXPECT_EQ(q.a, a);
    EXPECT_EQ(q.s, s);
    EXPECT_EQ(q.u, u);
    EXPECT_EQ(q.v, v);
  }
  {
    SCOPED_TRACE("complex 3 x 2, one further column");
    Problem<cf> q(3, 3, 3, 2, 1, 3, 2);
    const cf given[3][3] = {
        {{1, 2}, {0.5f, -1}, {1, 0}}, {{-3, 0.25f}, {2, 2}, {0, 1}}, {{0, -1}, {4, -0.5f}, {2, -2}}};
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) q.A(i, j) = given[i - 1][j - 1];
    }
    decompose(q);
    const std::vector<cf> a{{0x1.5e29f6p+1, 0x1.5e29f6p+2},
                            {-0x1.8p+1, 0x1p-2},
                            {0x0p+0, -0x1p+0},
                            {-0x1.acc02ap+1, -0x1.28d3cep+1},
                            {-0x1.65834p+2, -0x1.06d3f8p+1},
                            {-0x1.87ee52p+1, 0x1.98dfbep+1},
                            {0x1.9c9612p+0, 0x1.92a84ap-1},
                            {-0x1.47e006p+1, 0x1.561cfap-2},
                            {0x1.4d105ep-2, -0x1.2820acp-4}};
    const std::vector<float> s{0x1.5d1a58p+2, 0x1.a4d06p+1, 0x1.cp+2};
    const std::vector<cf> u{
        {-0x1.cc609ap-4, -0x1.68e12ap-2}, {0x1.6b733ep-1, 0x1.eb399ap-5},   {0x1.f0a016p-2, -0x1.63649p-2},
        {-0x1.f5e474p-3, -0x1.813582p-2}, {0x1.9c1f82p-2, -0x1.1e7f06p-3},  {-0x1.bb659ep-2, 0x1.4f80d2p-1},
        {0x1.2cfd7p-1, -0x1.1fd142p-1},   {-0x1.df5846p-3, -0x1.0323bap-1}, {0x1.49adbap-3, 0x1.41433ap-5}};
    const std::vector<cf> v{{-0x1.e53b5ep-2, 0x0p+0},
                            {0x1.72b32p-1, -0x1.00a364p-1},
                            {0x1.cp+2, 0x0p+0},
                            {-0x1.c2de14p-1, 0x0p+0},
                            {-0x1.8ef432p-2, 0x1.1432e8p-2},
                            {0x1.cp+2, 0x0p+0},
                            {0x1.cp+2, 0x0p+0},
                            {0x1.cp+2, 0x0p+0},
                            {0x1.cp+2, 0x0p+0}};
    EXPECT_EQ(q.a, a);
    EXPECT_EQ(q.s, s);
    EXPECT_EQ(q.u, u);
    EXPECT_EQ(q.v, v);
  }
  {
    SCOPED_TRACE("1e19: squared norms just inside the single range");
    const float scale = 1e19f;
    Problem<float> r(2, 2, 2, 2, 0, 2, 2);
    r.A(1, 1) = r.A(1, 2) = r.A(2, 1) = scale;
    r.A(2, 2) = -scale;
    decompose(r);
    EXPECT_EQ(r.S(1), 0x1.8885eap+63f);
    EXPECT_EQ(r.S(2), 0x1.8885eap+63f);
    EXPECT_EQ(r.u, (std::vector<float>{0x1.6a09e8p-1f, 0x1.6a09e8p-1f, -0x1.6a09e8p-1f, 0x1.6a09e6p-1f}));
    EXPECT_EQ(r.v, (std::vector<float>{1.0f, 0.0f, 0.0f, -1.0f}));
    Problem<cf> c(2, 2, 2, 2, 0, 2, 2);
    c.A(1, 1) = c.A(2, 1) = cf(scale, 0.0f);
    c.A(1, 2) = cf(0.0f, scale);
    c.A(2, 2) = cf(-scale, 0.0f);
    decompose(c);
    EXPECT_EQ(c.S(1), 0x1.006d96p+64f);
    EXPECT_EQ(c.S(2), 0x1.a8dd28p+62f);
    EXPECT_EQ(c.u, (std::vector<cf>{{-0x1.4e7aeap-1f, 0x1.1517a8p-2f},
                                    {-0x1.4e7aeap-1f, -0x1.1517a6p-2f},
                                    {-0x1.1517a4p-2f, -0x1.4e7aeap-1f},
                                    {-0x1.1517acp-2f, 0x1.4e7aeap-1f}}));
    EXPECT_EQ(c.v, (std::vector<cf>{{-0x1.6a09e4p-1f, 0.0f},
                                    {0x1.fffffcp-2f, 0x1.fffffep-2f},
                                    {-0x1.6a09e6p-1f, 0.0f},
                                    {-0x1.fffff8p-2f, -0x1.fffffap-2f}}));
  }
  // The matrices with elements up to 2^-40 decomposed as zero while squared
  // norms of at most 1.0E-20 counted as zero at every scale; they now give
  // the results of the same matrices times 2^40, scaled back, to the bit.
  EXPECT_EQ(svd_digest<float>(), 0x9fbfa79e31981b2eu);
  EXPECT_EQ(svd_digest<cf>(), 0x53d5f7a1f2e42c05u);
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
  // 2^-37 (7.3e-12): its square lies below 1.0E-20, and the matrix
  // decomposed as zero before.
  const Case cases[] = {{-2.0f, 2.0f, -1.0f},
                        {0.5f, 0.5f, 1.0f},
                        {0x1p-37f, 0x1p-37f, 1.0f},
                        {-0x1p-37f, 0x1p-37f, -1.0f},
                        {0.0f, 0.0f, 1.0f}};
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

// A length or count above 2^30 is refused by name before any other check,
// with arrays far shorter than it asks for; 2^30 itself passes that check.
TEST(Svd, LengthsAbove2To30AreRefusedFirstAndUntouched) {
  const char* const names[] = {"L1", "L2", "M", "N", "P", "NL", "NR"};
  for (int which = 0; which < 7; ++which) {
    for (const int value : {libfile::kMostElements + 1, std::numeric_limits<int>::max()}) {
      SCOPED_TRACE(::testing::Message() << names[which] << " = " << value);
      int x[7] = {3, 3, 3, 2, 0, 3, 2};  // L1, L2, M, N, P, NL, NR
      x[which] = value;
      const std::string expected =
          std::string(": ") + names[which] + " = " + std::to_string(value) + " is above 2^30";
      std::vector<float> a(9, 1.0f), s(3, 7.0f), u(9, 7.0f), v(9, 7.0f);
      EXPECT_EQ(test_support::fatal_error_text(
                    [&] { libfile::RSVD(a, x[0], x[1], x[2], x[3], x[4], x[5], x[6], s, u, v); }),
                "Fatal error: RSVD" + expected);
      EXPECT_EQ(a, std::vector<float>(9, 1.0f));
      EXPECT_EQ(s, std::vector<float>(3, 7.0f));
      std::vector<cf> ca(9, 1.0f), cu(9, 7.0f), cv(9, 7.0f);
      EXPECT_EQ(test_support::fatal_error_text(
                    [&] { libfile::CSVD(ca, x[0], x[1], x[2], x[3], x[4], x[5], x[6], s, cu, cv); }),
                "Fatal error: CSVD" + expected);
      EXPECT_EQ(ca, std::vector<cf>(9, 1.0f));
    }
  }
  std::vector<float> a(9), s(3), u(9), v(9);
  EXPECT_EQ(test_support::fatal_error_text([&] {
              libfile::RSVD(a, libfile::kMostElements, 3, libfile::kMostElements, 2, 0, 0, 0, s, u, v);
            }),
            "Fatal error: RSVD: A is shorter than L1 x (N + P)");
}

TEST(Svd, NotANumberEndsWithADomainError) {
  Problem<float> q(2, 2, 2, 2, 0, 2, 2);
  q.A(1, 1) = 1.0f;
  q.A(2, 2) = std::numeric_limits<float>::quiet_NaN();
  EXPECT_THROW(decompose(q), libfile::MathDomainError);
}

}  // namespace
