/*
 * Runs the Levinson recursion on a in place: each step divides the partial correlation of the
 * filter with the lags by the error power to get a reflection coefficient, shrinks the power by 1
 * - |r|^2, stores r as a(k) and hands a and r to reflect_predictor.
 */
#include "numeric/levinson.hpp"

#include <string>

#include "numeric/length_limit.hpp"
#include "numeric/reflection_update.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

using cfloat = std::complex<float>;

void check_lengths(int m, std::size_t t_size, std::size_t a_size) {
  const auto needed = static_cast<std::size_t>(m);
  if (t_size < needed || a_size < needed) {
    throw FatalError("Fatal error: LEVINSON: arrays too short for order " + std::to_string(m));
  }
}

// t(k) + sum_{j=1..k-1} a(j) t(k-j), in double.
std::complex<double> partial_correlation(std::span<const cfloat> t, std::span<const cfloat> a, int k) {
  // Starts from t(k) at index k - 1; a(1..k-1) still hold the filter of order k - 1.
  double sr = t[k - 1].real(), si = t[k - 1].imag();
  for (int j = 1; j < k; ++j) {
    const double ar = a[j - 1].real(), ai = a[j - 1].imag();
    const double tr = t[k - j - 1].real(), ti = t[k - j - 1].imag();
    sr += ar * tr - ai * ti;
    si += ar * ti + ai * tr;
  }
  return {sr, si};
}

}  // namespace

// Index j - 1 holds a(j) and t(j).
void LEVINSON(int m, float t0, std::span<const cfloat> t, float& p, std::span<cfloat> a, int& status) {
  refuse_beyond_length_limit("LEVINSON", "m", m);
  p = t0;
  status = 0;
  if (m <= 0) return;
  check_lengths(m, t.size(), a.size());
  for (int k = 1; k <= m; ++k) {
    const std::complex<double> s = partial_correlation(t, a, k);
    const double power = p;
    // r is rounded to single before the power update reads it, so p follows the stored
    // coefficient.
    const cfloat r(static_cast<float>(-s.real() / power), static_cast<float>(-s.imag() / power));
    const double rr = r.real(), ri = r.imag();
    p = static_cast<float>(power * (1.0 - rr * rr - ri * ri));
    // Written negated so that a zero, negative or not-a-number power all stop here, before a(k) is
    // written.
    if (!(p > 0.0f)) {
      status = 1;
      return;
    }
    a[k - 1] = r;
    reflect_predictor(a, k, r);
  }
}

}  // namespace libfile
