// Working arrays of the window loop, allocated once for the whole run.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "auxiliary_file.hpp"
#include "numeric/outlier_clipping_batch.hpp"
#include "window_plan.hpp"

namespace zelbor {

// Rows are series in window order: row 0 the series to be corrected, row
// ncomp - 1 series 1, every other row its own series. Rows 1..nser-1 are the
// predictors.
class WindowWorkspace {
 public:
  WindowWorkspace(int nser, int ncomp, const WindowPlan& plan);

  int nser() const { return nser_; }
  // Row j of X (window samples, then real parts of the transform): nfft values.
  std::span<float> x(int row) { return row_span(x_, row); }
  // Row j of Y (imaginary parts of the transform): nfft values.
  std::span<float> y(int row) { return row_span(y_, row); }
  // Transfer function of predictor row 1 + jj at bins 1..nhalf (index 0..nhalf-1).
  std::span<std::complex<float>> z(int jj) {
    return {z_.data() + static_cast<std::size_t>(jj) * nhalf_, static_cast<std::size_t>(nhalf_)};
  }
  std::span<std::complex<float>> pred() { return pred_; }
  std::span<float> wre() { return wre_; }
  std::span<float> wim() { return wim_; }
  // The window's rows side by side for the cleaning, lane_count() of them:
  // sample i of row j at libfile::lane_offset(i, lane_count(), j); leng
  // samples. Rows nser..lane_count()-1 are zero and stay zero through the
  // cleaning. With up to kMaxSeriesCleanedInPlace series there are no lanes
  // (lane_count() 0): the rows are cleaned in place.
  std::span<float> lanes() { return lanes_; }
  int lane_count() const { return lane_count_; }
  static constexpr int kMaxSeriesCleanedInPlace = 4;

  // Reads the window whose first sample is `first_sample` (counted from 1) into
  // columns 0..leng-1 of X, with one positioned read of the auxiliary file.
  void read_window(const AuxiliaryFile& table, std::int64_t first_sample);
  // Puts the window last read back into columns 0..leng-1 of X, which the
  // estimation overwrites, without reading the file again.
  void restore_window();

 private:
  std::span<float> row_span(std::vector<float>& a, int row) {
    return {a.data() + static_cast<std::size_t>(row) * row_stride(), static_cast<std::size_t>(nfft_)};
  }

  // Rows of X and Y lie this many values apart: a little more than nfft, so
  // that the same bin of every row does not fall into one cache set.
  std::size_t row_stride() const { return static_cast<std::size_t>(nfft_) + kRowPad; }
  static constexpr std::size_t kRowPad = 16;

  int nser_;
  int ncomp_;
  int leng_;
  int nfft_;
  int nhalf_;
  int lane_count_;
  std::vector<float> x_, y_;
  std::vector<std::complex<float>> z_;
  std::vector<std::complex<float>> pred_;
  std::vector<float> wre_, wim_;
  std::vector<float> lanes_;
  std::vector<float> records_;  // the raw records of one window
};

}  // namespace zelbor
