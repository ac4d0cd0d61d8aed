/*
 * Removes the mean from each row and cuts its outliers at three standard deviations. Rows go in
 * groups of four, with one last group of 3, 2 or 1 rows. Within a group, each pass makes a mean
 * sweep, then a deviation sweep that overwrites the values, then a cut sweep.
 */
#include "numeric/outlier_clipping.hpp"

#include <cstddef>

#include "numeric/length_limit.hpp"
#include "runtime/checked_math.hpp"

namespace libfile {

namespace {

// The passes over G rows at once. The rows are independent; they go side by
// side only so that their sums overlap in the processor.
template <int G>
void clip_group(float* const* rows, int n, int passes, double count) {
  for (int pass = 0; pass < passes; ++pass) {
    double mean[G] = {};
    for (int i = 0; i < n; ++i) {
      for (int r = 0; r < G; ++r) mean[r] += rows[r][i];
    }
    for (int r = 0; r < G; ++r) mean[r] /= count;
    double squares[G] = {};
    for (int i = 0; i < n; ++i) {
      for (int r = 0; r < G; ++r) {
        const double d = rows[r][i] - mean[r];
        // The stored deviation is rounded to single, but the squares use the unrounded double d.
        rows[r][i] = static_cast<float>(d);
        squares[r] += d * d;
      }
    }
    for (int r = 0; r < G; ++r) {
      // The comparison uses the double bound, so a value equal to stored but above bound is cut to
      // stored, which leaves it unchanged.
      const double bound = kClipSigmas * checked_sqrt(squares[r] / count);
      const float stored = static_cast<float>(bound);
      float* w = rows[r];
      for (int i = 0; i < n; ++i) {
        if (w[i] > bound) w[i] = stored;
        if (w[i] < -bound) w[i] = -stored;
      }
    }
  }
}

}  // namespace

void clip_outliers(std::span<float* const> rows, int n, int passes, ClipCount count) {
  refuse_beyond_length_limit("clip_outliers", "n", n);
  // Worked out once, then shared by every row and pass.
  const double divisor = clip_divisor(n, count);
  constexpr std::size_t kGroup = 4;
  std::size_t r = 0;
  // E.g. 11 rows: rows 0-7 go in two groups of four, then case 3 takes rows 8-10.
  for (; r + kGroup <= rows.size(); r += kGroup) clip_group<kGroup>(rows.data() + r, n, passes, divisor);
  switch (rows.size() - r) {
    case 3:
      clip_group<3>(rows.data() + r, n, passes, divisor);
      break;
    case 2:
      clip_group<2>(rows.data() + r, n, passes, divisor);
      break;
    case 1:
      clip_group<1>(rows.data() + r, n, passes, divisor);
      break;
    default:
      break;
  }
}

}  // namespace libfile
