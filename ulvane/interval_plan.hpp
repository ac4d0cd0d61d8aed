// The transform length and the plan of overlapping intervals.
#pragma once

#include <cstdint>

#include "settings.hpp"

namespace ulvane {

inline constexpr int kMinWindow = 64;
// Consecutive intervals must share more than kMinOverlay samples and bring at
// least one new sample, which needs a window of kMinOverlay + 2 samples.
inline constexpr int kMinOverlay = 100;
inline constexpr int kMinPlannedWindow = kMinOverlay + 2;
inline constexpr int kMaxWindow = 1 << 30;

// The smallest power of two, at least 64, not below `leng` (<= 2^30).
int transform_length(int leng);

// The fewest intervals (from 2 up) of `leng` samples over `nmin` samples whose
// consecutive intervals share more than 100 samples; one interval when
// nmin <= leng. Needs leng >= 102 when nmin > leng (FatalError otherwise).
// The shift is (nmin - leng) div (intervals - 1); the intervals never reach
// past nmin.
IntervalPlan plan_intervals(std::int64_t nmin, int leng);

}  // namespace ulvane
