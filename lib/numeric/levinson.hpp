// Prediction-error filter from autocorrelation lags (Levinson recursion).
#pragma once

#include <complex>
#include <span>

namespace libfile {

// m: the order, at most 2^30 (FatalError above); m <= 0 is taken as 0.
// t0: the zero lag; t: the lags t(1..m), at least m values (in).
// p (out): the prediction-error power.
// a (out): the filter coefficients a(1..m), at least m values; a(0) = 1 is
//    implied. They satisfy sum_{j=0..m} a(j) r(i-j) = 0, i = 1..m, with r(0) = t0,
//    r(k) = t(k), r(-k) = conj(t(k)).
// status (out): 0; 1 when the power at step k was not positive (zero, negative
//    or not a number): then a(1..k-1) hold the filter of order k - 1, a(k) is
//    not written and p holds the failed power.
// Arrays too short for m are refused with FatalError.
void LEVINSON(int m, float t0, std::span<const std::complex<float>> t, float& p,
              std::span<std::complex<float>> a, int& status);

}  // namespace libfile
