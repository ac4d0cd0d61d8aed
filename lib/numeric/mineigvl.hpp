// Smallest eigenvalue of a Hermitian Toeplitz matrix by inverse iteration.
#pragma once

#include <complex>
#include <span>

namespace libfile {

// The largest order the private solution array allows.
inline constexpr int kMineigvlMaxOrder = 199;
// The most iterations made before the program is stopped.
inline constexpr int kMineigvlMaxIterations = 10000;

// The matrix is that of HERMTOEP: order m, real zero lag t0, lags t(1..m).
// eps: relative tolerance; the iteration ends when |new - old| < old * eps or
//    when that comparison involves a not-a-number.
// eigenvalue (out): the last Rayleigh quotient; the start value is 20.
// v (out): m + 1 values, an eigenvector for it (its length is not normalised).
// status (out): 0; 1 only for m > kMineigvlMaxOrder, refused without touching
//    eigenvalue or v.
// Stops the program with "Matrix degenerates !" when HERMTOEP fails (m < 1
// included), and with a message of its own after kMineigvlMaxIterations
// iterations without convergence. Not reentrant.
// The sums |y|^2 and Re(y . v) of each iteration are rounded to single
// precision keeping their exponent, so that c T gives c times the eigenvalue
// of T for every c that keeps the lags and the eigenvalue in the normal range.
// Arrays too short for m are refused with FatalError.
void MINEIGVL(int m, float t0, std::span<const std::complex<float>> t, float eps, float& eigenvalue,
              std::span<std::complex<float>> v, int& status);

}  // namespace libfile
