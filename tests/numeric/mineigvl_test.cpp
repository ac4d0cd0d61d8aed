#include "numeric/mineigvl.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "numeric/dense_toeplitz.hpp"
#include "runtime/termination.hpp"
#include "support/refusals.hpp"

namespace {

using libfile::MINEIGVL;
using cfloat = std::complex<float>;

const cfloat kUntouched(-7.0f, 7.0f);

// The eigenvalues of a real symmetric matrix (row by row, n x n) by cyclic
// Jacobi rotations, ascending.
std::vector<double> symmetric_eigenvalues(std::vector<double> a, int n) {
  auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i * n + j)]; };
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) off += at(i, j) * at(i, j);
    if (off < 1e-30) break;
    for (int p = 0; p < n; ++p) {
      for (int q = p + 1; q < n; ++q) {
        if (at(p, q) == 0.0) continue;
        const double theta = (at(q, q) - at(p, p)) / (2.0 * at(p, q));
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < n; ++k) {
          const double akp = at(k, p), akq = at(k, q);
          at(k, p) = c * akp - s * akq;
          at(k, q) = s * akp + c * akq;
        }
        for (int k = 0; k < n; ++k) {
          const double apk = at(p, k), aqk = at(q, k);
          at(p, k) = c * apk - s * aqk;
          at(q, k) = s * apk + c * aqk;
        }
      }
    }
  }
  std::vector<double> values;
  for (int i = 0; i < n; ++i) values.push_back(at(i, i));
  std::sort(values.begin(), values.end());
  return values;
}

// The eigenvalues of a Hermitian matrix H = X + iY, ascending, from the real
// symmetric [[X, -Y], [Y, X]], whose eigenvalues are those of H, each twice.
std::vector<double> hermitian_eigenvalues(const dense::Matrix& h) {
  const int n = h.n, n2 = 2 * h.n;
  std::vector<double> a(static_cast<std::size_t>(n2 * n2));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      a[static_cast<std::size_t>(i * n2 + j)] = h(i, j).real();
      a[static_cast<std::size_t>((i + n) * n2 + j + n)] = h(i, j).real();
      a[static_cast<std::size_t>(i * n2 + j + n)] = -h(i, j).imag();
      a[static_cast<std::size_t>((i + n) * n2 + j)] = h(i, j).imag();
    }
  }
  const std::vector<double> doubled = symmetric_eigenvalues(a, n2);
  std::vector<double> values;
  for (std::size_t i = 0; i < doubled.size(); i += 2) values.push_back(doubled[i]);
  return values;
}

// |H v - eigenvalue v| / |v|.
double residual_norm(const dense::Matrix& h, float eigenvalue, std::span<const cfloat> v) {
  double residual = 0.0, length = 0.0;
  for (int i = 0; i < h.n; ++i) {
    dense::cdouble s = -static_cast<double>(eigenvalue) * dense::cdouble(v[i].real(), v[i].imag());
    for (int j = 0; j < h.n; ++j) s += h(i, j) * dense::cdouble(v[j].real(), v[j].imag());
    residual += std::norm(s);
    length += std::norm(v[i]);
  }
  return std::sqrt(residual / length);
}

using test_support::stop_text;

TEST(Mineigvl, FindsTheSmallestEigenvalueOfRandomMatrices) {
  std::mt19937 rng(4105);
  const float eps = 1e-6f;
  for (int m : {1, 2, 3, 5, 8, 12}) {
    const std::vector<cfloat> t = dense::decaying_lags(m, rng);
    const float t0 = dense::dominant_zero_lag(t);
    const dense::Matrix h = dense::hermitian_toeplitz(t0, t);
    std::vector<cfloat> v(static_cast<std::size_t>(m) + 1, kUntouched);
    float eigenvalue = 0.0f;
    int status = -1;
    MINEIGVL(m, t0, t, eps, eigenvalue, v, status);
    EXPECT_EQ(status, 0) << "order " << m;
    const double reference = hermitian_eigenvalues(h).front();
    // The stop rule bounds the last change by eps; rounding in the solves is
    // relative to the norm of the matrix, at most 2 t0.
    EXPECT_NEAR(eigenvalue, reference, 20.0 * eps * reference + 4.0 * (m + 1) * dense::kSingleEps * 2.0 * t0)
        << "order " << m;
    // v points along the eigenvector: the eigenvalue settles quadratically, so
    // the direction is good to about sqrt(eps) when the stop rule holds.
    EXPECT_LE(residual_norm(h, eigenvalue, v), 10.0 * std::sqrt(eps) * t0) << "order " << m;
  }
}

