// Heap sort into ascending order, in place, in three variants: single-precision
// keys alone, single-precision keys with an integer companion array permuted
// along with them, and double-precision keys with a companion.
//
// Positions are counted from 1 in these comments (docs/design.md, "Conventions").
// Positions 1..m form a max-heap when every key is not smaller than the keys at
// its children 2p and 2p + 1 (those within m). The sort is not stable: equal
// keys may change their relative order, and the companion shows it. Comparisons
// that meet a not-a-number are false, so such keys never stop a sift; the
// result is then not sorted, but every routine ends.
//
// Every count or position above 2^30, or one that would reach past the end of an
// array, is refused with FatalError naming the routine; nothing is allocated.
#pragma once

#include <cstdint>
#include <span>

namespace libfile {

// Sorts keys(1..n) ascending. n of 1 or less: nothing is done.
void TREEUP(std::span<float> keys, int n);
// Restores the heap on positions 1..m after position 1 was replaced. m < 2: nothing.
void DOWN(std::span<float> keys, int m);
// Moves the key at position i (i >= 1) up while it is larger than its parent.
void UP(std::span<float> keys, int i);
void SWAP(float& a, float& b);

// As above; every exchange of two keys exchanges their companions too.
void MTREEUP(std::span<float> keys, std::span<std::int32_t> companion, int n);
void MDOWN(std::span<float> keys, std::span<std::int32_t> companion, int m);
void MUP(std::span<float> keys, std::span<std::int32_t> companion, int i);
void MSWAP(float& a, float& b, std::int32_t& ia, std::int32_t& ib);

// As above with double-precision keys.
void MTREEUP8(std::span<double> keys, std::span<std::int32_t> companion, int n);
void MDOWN8(std::span<double> keys, std::span<std::int32_t> companion, int m);
void MUP8(std::span<double> keys, std::span<std::int32_t> companion, int i);
void MSWAP8(double& a, double& b, std::int32_t& ia, std::int32_t& ib);

}  // namespace libfile
