// Bands of periods to suppress in a transform of n values in transform order:
// bin k (counted from 1) holds frequency (k - 1)/n, bin n + 2 - k is the
// mirror of bin k, bin n/2 + 1 the Nyquist frequency.
#pragma once

#include <span>

namespace libfile {

// A band of periods, in samples: 2 <= min_period < max_period.
struct PeriodBand {
  float min_period = 0.0f;
  float max_period = 0.0f;
};

// trunc(n / period), the quotient in double. Needs period >= 2 (or infinite).
int bin_of_period(int n, float period);

// Bins first..last (counted from 1) of a band: first = max(1, bin_of_period(n,
// max_period)), last = min(n/2, bin_of_period(n, min_period)). The bin number
// itself, not the frequency (k - 1)/n, is compared with the quotients. Empty
// when first > last.
struct BinRange {
  int first = 1;
  int last = 0;
};
BinRange bins_of_band(const PeriodBand& band, int n);

// Multiplies by 0.0 the bins of every band and their mirror bins; bin 1 has no
// mirror and the Nyquist bin is never touched. A bin in several bands ends as
// if zeroed once; an infinite or not-a-number coefficient becomes not a number.
// re, im: the transform, n values each (n even, at most 2^30: FatalError above).
void zero_bands(std::span<float> re, std::span<float> im, int n, std::span<const PeriodBand> bands);

}  // namespace libfile