// t0 = 2 and t(1) = -1 or 1: eigenvalues 1 and 3, on the vectors (1, 1) and
// (1, -1). The start of ones is the eigenvector of 1 in the first case; in the
// second the skew start (1, -1) is.
TEST(Mineigvl, TwoByTwoCasesConvergeInTwoIterations) {
  struct Case {
    float t1;
    cfloat v2;
  };
  for (const Case& c : {Case{-1.0f, {1.0f, 0.0f}}, Case{1.0f, {-1.0f, 0.0f}}}) {
    const std::vector<cfloat> t = {{c.t1, 0.0f}};
    std::vector<cfloat> v(2, kUntouched);
    float eigenvalue = 0.0f;
    int status = -1;
    MINEIGVL(1, 2.0f, t, 1e-5f, eigenvalue, v, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(eigenvalue, 1.0f) << c.t1;
    // The first iteration scales v, the second brings it back to the start.
    EXPECT_EQ(v, (std::vector<cfloat>{{1.0f, 0.0f}, c.v2})) << c.t1;
  }
}

// Uniform values and orders from the generator's raw output.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : rng_(seed) {}
  double uniform(double low, double high) {
    return low + (high - low) * (static_cast<double>(rng_()) / 4294967296.0);
  }
  int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }

 private:
  std::mt19937 rng_;
};

struct Lags {
  float t0;
  std::vector<cfloat> t;
};

// Lags r(0..m) rounded to single precision.
Lags stored(std::span<const std::complex<double>> r) {
  Lags lags{static_cast<float>(r[0].real()), {}};
  for (std::size_t k = 1; k < r.size(); ++k) lags.t.emplace_back(r[k]);
  return lags;
}

// Autocovariances phi^k of an autoregressive process of order 1, phi real
// or complex.
Lags autoregressive(int m, std::complex<double> phi) {
  std::vector<std::complex<double>> r(static_cast<std::size_t>(m) + 1, 1.0);
  for (std::size_t k = 1; k < r.size(); ++k) r[k] = r[k - 1] * phi;
  return stored(r);
}

Lags real_autoregressive(int m, Draw& draw) { return autoregressive(m, draw.uniform(-0.95, 0.95)); }

Lags complex_autoregressive(int m, Draw& draw) {
  return autoregressive(
      m, std::polar(draw.uniform(0.05, 0.95), draw.uniform(-std::numbers::pi, std::numbers::pi)));
}

// Covariances of a moving average of order 1..5 plus white noise.
Lags moving_average_in_noise(int m, Draw& draw) {
  std::vector<double> b(static_cast<std::size_t>(draw.below(5)) + 2);
  for (double& e : b) e = draw.uniform(-1.0, 1.0);
  std::vector<std::complex<double>> r(static_cast<std::size_t>(m) + 1, 0.0);
  for (std::size_t k = 0; k < r.size() && k < b.size(); ++k) {
    for (std::size_t i = 0; i + k < b.size(); ++i) r[k] += b[i] * b[i + k];
  }
  r[0] *= 1.0 + draw.uniform(0.05, 1.0);
  return stored(r);
}

// Covariances of one to three real sinusoids plus white noise.
Lags sinusoids_in_noise(int m, Draw& draw) {
  std::vector<std::complex<double>> r(static_cast<std::size_t>(m) + 1, 0.0);
  for (int count = draw.below(3) + 1; count > 0; --count) {
    const double power = std::pow(draw.uniform(0.2, 1.0), 2) / 2.0, frequency = draw.uniform(0.0, 0.5);
    for (std::size_t k = 0; k < r.size(); ++k)
      r[k] += power * std::cos(2.0 * std::numbers::pi * frequency * static_cast<double>(k));
  }
  r[0] += draw.uniform(0.01, 0.5);
  return stored(r);
}

// Moving-average lags with imaginary parts of 1e-5 of their largest modulus.
Lags nearly_real(int m, Draw& draw) {
  Lags lags = moving_average_in_noise(m, draw);
  double largest = 0.0;
  for (const cfloat& e : lags.t) largest = std::max(largest, static_cast<double>(std::abs(e)));
  for (cfloat& e : lags.t) e.imag(static_cast<float>(1e-5 * largest * draw.uniform(-1.0, 1.0)));
  return lags;
}

