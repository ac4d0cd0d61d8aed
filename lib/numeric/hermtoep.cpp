/*
 * Solves a Hermitian Toeplitz system by the Levinson recursion, growing the solution by one order
 * per step. Each step k forms two lag sums in double with lagged_sum: one of the predictor, for
 * the reflection coefficient, and one of the current solution, for the new solution entry. It then
 * updates the error power p, the predictor through reflect_predictor and the solution through
 * extend_solution. The predictor lives in one file-level array that is reused across calls.
 */
#include "numeric/hermtoep.hpp"

#include <array>
#include <string>

#include "numeric/reflection_update.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

using cfloat = std::complex<float>;

// The predictor a(1..m), rewritten at every call.
struct HermtoepState {
  std::array<cfloat, kHermtoepMaxOrder> a{};
};
HermtoepState g_state;

void check_lengths(int m, std::size_t t_size, std::size_t z_size, std::size_t x_size) {
  // A negative m counts as zero lags, yet z and x still need one entry each for x(1).
  const auto lags = static_cast<std::size_t>(m > 0 ? m : 0);
  if (t_size < lags || z_size < lags + 1 || x_size < lags + 1) {
    throw FatalError("Fatal error: HERMTOEP: arrays too short for order " + std::to_string(m));
  }
}

// first * t(k) + sum_{j=1..k-1} v(j) t(k-j), in double.
std::complex<double> lagged_sum(cfloat first, std::span<const cfloat> v, std::span<const cfloat> t, int k) {
  const double fr = first.real(), fi = first.imag();
  const double tkr = t[k - 1].real(), tki = t[k - 1].imag();
  double sr = fr * tkr - fi * tki, si = fr * tki + fi * tkr;
  for (int j = 1; j < k; ++j) {
    const double vr = v[j - 1].real(), vi = v[j - 1].imag();
    const double tr = t[k - j - 1].real(), ti = t[k - j - 1].imag();
    sr += vr * tr - vi * ti;
    si += vr * ti + vi * tr;
  }
  return {sr, si};
}

// x(j) := x(j) + alpha conj(a(k+1-j)), j = 1..k; x(k+1) := alpha.
void extend_solution(std::span<cfloat> x, std::span<const cfloat> a, int k, cfloat alpha) {
  x[k] = alpha;
  const double alr = alpha.real(), ali = alpha.imag();
  for (int j = 1; j <= k; ++j) {
    const double br = a[k - j].real(), bi = -static_cast<double>(a[k - j].imag());
    x[j - 1] = cfloat(static_cast<float>(x[j - 1].real() + (alr * br - ali * bi)),
                      static_cast<float>(x[j - 1].imag() + (alr * bi + ali * br)));
  }
}

}  // namespace

// Index j - 1 holds t(j), a(j), z(j) and x(j).
void HERMTOEP(int m, float t0, std::span<const cfloat> t, std::span<const cfloat> z, std::span<cfloat> x,
              int& status) {
  status = 1;
  // This return comes before the length check, so an oversized m neither throws nor touches x.
  if (m > kHermtoepMaxOrder) return;
  check_lengths(m, t.size(), z.size(), x.size());
  if (t0 == 0.0f) return;
  float p = t0;
  x[0] = cfloat(z[0].real() / t0, z[0].imag() / t0);
  if (m <= 0) return;
  std::span<cfloat> a(g_state.a.data(), static_cast<std::size_t>(m));
  for (int k = 1; k <= m; ++k) {
    const std::complex<double> s1 = lagged_sum(cfloat(1.0f, 0.0f), a, t, k);
    const std::complex<double> s2 = lagged_sum(x[0], x.subspan(1), t, k);
    const double old_power = p;
    const cfloat r(static_cast<float>(-s1.real() / old_power), static_cast<float>(-s1.imag() / old_power));
    const double rr = r.real(), ri = r.imag();
    // Example: t0 = 2 and t(1) = 1 give s1 = 1 at k = 1, then r = -0.5 and p = 2 * 0.75 = 1.5.
    p = static_cast<float>(old_power * (1.0 - rr * rr - ri * ri));
    if (p < 0.0f || p == 0.0f) return;
    a[k - 1] = r;
    // alpha uses the new p and s2, which was formed from x before this step changes it.
    const cfloat alpha(static_cast<float>((z[k].real() - s2.real()) / p),
                       static_cast<float>((z[k].imag() - s2.imag()) / p));
    reflect_predictor(a, k, r);
    extend_solution(x, a, k, alpha);
  }
  status = 0;
}

}  // namespace libfile
