// The period or frequency of a bin of the cross-periodogram file.
#pragma once

#include "sampling.hpp"

namespace pendrix {

// Bin i (counted from 1, 2 <= i <= nfft) in the unit of the sampling interval,
// as a period or a frequency as s.frequencies says, unrounded.
// Real series: bin i has period nfft dt / (i - 1).
// Complex series: the bins are in transform order around the demodulation
// frequency, so bin i lies s = i - 1 steps above it for i <= nfft/2 + 1 and
// s = i - 1 - nfft steps (below) after that; its frequency is
// (1/T_d + s / (nfft decimation)) / dt.
double abscissa(const Sampling& s, int nfft, int i);

}  // namespace pendrix