// Real lags make every eigenvector symmetric or skew (reversed, it keeps or
// changes its sign), so the smallest eigenvalue belongs to a skew one in a
// good share of these families; nearly real lags come close to that.
TEST(Mineigvl, FindsTheSmallestEigenvalueOfCovarianceFamilies) {
  struct Family {
    const char* name;
    Lags (*lags)(int, Draw&);
  };
  const float eps = 1e-6f;
  std::uint32_t seed = 4105;
  for (const Family& family :
       {Family{"AR(1)", real_autoregressive}, Family{"MA + noise", moving_average_in_noise},
        Family{"sinusoids + noise", sinusoids_in_noise}, Family{"complex AR(1)", complex_autoregressive},
        Family{"nearly real lags", nearly_real}}) {
    Draw draw(++seed);
    for (int c = 0; c < 40; ++c) {
      const int m = draw.below(24) + 1;
      const Lags lags = family.lags(m, draw);
      const dense::Matrix h = dense::hermitian_toeplitz(lags.t0, lags.t);
      const std::vector<double> reference = hermitian_eigenvalues(h);
      const double l1 = reference[0], l2 = reference[1];
      std::vector<cfloat> v(static_cast<std::size_t>(m) + 1, kUntouched);
      float eigenvalue = 0.0f;
      int status = -1;
      MINEIGVL(m, lags.t0, lags.t, eps, eigenvalue, v, status);
      ASSERT_EQ(status, 0);
      // The stop rule's accuracy as the header states it, and rounding in the
      // solves relative to the zero lag.
      const double tolerance =
          2.0 * eps * l1 * l2 * l2 / (l2 * l2 - l1 * l1) + 4.0 * (m + 1) * dense::kSingleEps * lags.t0;
      EXPECT_NEAR(eigenvalue, l1, tolerance) << family.name << ", case " << c << ", order " << m;
      EXPECT_LE(residual_norm(h, eigenvalue, v), 10.0 * std::sqrt(eps) * lags.t0)
          << family.name << ", case " << c << ", order " << m;
    }
  }
}

