/*
 * The constructor sizes every array once from the plan. read_window then fills the raw record
 * buffer with a single read, and restore_window transposes that buffer into the rows of X in
 * window order.
 */
#include "window_workspace.hpp"

#include <cstddef>

#include "series_limit.hpp"

namespace zelbor {

static_assert(kMaxSeries <= libfile::kClipLanes, "clip_lane_count must hold every series");

WindowWorkspace::WindowWorkspace(int nser, int ncomp, const WindowPlan& plan)
    : nser_(nser),
      ncomp_(ncomp),
      leng_(plan.leng),
      nfft_(plan.nfft),
      nhalf_(plan.nhalf),
      lane_count_(nser <= kMaxSeriesCleanedInPlace ? 0 : libfile::clip_lane_count(nser)),
      x_(static_cast<std::size_t>(nser) * row_stride()),
      y_(static_cast<std::size_t>(nser) * row_stride()),
      z_(static_cast<std::size_t>(nser - 1) * plan.nhalf),
      pred_(static_cast<std::size_t>(plan.nfft)),
      wre_(static_cast<std::size_t>(plan.nfft)),
      wim_(static_cast<std::size_t>(plan.nfft)),
      lanes_(static_cast<std::size_t>(plan.leng) * static_cast<std::size_t>(lane_count_)),
      records_(static_cast<std::size_t>(nser) * plan.leng) {}

void WindowWorkspace::read_window(const AuxiliaryFile& table, std::int64_t first_sample) {
  table.read_samples(first_sample, records_);
  restore_window();
}

void WindowWorkspace::restore_window() {
  const std::size_t n = static_cast<std::size_t>(nser_);
  for (int j = 0; j < nser_; ++j) {
    // Series ncomp goes to row 0 and series 1 to row ncomp - 1.
    const int series = j == 0 ? ncomp_ - 1 : (j == ncomp_ - 1 ? 0 : j);
    std::span<float> row = x(j);
    // The records are sample-major, with nser floats per sample. With ncomp 3, row 0 takes series
    // index 2, row 2 takes index 0, and row 1 takes index 1.
    for (int i = 0; i < leng_; ++i) row[static_cast<std::size_t>(i)] = records_[i * n + series];
  }
}

}  // namespace zelbor
