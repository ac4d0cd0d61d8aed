#include "numeric/mineigvl.hpp"

#include <array>
#include <cmath>
#include <string>

#include "numeric/hermtoep.hpp"
#include "numeric/single_mantissa.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

using cfloat = std::complex<float>;

constexpr const char* kDegenerate = "Matrix degenerates !";

// The solution y(1..m+1) of each iteration.
struct MineigvlState {
  std::array<cfloat, kMineigvlMaxOrder + 1> y{};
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
  eigenvalue = 20.0f;
  for (cfloat& e : v) e = cfloat(1.0f, 0.0f);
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

}  // namespace libfile
