// Square-root-free Cholesky solver for a packed Hermitian system M x = b.
#pragma once

#include <complex>
#include <cstddef>
#include <limits>
#include <span>

namespace libfile {

// The smallest pivot CHOLESKY and cholesky_batch take: the smallest normal
// single-precision value. A smaller one would be stored with fewer digits.
inline constexpr double kSmallestPivot = std::numeric_limits<float>::min();

// The elements of a packed matrix of order n >= 0: n(n+1)/2, formed in 64 bits.
constexpr std::size_t packed_size(int n) {
  return static_cast<std::size_t>(n) * (static_cast<std::size_t>(n) + 1) / 2;
}

// n: the order, 1..2^30 (any other order is refused with FatalError).
// eps: relative threshold for the pivots.
// a: packed upper triangle, element (i, j), i <= j, at position
//    i + j(j-1)/2 counted from 1; n(n+1)/2 values (in: M; out: the factors).
// b: n values (in: the right side; out: the solution).
// istat (out): 0 when every pivot exceeded |eps * M(j,j)|; -1 when a pivot was
//    zero, negative, not a number or below the normal single range
//    (kSmallestPivot; b unchanged, a partly factorised); j > 0
//    when step j was the first with a positive pivot at or below its threshold
//    (the solution is returned all the same).
// Sums in double; multipliers, pivots and solution stored in single.
void CHOLESKY(int n, float eps, std::span<std::complex<float>> a, std::span<std::complex<float>> b,
              int& istat);

}  // namespace libfile
