#include "smoothing.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pendrix {

namespace {

// The bin (counted from 1) that position m of the window reads: the bins form
// a circle, bin nfft + 1 is bin 1 and bin 0 is bin nfft. Needs -nfft < m <= 2 nfft.
std::int64_t wrapped_bin(std::int64_t m, std::int64_t nfft) {
  if (m <= 0) return m + nfft;
  if (m > nfft) return m - nfft;
  return m;
}

void smooth_row(const std::vector<float>& row, std::vector<float>& smoothed, int radius) {
  const std::int64_t nfft = static_cast<std::int64_t>(row.size());
  const double width = 2.0 * radius + 1.0;
  for (std::int64_t i = 1; i <= nfft; ++i) {
    double sum = 0.0;
    for (std::int64_t m = i - radius; m <= i + radius; ++m) {
      sum += row[static_cast<std::size_t>(wrapped_bin(m, nfft) - 1)];
    }
    smoothed[static_cast<std::size_t>(i - 1)] = static_cast<float>(sum / width);
  }
}

}  // namespace

void smooth_table(SpectraTable& table, int radius) {
  std::vector<float> smoothed(table.rows[0].size());
  for (std::vector<float>& row : table.rows) {
    smooth_row(row, smoothed, radius);
    row = smoothed;
  }
}

}  // namespace pendrix
