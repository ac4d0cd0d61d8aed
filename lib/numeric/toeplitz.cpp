#include "numeric/toeplitz.hpp"

#include <array>
#include <string>

#include "runtime/termination.hpp"

namespace libfile {

namespace {

using cfloat = std::complex<float>;
using cdouble = std::complex<double>;

// The forward predictor a(1..m) and the backward predictor b(1..m), rewritten
// at every call.
struct ToeplitzState {
  std::array<cfloat, kToeplitzMaxOrder> a{};
  std::array<cfloat, kToeplitzMaxOrder> b{};
};
ToeplitzState g_state;

void check_lengths(int m, std::size_t tf_size, std::size_t tr_size, std::size_t z_size, std::size_t x_size) {
  const auto lags = static_cast<std::size_t>(m > 0 ? m : 0);
  if (tf_size < lags || tr_size < lags || z_size < lags + 1 || x_size < lags + 1) {
    throw FatalError("Fatal error: TOEPLITZ: arrays too short for order " + std::to_string(m));
  }
}

cdouble widen(cfloat v) { return {v.real(), v.imag()}; }

cfloat round_to_single(cdouble v) { return {static_cast<float>(v.real()), static_cast<float>(v.imag())}; }

// u * v written out in double.
cdouble product(cdouble u, cdouble v) {
  return {u.real() * v.real() - u.imag() * v.imag(), u.real() * v.imag() + u.imag() * v.real()};
}

// u / d as u * conj(d) * (1 / |d|^2), the reciprocal held in double.
cdouble quotient(cdouble u, cfloat d) {
  const double dr = d.real(), di = d.imag();
  const double reciprocal = 1.0 / (dr * dr + di * di);
  return {(u.real() * dr + u.imag() * di) * reciprocal, (u.imag() * dr - u.real() * di) * reciprocal};
}

// first * lags(k) + sum_{j=1..k-1} v(j) lags(k-j), in double.
cdouble lagged_sum(cfloat first, std::span<const cfloat> v, std::span<const cfloat> lags, int k) {
  cdouble s = product(widen(first), widen(lags[k - 1]));
  for (int j = 1; j < k; ++j) s += product(widen(v[j - 1]), widen(lags[k - j - 1]));
  return s;
}

// b(j) := b(j) + r1 a(k-j) and a(k-j) := a(k-j) + r2 b(j), j = 1..k-1, every
// right side taken before the step.
void raise_predictors(std::span<cfloat> a, std::span<cfloat> b, int k, cfloat r1, cfloat r2) {
  for (int j = 1; j < k; ++j) {
    const cdouble bj = widen(b[j - 1]), akj = widen(a[k - j - 1]);
    b[j - 1] = round_to_single(bj + product(widen(r1), akj));
    a[k - j - 1] = round_to_single(akj + product(widen(r2), bj));
  }
}

// x(j) := x(j) + alpha a(k+1-j), j = 1..k; x(k+1) := alpha.
void extend_solution(std::span<cfloat> x, std::span<const cfloat> a, int k, cfloat alpha) {
  x[k] = alpha;
  for (int j = 1; j <= k; ++j)
    x[j - 1] = round_to_single(widen(x[j - 1]) + product(widen(alpha), widen(a[k - j])));
}

}  // namespace

// Index j - 1 holds tf(j), tr(j), a(j), b(j), z(j) and x(j).
void TOEPLITZ(int m, cfloat t0, std::span<const cfloat> tf, std::span<const cfloat> tr,
              std::span<const cfloat> z, std::span<cfloat> x, int& status) {
  status = 1;
  if (m > kToeplitzMaxOrder) return;
  check_lengths(m, tf.size(), tr.size(), z.size(), x.size());
  if (t0.real() == 0.0f && t0.imag() == 0.0f) return;
  cfloat p = t0;
  x[0] = round_to_single(quotient(widen(z[0]), t0));
  if (m <= 0) return;
  std::span<cfloat> a(g_state.a.data(), static_cast<std::size_t>(m));
  std::span<cfloat> b(g_state.b.data(), static_cast<std::size_t>(m));
  const cfloat one(1.0f, 0.0f);
  for (int k = 1; k <= m; ++k) {
    const cdouble s1 = lagged_sum(one, b, tf, k);
    const cdouble s2 = lagged_sum(one, a, tr, k);
    const cdouble s3 = lagged_sum(x[0], x.subspan(1), tf, k);
    const cfloat r1 = round_to_single(-quotient(s1, p));
    const cfloat r2 = round_to_single(-quotient(s2, p));
    p = round_to_single(product(widen(p), 1.0 - product(widen(r1), widen(r2))));
    if (p.real() == 0.0f && p.imag() == 0.0f) return;
    a[k - 1] = r2;
    b[k - 1] = r1;
    const cfloat alpha = round_to_single(quotient(widen(z[k]) - s3, p));
    raise_predictors(a, b, k, r1, r2);
    extend_solution(x, a, k, alpha);
  }
  status = 0;
}

}  // namespace libfile
