// High-pass filtering by the orthogonal wavelet transform.
#pragma once

#include <span>

namespace libfile {

// Keeps the finest levels of the wavelet transform of signal(1..n0) and zeroes
// every coarser level together with the smooth part, in place.
// n0: 1..2^30 samples; the transform is over the least power of two N >= n0,
//    the signal padded with zeros; positions 1..n0 are written back.
// code: the filter code (2: HAAR; any other: PWTSET on a copy, then WT1); a
//    code without a table stops in PWTSET before the signal changes.
// cut: levels 1..w are kept, w the cut truncated toward zero. When the fraction
//    f = int(1000 (cut - w)) is not 0, level w + 1 is kept in part: its block is
//    transformed again and only the share f/1000 in eighths is kept (125, 250,
//    ..., 875; any other fraction keeps the level whole); every coarser level is
//    zeroed. A cut with w >= log2 N zeroes nothing. For n0 = 1 there are no
//    levels and the signal comes back unchanged.
// Refused with FatalError, before anything changes: n0 outside 1..2^30, a signal
// shorter than n0, a cut that is not a number, and a partial level too short for
// its fraction (375 and 625 need 4 values, 8 with the code 2; 750 and 875 need 4
// with the code 2).
void WAVEHIGHPASS(std::span<float> signal, int n0, int code, float cut);

}  // namespace libfile
