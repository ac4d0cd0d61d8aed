// Clipping of outliers at three standard deviations, pass after pass.
#pragma once

#include <span>

namespace libfile {

// What the mean and the variance divide by: the number of values n itself, or
// n rounded to single precision (the same below 2^24 values).
enum class ClipCount { exact, single };

// `passes` passes over values 0..n-1 of each row: remove the mean, then cut
// values strictly beyond t = 3 sqrt(sum of squared deviations / n) to +-t.
// Means, deviations and t are carried in double; values are stored in single.
// Each row is cleaned on its own. A not-a-number in a row ends the run at the
// square root (MathDomainError). Needs n >= 1 values in every row.
void clip_outliers(std::span<float* const> rows, int n, int passes, ClipCount count);

}  // namespace libfile
