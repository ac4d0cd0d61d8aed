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
// Two inverse iterations run, each until |new - old| < old * eps or that
// comparison involves a not-a-number: the first from the vector of ones, the
// second from the skew start (1, ..., 1, [0,] -1, ..., -1). Real lags make
// every eigenvector symmetric or skew, and an iteration never leaves the
// symmetry of its start; the skew start finds the skew ones. The second result
// replaces the first only when it is lower by more than its own value times
// eps plus (m + 1) t0 times the single-precision epsilon (the rounding of the
// solves); otherwise the first result stands unchanged, bit for bit.
// eps: relative tolerance. The stop rule bounds only the last change, which
//    shrinks by (l1/l2)^2 per iteration once v lies along the eigenvector (l1 <
//    l2 the two smallest eigenvalues): the relative error is then about
//    eps l2^2 / (l2^2 - l1^2), eps l1 / (2 (l2 - l1)) when they lie close
//    together; with eps = 1e-6 and l2 = 1.001 l1, about 5e-4. When l2 - l1 is
//    below about l1 sqrt(eps), or the start holds little of the eigenvector,
//    the result may stop anywhere between l1 and l2.
// eigenvalue (out): the last Rayleigh quotient of the chosen iteration; each
//    iteration starts from the value 20.
// v (out): m + 1 values, an eigenvector for it (its length is not normalised).
// status (out): 0; 1 only for m > kMineigvlMaxOrder, refused without touching
//    eigenvalue or v.
// Stops the program with "Matrix degenerates !" when HERMTOEP fails (m < 1
// included), and with a message of its own when either iteration runs
// kMineigvlMaxIterations times without convergence. Not reentrant.
// The sums |y|^2 and Re(y . v) of each iteration are rounded to single
// precision keeping their exponent, so that c T gives c times the eigenvalue
// of T for every c that keeps the lags and the eigenvalue in the normal range:
// bit for bit while the elements of v stay in that range, within a unit in the
// last place near its ends, where elements that are only rounding (2^-27 of
// the others, as the middle one of a skew v) leave it.
// Arrays too short for m are refused with FatalError.
void MINEIGVL(int m, float t0, std::span<const std::complex<float>> t, float eps, float& eigenvalue,
              std::span<std::complex<float>> v, int& status);

}  // namespace libfile
