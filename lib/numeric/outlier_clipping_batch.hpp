// Clipping of outliers on up to kClipLanes rows stored side by side, one row
// per vector lane, each row cleaned exactly as clip_outliers cleans it: the
// same operations in the same order, double where it carries double, rounded
// to single where it stores. The values are bit-identical to clip_outliers.
#pragma once

#include <span>

#include "numeric/instruction_set.hpp"
#include "numeric/outlier_clipping.hpp"

namespace libfile {

constexpr int kClipLanes = 16;

// values: n * kClipLanes values, value i (counted from 0) of row r at
// i * kClipLanes + r (in/out). Every lane is cleaned; a caller with fewer rows
// fills the others with zeros (a not-a-number in any lane ends the run).
// n, passes, count: as in clip_outliers. A not-a-number reaching the square
// root ends the run with MathDomainError; the lanes are then left part-cleaned.
void clip_outliers_batch(std::span<float> values, int n, int passes, ClipCount count);

namespace detail {
// clip_outliers_batch in the given instruction set instead of the widest the
// processor runs; the bits are the same. For tests. False, and nothing
// changed, when the processor lacks the set.
bool clip_outliers_batch_on(InstructionSet set, std::span<float> values, int n, int passes, ClipCount count);
}  // namespace detail

}  // namespace libfile
