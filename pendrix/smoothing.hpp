// Frequency smoothing of the spectra table.
#pragma once

#include "spectra_table.hpp"

namespace pendrix {

// Replaces every bin i (counted from 1) of every row by the mean of the row's
// unsmoothed bins idx(m), m = i - radius .. i + radius, with idx(m) = m + nfft
// for m <= 0 and m - nfft + 1 for m > nfft (bin 1 is never reached from above).
// Sums in double, means rounded to single. Needs 1 <= radius <= nfft - 1.
void smooth_table(SpectraTable& table, int radius);

}  // namespace pendrix
