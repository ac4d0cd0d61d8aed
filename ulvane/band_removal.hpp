// Zeroing of period bands in a transform.
#pragma once

#include <span>

#include "settings.hpp"

namespace ulvane {

// Multiplies by 0.0 every bin i = 1..n/2 that lies in a band, k1 <= i <= k2
// with k1 = max(1, int(n / max period)) and k2 = min(n/2, int(n / min period)),
// and its mirror bin n + 2 - i. Bin i holds frequency (i-1)/n; the Nyquist bin
// n/2 + 1 is never touched. re, im: the transform, n values each.
void REMOVE(std::span<float> re, std::span<float> im, std::span<const PeriodBand> bands, int n);

}  // namespace ulvane
