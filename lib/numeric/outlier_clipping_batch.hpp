// Clipping of outliers on up to kClipLanes rows stored side by side, one row
// per vector lane, each row cleaned exactly as clip_outliers cleans it: the
// same operations in the same order, double where it carries double, rounded
// to single where it stores. The values are bit-identical to clip_outliers.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>

#include "numeric/instruction_set.hpp"
#include "numeric/outlier_clipping.hpp"

namespace libfile {

// The most rows one call cleans.
constexpr int kClipLanes = 16;

// The lane count for `rows` rows (1..kClipLanes): 8 for up to eight rows,
// else 16; these two are the only counts a call takes. (A few rows cost less
// cleaned in place by clip_outliers than copied into lanes.)
constexpr int clip_lane_count(int rows) { return rows <= 8 ? 8 : kClipLanes; }

namespace detail {
// Throws FatalError: `lanes` is not a lane count of clip_lane_count.
[[noreturn]] void refuse_lane_count(int lanes);
}  // namespace detail

// Calls f(std::integral_constant<int, L>{}) with L = `lanes`, a count of
// clip_lane_count; any other count is refused with FatalError.
template <class F>
decltype(auto) with_clip_lanes(int lanes, F&& f) {
  if (lanes == 8) return f(std::integral_constant<int, 8>{});
  if (lanes == kClipLanes) return f(std::integral_constant<int, kClipLanes>{});
  detail::refuse_lane_count(lanes);
}

// Position of value i (counted from 0) of row r among `lanes` rows side by
// side, in 64-bit arithmetic: i * lanes + r.
constexpr std::size_t lane_offset(std::size_t i, int lanes, int r) {
  return i * static_cast<std::size_t>(lanes) + static_cast<std::size_t>(r);
}

// values: n * lanes values, value i of row r at lane_offset(i, lanes, r)
// (in/out). lanes: 8 or 16 (clip_lane_count); any other count is refused
// with FatalError. Every lane is cleaned; a caller with fewer rows fills the
// others with zeros (a not-a-number in any lane ends the run).
// n, passes, count: as in clip_outliers; n above 2^30 is refused with
// FatalError on every path, before the lane count and the length of values.
// A not-a-number reaching the square root ends the run with MathDomainError;
// the lanes are then left part-cleaned.
void clip_outliers_batch(std::span<float> values, int lanes, int n, int passes, ClipCount count);

namespace detail {
// clip_outliers_batch in the given instruction set instead of the widest the
// processor runs; the bits are the same. For tests. False, and nothing
// changed, when the processor lacks the set.
bool clip_outliers_batch_on(InstructionSet set, std::span<float> values, int lanes, int n, int passes,
                            ClipCount count);
}  // namespace detail

}  // namespace libfile
