// Band series per wavelet level: the detail of each level in a window of levels,
// split into B = 1, 2, 4 or 8 sub-bands by wavelet transforms of the detail
// itself, each band written as one row of a band array on the half-rate grid.
//
// Arguments, the same for the four routines:
// signal: n0 values (in, unchanged); the transform is over the least power of
//    two N >= n0, the signal padded with zeros.
// n0: at least 2 (and at most 2^30).
// code: the filter code (2: HAAR; any other: PWTSET on a copy, then WT1); a
//    code without a table stops in PWTSET before any row is written.
// first_level, last_level: the window j1..j2 of levels, 1 <= j1 <= j2.
// rows: R, the leading dimension of the band array, 1..2^30.
// min_count: M, at least 1: level j is kept while its real-data count
//    int((N div 2^j) * r), r = n0/N in single precision, is at least B*M; the
//    window ends before the first level that fails.
// bands (out): R x (n0 div 2) values, element (k, t) at position k + (t-1)R;
//    row B(j - j1) + b holds band b of level j, column t the samples 2t-1, 2t.
//    Coefficient c of level j fills the columns (c-1)2^(j-1)+1 .. c 2^(j-1).
// row_count (out): K, B times the number of kept levels, or R when the band
//    array filled up; writing stops after row R, also inside a level when R is
//    not a multiple of B.
// Refused with FatalError before anything is written: arguments outside these
// limits, a signal shorter than n0 or a band array shorter than R (n0 div 2).
// The bands of a level add up to its detail, to within single-precision rounding.
// Each band holds one run of frequencies of the level's octave, 1/B of it wide:
// from the top down, bands 1, 2, ..., B, except that bands 7 and 8 of
// ORTWAVEPACKET8 are the lowest and the second lowest.
#pragma once

#include <span>

namespace libfile {

void ORTWAVEPACKET1(std::span<const float> signal, int n0, int code, int first_level, int last_level,
                    int rows, int min_count, std::span<float> bands, int& row_count);
void ORTWAVEPACKET2(std::span<const float> signal, int n0, int code, int first_level, int last_level,
                    int rows, int min_count, std::span<float> bands, int& row_count);
void ORTWAVEPACKET4(std::span<const float> signal, int n0, int code, int first_level, int last_level,
                    int rows, int min_count, std::span<float> bands, int& row_count);
void ORTWAVEPACKET8(std::span<const float> signal, int n0, int code, int first_level, int last_level,
                    int rows, int min_count, std::span<float> bands, int& row_count);

}  // namespace libfile
