// Complete pyramid wavelet transforms: with the loaded filter (WT1, WTN) and
// with the Haar filter (HAAR). In place, single precision; positions counted
// from 1 and the pyramid layout as in docs/design.md, "Conventions".
#pragma once

#include <span>

namespace libfile {

// Pyramid of PWT steps on a(1..n) with the filter that PWTSET loaded: forward
// (direction 0 or more) at the lengths n, n/2, ... down to 4, leaving two smooth
// values in positions 1 and 2; inverse (negative direction) at 4, 8, ... up to n.
// n below 4 leaves the array unchanged. Other lengths than powers of two follow
// the same halving and doubling (12: forward at 12 and 6, inverse at 4 and 8), so
// forward and inverse then do not undo each other. n above 2^30, an array
// shorter than n, or n of 4 or more while no filter is loaded, is refused with
// FatalError.
void WT1(std::span<float> a, int n, int direction);

// Transforms every dimension of a(1..T), T = dims(1)...dims(d), first index
// fastest, that is longer than 4, one line at a time: with HAAR for the filter
// code 2 (directions 1 and -1 only), otherwise with the WT1 level sequence and
// the filter the caller loaded with PWTSET (WTN never loads one).
// Dimensions of 4 or less are left alone; d <= 0 transforms nothing. d or a
// dimension length above 2^30, a dimension length below 1, fewer than d lengths
// or an array shorter than T is refused with FatalError.
void WTN(std::span<float> a, std::span<const int> dims, int d, int code, int direction);

// Orthonormal Haar pyramid on a(1..n) down to one smooth value: forward for the
// direction 1 (pair sums and differences, the second element minus the first,
// each divided by 1.41421354 in double and rounded to single), inverse for -1;
// any other direction leaves the array unchanged. n must be a power of two of at
// least 2: any other length, or an array shorter than n, is refused with
// FatalError.
void HAAR(std::span<float> a, int n, int direction);

// The complete transform that a filter code names: HAAR for the code 2, WT1 with
// the loaded filter for any other code.
void pyramid_transform(std::span<float> a, int n, int code, int direction);

}  // namespace libfile
