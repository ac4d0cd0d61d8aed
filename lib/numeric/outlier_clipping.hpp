// Clipping of outliers at three standard deviations, pass after pass.
#pragma once

#include <span>

namespace libfile {

// What the mean and the variance divide by: the number of values n itself, or
// n rounded to single precision (the same below 2^24 values).
enum class ClipCount { exact, single };

// The bound t in standard deviations.
inline constexpr double kClipSigmas = 3.0;

// The divisor that `count` names for n values.
inline double clip_divisor(int n, ClipCount count) {
  return count == ClipCount::single ? static_cast<float>(n) : static_cast<double>(n);
}

// `passes` passes over values 0..n-1 of each row: remove the mean, then cut
// values strictly beyond t = 3 sqrt(sum of squared deviations / n) to +-t.
// Means, deviations and t are carried in double; values are stored in single.
// Each row is cleaned on its own. A not-a-number in a row ends the run at the
// square root (MathDomainError). Needs n >= 1 values in every row; n above
// 2^30 is refused with FatalError.
void clip_outliers(std::span<float* const> rows, int n, int passes, ClipCount count);

}  // namespace libfile
