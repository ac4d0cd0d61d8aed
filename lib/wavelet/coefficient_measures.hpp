// Measures of wavelet coefficients behind the filter choice: which of them are
// counted, their entropy, and how many stand above the universal threshold.
// Single-precision values; each square, product and quotient is carried in
// double and rounded to single precision only where a result is stored.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace libfile {

// A run of counted positions of a transformed array: the 0-based first index
// and the number of positions.
struct CountedRun {
  std::size_t first;
  std::size_t count;
};

// The counted coefficients of the levels lowest..highest (j = 1 the finest) of
// a pyramid of n = 2^L values whose first m are real samples: the first
// c_j = int((n div 2^j) * m / n) values of the level-j detail. Levels below 1
// or above L count nothing.
std::vector<CountedRun> counted_runs(int m, int n, int lowest, int highest);

// -sum p ln p over the counted values v, p = v^2/E rounded to single, E their
// energy summed in single; shares of 1.0E-35 or less add nothing. 0 when E is
// not greater than 0.
float coefficient_entropy(std::span<const float> c, std::span<const CountedRun> runs);

// The number k of the magnitudes d(1..n), sorted ascending, that stand above
// the universal threshold, counted from the largest down: d(n - k)^2 is tested
// against 2 ln(n - k) / (n - k) times the energy of d(1..n - k), kept in single.
// The count stops at the first magnitude that does not exceed it; 0 <= k <= n.
int significant_count(std::span<const float> d);

}  // namespace libfile
