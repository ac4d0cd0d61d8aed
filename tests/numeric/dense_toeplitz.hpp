// Dense reference for the Toeplitz solvers: the full matrix and a solve by
// Gaussian elimination with partial pivoting, in double.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace dense {

using cfloat = std::complex<float>;
using cdouble = std::complex<double>;

inline constexpr double kSingleEps = std::numeric_limits<float>::epsilon();

// An n x n complex matrix, element (i, j) counted from 0.
struct Matrix {
  explicit Matrix(int order) : n(order), v(static_cast<std::size_t>(order * order)) {}
  cdouble& operator()(int i, int j) { return v[static_cast<std::size_t>(i * n + j)]; }
  cdouble operator()(int i, int j) const { return v[static_cast<std::size_t>(i * n + j)]; }
  int n;
  std::vector<cdouble> v;
};

// T(i,i) = t0, T(i+k,i) = lower(k), T(i,i+k) = upper(k); lags counted from 1.
inline Matrix toeplitz(cfloat t0, std::span<const cfloat> lower, std::span<const cfloat> upper) {
  const int n = static_cast<int>(lower.size()) + 1;
  Matrix a(n);
  for (int i = 0; i < n; ++i) {
    a(i, i) = cdouble(t0.real(), t0.imag());
    for (int k = 1; i + k < n; ++k) {
      a(i + k, i) = cdouble(lower[k - 1].real(), lower[k - 1].imag());
      a(i, i + k) = cdouble(upper[k - 1].real(), upper[k - 1].imag());
    }
  }
  return a;
}

inline Matrix hermitian_toeplitz(float t0, std::span<const cfloat> t) {
  std::vector<cfloat> upper(t.begin(), t.end());
  for (cfloat& e : upper) e = std::conj(e);
  return toeplitz(cfloat(t0, 0.0f), t, upper);
}

inline std::vector<cdouble> solve(Matrix a, std::span<const cfloat> z) {
  const int n = a.n;
  std::vector<cdouble> b(z.begin(), z.end());
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i) {
      if (std::abs(a(i, k)) > std::abs(a(p, k))) p = i;
    }
    for (int j = 0; j < n; ++j) std::swap(a(k, j), a(p, j));
    std::swap(b[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(p)]);
    for (int i = k + 1; i < n; ++i) {
      const cdouble f = a(i, k) / a(k, k);
      for (int j = k; j < n; ++j) a(i, j) -= f * a(k, j);
      b[static_cast<std::size_t>(i)] -= f * b[static_cast<std::size_t>(k)];
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    cdouble s = b[static_cast<std::size_t>(i)];
    for (int j = i + 1; j < n; ++j) s -= a(i, j) * b[static_cast<std::size_t>(j)];
    b[static_cast<std::size_t>(i)] = s / a(i, i);
  }
  return b;
}

inline double max_abs(std::span<const cdouble> v) {
  double m = 0.0;
  for (const cdouble& e : v) m = std::max(m, std::abs(e));
  return m;
}

// max_i |x(i) - reference(i)| / (max_i |reference(i)| n eps), eps that of single.
inline double scaled_error(std::span<const cfloat> x, std::span<const cdouble> reference) {
  double m = 0.0;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    m = std::max(m, std::abs(cdouble(x[i].real(), x[i].imag()) - reference[i]));
  }
  return m / (max_abs(reference) * static_cast<double>(reference.size()) * kSingleEps);
}

// m lags decaying as 0.7^k with random phases: with a zero lag of at least
// 1 + 2 sum |t(k)| the matrix and all its leading blocks are diagonally
// dominant, hence well conditioned.
inline std::vector<cfloat> decaying_lags(int m, std::mt19937& rng) {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<cfloat> t;
  float scale = 1.0f;
  for (int k = 1; k <= m; ++k) {
    scale *= 0.7f;
    t.emplace_back(scale * u(rng), scale * u(rng));
  }
  return t;
}

inline float dominant_zero_lag(std::span<const cfloat> t) {
  float s = 1.0f;
  for (const cfloat& e : t) s += 2.0f * std::abs(e);
  return s;
}

inline std::vector<cfloat> random_vector(int n, std::mt19937& rng) {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<cfloat> z;
  for (int i = 0; i < n; ++i) z.emplace_back(u(rng), u(rng));
  return z;
}

}  // namespace dense
