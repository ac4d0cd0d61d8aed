// Inverse spectral density matrix of a multichannel autoregressive model.
#pragma once

#include <complex>
#include <span>

namespace libfile {

// Fits an autoregressive model of order k to n series by the multichannel
// Levinson recursion (forward and backward filters) on the lagged covariances
// R_m(i, j) = (1/l) sum_t x(i, t) x(j, t-m), means not removed, and writes
//   result = 2 pi A(w)^H V^-1 A(w),  A(w) = I + sum_k A_k exp(-i k w),
// the inverse of the model's spectral density matrix at the angular
// frequency w.
// k: the model order, 1..2^30; n: the channels, 1..2^30; l: the samples,
//    0..2^30 (l = 0 makes every element a not-a-number).
// data: n * l values (in), value of series i at instant t at index
//    (i-1) + (t-1) n.
// omega: radians per sample; unless 0 < omega < pi (pi in single precision)
//    the program stops with "Wrong frequency value !".
// result: n * n complex values (out), element (a, b) at index (a-1) + (b-1) n;
//    Hermitian, element (b, a) the exact conjugate of element (a, b).
// A degenerate error covariance writes the line of MATRINV and the result is
// meaningless. Sums in double, every stored matrix element in single; a
// covariance's sum beyond the single range keeps its exponent until it is
// divided by l. When the largest covariance reaches 2^120, the covariances are
// scaled by the power of two that brings it below, before the recursion, and
// the result back after it, which is exact: data up to the top of the single
// range give the result wherever it lies in the normal range. Smaller
// covariances are not scaled.
// Counts outside the ranges above and arrays too short are refused with
// FatalError.
void INVSPMATR(int k, int n, int l, std::span<const float> data, float omega,
               std::span<std::complex<float>> result);

}  // namespace libfile
