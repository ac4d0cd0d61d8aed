// The spectral matrix of a window's cleaned series, summed over a window of
// neighbouring frequency bins and slid from one centre to the next.
#pragma once

#include <array>
#include <complex>

#include "numeric/instruction_set.hpp"
#include "series_limit.hpp"
#include "window_workspace.hpp"

namespace zelbor {

// Lower triangle of the spectral matrix, S(j1, j2) for j2 <= j1 (counted from
// 0), stored in single precision. Each S(j1, j2) is formed on its own, in the
// order below; the pairs of one row j1 go side by side in vector lanes.
class SpectralMatrix {
 public:
  // Row j1 of S occupies lanes 0..j1 of kRowLanes.
  static constexpr int kRowLanes = 16;

  // Reads the spectra F_j = X(j) + i Y(j) of the workspace's rows; sums in
  // the instruction set `set`, one the processor runs (the same bits in
  // every set).
  SpectralMatrix(WindowWorkspace& ws, int nfft, float cscale,
                 libfile::InstructionSet set = libfile::widest_instruction_set());

  // S := sum of cscale F_j1(m) conj(F_j2(m)) over bins m = first..last (counted
  // from 1, taken cyclically), in increasing order, each term formed as
  // (cscale Re F_j1) Re F_j2 + (cscale Im F_j1) Im F_j2 and so on; the sums are
  // carried in double and stored once.
  void sum_afresh(int first, int last);

  // S += cscale (F_j1 conj F_j2 at bin `added` - the same at bin `dropped`),
  // the products and the difference in double, the sum rounded to single.
  void slide(int added, int dropped);

  std::complex<float> at(int j1, int j2) const {
    return {re_[j1 * kRowLanes + j2], im_[j1 * kRowLanes + j2]};
  }

  // The real and imaginary parts of F_j(m) of every row j in double, lanes
  // nser..kRowLanes-1 zero; m counted from 0.
  struct Bin {
    alignas(64) std::array<double, kRowLanes> re{}, im{};
  };

 private:
  void load_bin(int m, Bin& bin) const;
  int index_of(int bin) const { return (bin <= 0 ? bin + nfft_ : bin) - 1; }

  int nser_;
  int nfft_;
  libfile::InstructionSet set_;
  double cscale_;
  std::array<const float*, kMaxSeries> x_{}, y_{};
  alignas(64) std::array<float, kMaxSeries * kRowLanes> re_{}, im_{};
};

}  // namespace zelbor
