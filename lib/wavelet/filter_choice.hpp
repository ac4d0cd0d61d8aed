// Choice of the wavelet filter whose coefficients have the least entropy.
//
// Both routines scan the 17 filter codes 2, 4, ..., 20, 108, ..., 120 in this
// order (2 by HAAR, the others by PWTSET and WT1) on a fresh copy of the signal,
// and keep the first code of least entropy. The coefficient entropy over a set
// of levels is -sum p ln p over the counted coefficients v, p = v^2/E, E their
// energy (shares of 1.0E-35 or less add nothing; E <= 0 gives 0). Level j counts
// the first c_j = int((N div 2^j) * M / N) values of its detail; levels above
// log2 N count nothing. Sums and shares are rounded to single precision where
// they are stored; squares and products are carried in double.
// Both leave the filter area holding the filter of their last PWTSET call.
#pragma once

#include <span>

namespace libfile {

// signal: N values (in, unchanged); m: the number of real samples, 1..n;
// n: the transform length, a power of two of at least 2; levels: the number of
// levels examined; lowest, highest: the window of counted levels (both ends
// included); code (out): the code of least entropy over the levels j with
// 1 <= j <= levels and lowest <= j <= highest (2 when nothing is counted).
// n, m or a signal shorter than n out of these limits: FatalError.
void FORD(std::span<const float> signal, int m, int n, int levels, int lowest, int highest, int& code);

// Chooses the filter of the mean-free signal scaled to a largest magnitude of 1,
// then repeatedly removes the coefficients above the universal threshold (and
// every coefficient as large as the largest one below it), transforms the rest
// back and chooses again, until a pass finds nothing significant (k = 0: last =
// that pass's code), finds all or all but one coefficient significant (last =
// first), or 1000 passes have removed coefficients (last = first).
// signal: m values (in, unchanged); n: the transform length, a power of two of
// at least 2, m in 1..n (FatalError otherwise); levels: the number of levels
// counted, from 1; first, last (out): the codes chosen.
void FINDWORD(std::span<const float> signal, int m, int n, int levels, int& first, int& last);

}  // namespace libfile
