// Solution of a Hermitian Toeplitz system by the Levinson recursion.
#pragma once

#include <complex>
#include <span>

namespace libfile {

// The largest order the private predictor array allows.
inline constexpr int kHermtoepMaxOrder = 200;

// Solves T x = z for the (m+1)x(m+1) matrix with T(i,i) = t0, T(i+k,i) = t(k)
// below the diagonal and T(i,i+k) = conj(t(k)) above it.
// m: the order, 1..kHermtoepMaxOrder.
// t0: the real zero lag; t: the lags t(1..m), at least m values (in).
// z: the right side, m + 1 values (in); x: the solution, m + 1 values (out).
// status (out): 0 on success; 1 when t0 = 0 or m > kHermtoepMaxOrder (x not
//    touched), when m < 1 (x(1) = z(1)/t0), or when the error power fell to zero
//    or below at step k (x(1..k) solve the leading k x k system). A power that
//    is not a number does not stop the recursion.
// Not reentrant: the predictor lives in private storage.
// Arrays too short for m are refused with FatalError.
void HERMTOEP(int m, float t0, std::span<const std::complex<float>> t, std::span<const std::complex<float>> z,
              std::span<std::complex<float>> x, int& status);

}  // namespace libfile
