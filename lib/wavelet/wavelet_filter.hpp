// The wavelet filter area and one level of the periodic orthogonal two-channel
// filter bank.
//
// Positions are counted from 1 in these comments; the pyramid layout is that of
// docs/design.md, "Conventions".
//
// The filter area is one per program, all zero at the start, written only by
// PWTSET and read only by PWT: every PWT call uses the filter of the last
// PWTSET call, whoever made it. The Haar filter (code 2) has no table: callers
// use HAAR for it.
#pragma once

#include <span>

namespace libfile {

// Loads the filter area for a filter code (in/out): the low-pass table of the
// code, the high-pass mirror HICOEF(j) = (-1)^(j-1) LOCOEF(NCOEF + 1 - j), the
// length NCOEF and both window offsets, minus half the filter length.
// A code above 100 is rewritten to the filter length (code - 100); callers that
// need their code afterwards pass a copy. A code without a table (2, 0 and
// below, 100 included) stops the program with "unimplemented value n in pwtset"
// and leaves no filter loaded; the caller's variable is unchanged.
void PWTSET(int& code);

// One level of the filter bank on a(1..n), in place, with the loaded filter:
// the analysis step (smooth half in 1..n/2, detail half in n/2 + 1..n) for a
// direction of 0 or more, the synthesis step for a negative direction.
// n below 4 leaves the array unchanged; n above 2^30, a shorter array than n, or
// a call while no filter is loaded (before any PWTSET, or after one that stopped
// and whose stop was caught), is refused with FatalError.
// The filter window wraps around the ends (index AND n - 1), so n is meant to
// be a power of two; other lengths stay in bounds but are no filter bank.
// Each term is formed and added in double; every partial sum is rounded to
// single precision where it is stored, in the fixed order k rising, low-pass
// term before high-pass term.
void PWT(std::span<float> a, int n, int direction);

}  // namespace libfile