// The stop rule |new - old| < old eps, old the start value 20.
TEST(Mineigvl, StopRuleEndsTheIteration) {
  const std::vector<cfloat> t = {{-1.0f, 0.0f}};
  // With eps = 1 the first value, 1, ends the loop (19 < 20): v is y divided
  // by its squared norm, ((0.5, 0), (0.5, 0)).
  std::vector<cfloat> v(2, kUntouched);
  float eigenvalue = 0.0f;
  int status = -1;
  MINEIGVL(1, 2.0f, t, 1.0f, eigenvalue, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(eigenvalue, 1.0f);
  EXPECT_EQ(v, (std::vector<cfloat>{{0.5f, 0.0f}, {0.5f, 0.0f}}));
  // A not-a-number lag passes the solver and makes the value a not-a-number,
  // which ends the loop as well.
  const std::vector<cfloat> nan_lag = {{std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  MINEIGVL(1, 2.0f, nan_lag, 1e-5f, eigenvalue, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::isnan(eigenvalue));
}

// The matrix c T, T with t0 = 2 and t(1), t(2) = 1, 0.3 (smallest eigenvalue
// 0.7279, symmetric eigenvector) or 0.5, 0.9 (smallest eigenvalue 1.1 on the
// skew (1, 0, -1)). The squared norm of y grows as 1/c^2: for c = 2^k within
// the exact range the eigenvalue is that of T scaled by 2^k, bit for bit, and
// v is that of T, scaled by 2^k or not as the iteration count is odd or even,
// up to k = 123 (beyond it the first solution, of the order of 1/c, is
// subnormal and v differs in its last bits). In the skew iterate the middle
// element is rounding, 2^-27 of the others; beyond k = 122 or below k = -121
// it falls out of the normal range and the eigenvalue may differ in its last
// bit.
TEST(Mineigvl, EigenvalueScalesWithTheMatrix) {
  struct Result {
    float eigenvalue = 0.0f;
    std::vector<cfloat> v = std::vector<cfloat>(3, kUntouched);
    int status = -1;
  };
  struct Case {
    float t1, t2;
    double smallest;
    int exact_from, exact_to;
  };
  for (const Case& matrix : {Case{1.0f, 0.3f, 0.72785, -124, 126}, Case{0.5f, 0.9f, 1.1, -121, 122}}) {
    auto solve = [&](double c) {
      Result r;
      const std::vector<cfloat> t = {{static_cast<float>(matrix.t1 * c), 0.0f},
                                     {static_cast<float>(matrix.t2 * c), 0.0f}};
      MINEIGVL(2, static_cast<float>(2.0 * c), t, 1e-6f, r.eigenvalue, r.v, r.status);
      return r;
    };
    const Result unit = solve(1.0);
    ASSERT_NEAR(unit.eigenvalue, matrix.smallest, 1e-5);
    for (int k = -124; k <= 126; ++k) {
      const Result r = solve(std::ldexp(1.0, k));
      ASSERT_EQ(r.status, 0) << k;
      const float scaled = std::ldexp(unit.eigenvalue, k);
      if (k < matrix.exact_from || k > matrix.exact_to) {
        ASSERT_LE(std::abs(r.eigenvalue - scaled), std::ldexp(dense::kSingleEps, k)) << k;
        continue;
      }
      ASSERT_EQ(r.eigenvalue, scaled) << k;
      const bool unscaled = r.v == unit.v;
      for (std::size_t j = 0; j < 3 && !unscaled && k <= 123; ++j) {
        ASSERT_EQ(r.v[j], cfloat(std::ldexp(unit.v[j].real(), k), 0.0f)) << k << ", element " << j + 1;
      }
    }
    // Strain-like scales in decimal.
    for (const double c : {1e-20, 1e-19, 1e20, 1e30}) {
      const Result r = solve(c);
      EXPECT_EQ(r.status, 0) << c;
      EXPECT_NEAR(r.eigenvalue / c, unit.eigenvalue, 1e-5) << c;
    }
  }
}

TEST(Mineigvl, DegenerateMatrixStopsTheProgram) {
  const std::vector<cfloat> one = {{1.0f, 0.0f}};
  std::vector<cfloat> v(2);
  float eigenvalue = 0.0f;
  int status = 0;
  struct Case {
    const char* name;
    int m;
    float t0;
  };
  for (const Case& c : {Case{"order 0", 0, 2.0f}, Case{"negative order", -2, 2.0f},
                        Case{"zero lag zero", 1, 0.0f}, Case{"singular matrix of ones", 1, 1.0f}}) {
    EXPECT_EQ(stop_text([&] { MINEIGVL(c.m, c.t0, one, 1e-5f, eigenvalue, v, status); }),
              "Matrix degenerates !")
        << c.name;
  }
}

TEST(Mineigvl, IterationCapStopsWithAMessage) {
  const std::vector<cfloat> t = {{0.5f, 0.5f}};
  std::vector<cfloat> v(2);
  float eigenvalue = 0.0f;
  int status = 0;
  for (float eps : {0.0f, -1.0f}) {
    EXPECT_EQ(stop_text([&] { MINEIGVL(1, 3.0f, t, eps, eigenvalue, v, status); }),
              "MINEIGVL: no convergence in 10000 iterations")
        << eps;
  }
}

TEST(Mineigvl, OrderAboveWorkArrayIsRefused) {
  const int m = libfile::kMineigvlMaxOrder + 1;
  const std::vector<cfloat> t(static_cast<std::size_t>(m), cfloat(0.001f, 0.0f));
  std::vector<cfloat> v(static_cast<std::size_t>(m) + 1, kUntouched);
  float eigenvalue = -1.0f;
  int status = 0;
  MINEIGVL(m, 2.0f, t, 1e-5f, eigenvalue, v, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(eigenvalue, -1.0f);
  EXPECT_EQ(v[0], kUntouched);
}

TEST(Mineigvl, LargestOrderWithinTheWorkArray) {
  const int m = libfile::kMineigvlMaxOrder, n = m + 1;
  // 2 I - 0.005 J (J all ones): eigenvalue 2 - 0.005 n = 1 on the vector of
  // ones, 2 on its complement.
  const std::vector<cfloat> t(static_cast<std::size_t>(m), cfloat(-0.005f, 0.0f));
  std::vector<cfloat> v(static_cast<std::size_t>(n));
  float eigenvalue = 0.0f;
  int status = -1;
  MINEIGVL(m, 1.995f, t, 1e-6f, eigenvalue, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(eigenvalue, 1.0, 4.0 * n * dense::kSingleEps * 2.0);
}

TEST(Mineigvl, ShortArraysAreRefused) {
  const std::vector<cfloat> two(2, cfloat(0.1f, 0.0f)), three(3, cfloat(0.1f, 0.0f));
  std::vector<cfloat> v3(3), v4(4);
  float eigenvalue = 0.0f;
  int status = 0;
  EXPECT_THROW(MINEIGVL(3, 2.0f, two, 1e-5f, eigenvalue, v4, status), libfile::FatalError);
  EXPECT_THROW(MINEIGVL(3, 2.0f, three, 1e-5f, eigenvalue, v3, status), libfile::FatalError);
}

}  // namespace
