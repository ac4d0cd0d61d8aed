// Frequency smoothing of the spectra table.
#pragma once

#include "spectra_table.hpp"

namespace pendrix {

// Replaces every bin i (counted from 1) of every row by the mean of the row's
// unsmoothed bins i - radius .. i + radius taken circularly: below bin 1 the
// count goes on at bin nfft, above bin nfft at bin 1. Sums in double, means
// rounded to single. Needs 1 <= radius <= nfft - 1.
void smooth_table(SpectraTable& table, int radius);

}  // namespace pendrix
