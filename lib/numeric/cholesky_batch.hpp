// Eight independent packed Hermitian systems of one order, solved side by side
// one system per vector lane, each exactly as CHOLESKY solves it: the same
// operations in the same order, double where CHOLESKY carries double, rounded
// to single where it stores. Solutions, factors and statuses are bit-identical
// to eight calls of CHOLESKY.
#pragma once

#include <span>

#include "numeric/instruction_set.hpp"

namespace libfile {

constexpr int kCholeskyLanes = 8;

// Storage is lane-minor: value v (counted from 0) of system l sits at
// v * kCholeskyLanes + l.
// n: the order, 1..2^30 (any other order is refused with FatalError).
// eps: relative threshold for the pivots, as in CHOLESKY.
// a_re, a_im: the packed matrices, n(n+1)/2 values per system (in: M; out:
//    the factors, or the partial factors where the status is -1).
// b_re, b_im: n values per system (in: the right sides; out: the solutions,
//    unchanged where the status is -1).
// istat (out): kCholeskyLanes statuses, each as CHOLESKY's.
// Every lane is solved; a caller with fewer systems ignores the others.
// Orders up to 16 go side by side in vector lanes, larger ones lane by lane.
void cholesky_batch(int n, float eps, std::span<float> a_re, std::span<float> a_im, std::span<float> b_re,
                    std::span<float> b_im, std::span<int> istat);

namespace detail {
// cholesky_batch in the given instruction set instead of the widest the
// processor runs; the bits are the same. For tests. False, and nothing
// changed, when the processor lacks the set.
bool cholesky_batch_on(InstructionSet set, int n, float eps, std::span<float> a_re, std::span<float> a_im,
                       std::span<float> b_re, std::span<float> b_im, std::span<int> istat);
}  // namespace detail

}  // namespace libfile
