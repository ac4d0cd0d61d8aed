#include "numeric/mineigvl.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "numeric/hermtoep.hpp"
#include "numeric/single_mantissa.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

using cfloat = std::complex<float>;

constexpr const char* kDegenerate = "Matrix degenerates !";

// The solution y(1..m+1) of each iteration, and the iterate of the skew start.
struct MineigvlState {
  std::array<cfloat, kMineigvlMaxOrder + 1> y{};
  std::array<cfloat, kMineigvlMaxOrder + 1> skew_v{};
};
MineigvlState g_state;

void check_lengths(int m, std::size_t t_size, std::size_t v_size) {
  if (t_size < static_cast<std::size_t>(m) || v_size < static_cast<std::size_t>(m) + 1) {
    throw FatalError("Fatal error: MINEIGVL: arrays too short for order " + std::to_string(m));
  }
}

// True when the stop rule holds: |value - old| < old * eps, or a not-a-number.
bool converged(double value, float old, float eps) {
  const double change = std::abs(value - old);
  const double bound = static_cast<double>(old) * eps;
  return !(change >= bound);
}

// v(j) = 1 in the first half, -1 in the mirrored second half, 0 at the centre
// of an odd length: reversed, it changes sign.
void fill_skew_start(std::span<cfloat> v) {
  const std::size_t n = v.size();
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t mirror = n - 1 - j;
    v[j] = cfloat(j < mirror ? 1.0f : (j > mirror ? -1.0f : 0.0f), 0.0f);
  }
}

// Inverse iteration from the start in v. On return eigenvalue holds the last
// Rayleigh quotient and v the last iterate, y divided by its squared norm.
void inverse_iteration(int m, float t0, std::span<const cfloat> t, float eps, float& eigenvalue,
                       std::span<cfloat> v, std::span<cfloat> y, int& status) {
  const std::size_t n = v.size();
  eigenvalue = 20.0f;
  for (int iteration = 0; iteration < kMineigvlMaxIterations; ++iteration) {
    const float old = eigenvalue;
    HERMTOEP(m, t0, t, v, y, status);
    if (status == 1) stop(kDegenerate);
    double sum_y = 0.0, sum_yv = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      const double yr = y[j].real(), yi = y[j].imag();
      sum_y += yr * yr + yi * yi;
      sum_yv += yr * v[j].real() + yi * v[j].imag();
    }
    // Both sums rounded to single precision, keeping their exponent where the
    // single range ends: |y|^2 reaches far beyond it when the eigenvalue does not.
    const double sy = single_mantissa(sum_y), syv = single_mantissa(sum_yv);
    const double reciprocal = 1.0 / sy;
    const double value = syv * reciprocal;
    eigenvalue = static_cast<float>(value);
    for (std::size_t j = 0; j < n; ++j) {
      v[j] =
          cfloat(static_cast<float>(y[j].real() * reciprocal), static_cast<float>(y[j].imag() * reciprocal));
    }
    if (converged(value, old, eps)) return;
  }
  stop("MINEIGVL: no convergence in " + std::to_string(kMineigvlMaxIterations) + " iterations");
}

// True when candidate lies below current by more than candidate * eps plus
// the rounding of the solves, (m + 1) t0 single-precision epsilons; false when
// either is a not-a-number.
bool lower_beyond_tolerance(float candidate, float current, float eps, int m, float t0) {
  const double rounding = (m + 1) * static_cast<double>(std::numeric_limits<float>::epsilon()) * t0;
  return static_cast<double>(current) - candidate > static_cast<double>(candidate) * eps + rounding;
}

}  // namespace

// Index j - 1 holds t(j), v(j) and y(j).
void MINEIGVL(int m, float t0, std::span<const cfloat> t, float eps, float& eigenvalue, std::span<cfloat> v,
              int& status) {
  if (m > kMineigvlMaxOrder) {
    status = 1;
    return;
  }
  if (m < 1) {
    if (m == 0 && !v.empty()) v[0] = cfloat(1.0f, 0.0f);
    eigenvalue = 20.0f;
    stop(kDegenerate);
  }
  check_lengths(m, t.size(), v.size());
  const auto n = static_cast<std::size_t>(m) + 1;
  std::span<cfloat> y(g_state.y.data(), n);
  v = v.first(n);
  // The start of ones is symmetric (reversed and conjugated, it is itself); for
  // real lags the iteration then never leaves the symmetric eigenvectors, and
  // the skew start reaches the others.
  std::fill(v.begin(), v.end(), cfloat(1.0f, 0.0f));
  inverse_iteration(m, t0, t, eps, eigenvalue, v, y, status);
  std::span<cfloat> skew_v(g_state.skew_v.data(), n);
  fill_skew_start(skew_v);
  float skew_eigenvalue = 0.0f;
  inverse_iteration(m, t0, t, eps, skew_eigenvalue, skew_v, y, status);
  if (lower_beyond_tolerance(skew_eigenvalue, eigenvalue, eps, m, t0)) {
    eigenvalue = skew_eigenvalue;
    std::copy(skew_v.begin(), skew_v.end(), v.begin());
  }
}

}  // namespace libfile
