/*
 * Turns bands of periods into ranges of transform bins and zeroes those bins together with their
 * mirror bins.
 */
#include "numeric/period_band.hpp"

#include <algorithm>
#include <cstddef>

#include "numeric/length_limit.hpp"

namespace libfile {

namespace {

void zero_bin(std::span<float> re, std::span<float> im, std::size_t index) {
  // A product rather than an assignment, so a negative finite value becomes -0.0.
  re[index] *= 0.0f;
  im[index] *= 0.0f;
}

}  // namespace

// Truncates toward zero, e.g. n = 100 and period 30 give 3.33, so bin 3.
int bin_of_period(int n, float period) { return static_cast<int>(static_cast<double>(n) / period); }

BinRange bins_of_band(const PeriodBand& band, int n) {
  // E.g. n = 100 and band 10..25: first = max(1, 4) = 4, last = min(50, 10) = 10.
  return {std::max(1, bin_of_period(n, band.max_period)), std::min(n / 2, bin_of_period(n, band.min_period))};
}

void zero_bands(std::span<float> re, std::span<float> im, int n, std::span<const PeriodBand> bands) {
  refuse_beyond_length_limit("zero_bands", "n", n);
  for (const PeriodBand& band : bands) {
    const BinRange bins = bins_of_band(band, n);
    // Bin k is index k - 1; its mirror n + 2 - k is index n + 1 - k.
    for (int k = bins.first; k <= bins.last; ++k) {
      zero_bin(re, im, static_cast<std::size_t>(k - 1));
      // E.g. n = 100 and k = 4: the mirror is bin 98, which is index 97.
      if (k >= 2) zero_bin(re, im, static_cast<std::size_t>(n + 1 - k));
    }
  }
}

}  // namespace libfile
