// Solution of a general complex Toeplitz system by a two-sided Levinson recursion.
#pragma once

#include <complex>
#include <span>

namespace libfile {

// The largest order the private predictor arrays allow.
inline constexpr int kToeplitzMaxOrder = 200;

// Solves T x = z for the (m+1)x(m+1) matrix with T(i,i) = t0, T(i+k,i) = tf(k)
// below the diagonal and T(i,i+k) = tr(k) above it (no conjugates).
// m: the order, 1..kToeplitzMaxOrder.
// t0: the complex zero lag; tf, tr: the lower and upper lags, at least m
//    values each (in).
// z: the right side, m + 1 values (in); x: the solution, m + 1 values (out).
// status (out): 0 on success; 1 when t0 = 0 or m > kToeplitzMaxOrder (x not
//    touched), when m < 1 (x(1) = z(1)/t0), or when the error power became the
//    complex zero at step k (x(1..k) solve the leading k x k system).
// Divisions by a complex d multiply by conj(d) and by 1/|d|^2 held in double.
// Not reentrant: the predictors live in private storage.
// Arrays too short for m are refused with FatalError.
void TOEPLITZ(int m, std::complex<float> t0, std::span<const std::complex<float>> tf,
              std::span<const std::complex<float>> tr, std::span<const std::complex<float>> z,
              std::span<std::complex<float>> x, int& status);

}  // namespace libfile
