#include "band_removal.hpp"

#include <cstddef>

namespace ulvane {

namespace {

// The factor of bin i (counted from 1): 0.0 inside a band, 1.0 outside.
float bin_factor(int i, std::span<const PeriodBand> bands, int n) {
  const int half = n / 2;
  float factor = 1.0f;
  for (const PeriodBand& band : bands) {
    // Periods are at least 2, so both quotients lie in [0, n/2].
    int k1 = static_cast<int>(n / static_cast<double>(band.max_period));
    if (k1 < 1) k1 = 1;
    int k2 = static_cast<int>(n / static_cast<double>(band.min_period));
    if (k2 > half) k2 = half;
    if (k1 <= i && i <= k2) factor *= 0.0f;
  }
  return factor;
}

}  // namespace

void REMOVE(std::span<float> re, std::span<float> im, std::span<const PeriodBand> bands, int n) {
  // Bin i counted from 1 is index i - 1; its mirror n + 2 - i is index n + 1 - i.
  for (int i = 1; i <= n / 2; ++i) {
    const float factor = bin_factor(i, bands, n);
    const std::size_t bin = static_cast<std::size_t>(i) - 1;
    re[bin] *= factor;
    im[bin] *= factor;
    if (i >= 2) {
      const std::size_t mirror = static_cast<std::size_t>(n + 1 - i);
      re[mirror] *= factor;
      im[mirror] *= factor;
    }
  }
}

}  // namespace ulvane
