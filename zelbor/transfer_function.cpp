#include "transfer_function.hpp"

#include <algorithm>
#include <array>
#include <complex>
#include <cstddef>
#include <span>
#include <vector>

#include "numeric/cholesky_batch.hpp"
#include "numeric/fastf.hpp"
#include "numeric/outlier_clipping.hpp"
#include "numeric/outlier_clipping_batch.hpp"
#include "numeric/period_band.hpp"
#include "runtime/termination.hpp"
#include "series_limit.hpp"
#include "spectral_matrix.hpp"

namespace zelbor {

namespace {

constexpr int kClipPasses = 10;
constexpr float kPivotThreshold = 1.0E-15f;

// Lane by lane, over samples 0..leng-1 of v (L lanes a sample): the first
// differences into samples 0..leng-2, their mean removed; sample leng-1 := 0.
template <int L>
void difference_and_centre(std::span<float> v, int leng) {
  const auto at = [](int i, int r) { return libfile::lane_offset(static_cast<std::size_t>(i), L, r); };
  for (int i = 0; i < leng - 1; ++i) {
    for (int r = 0; r < L; ++r) v[at(i, r)] = v[at(i + 1, r)] - v[at(i, r)];
  }
  for (int r = 0; r < L; ++r) v[at(leng - 1, r)] = 0.0f;
  double mean[L] = {};
  for (int i = 0; i < leng - 1; ++i) {
    for (int r = 0; r < L; ++r) mean[r] += v[at(i, r)];
  }
  for (double& m : mean) m /= (leng - 1);
  for (int i = 0; i < leng - 1; ++i) {
    for (int r = 0; r < L; ++r) v[at(i, r)] = static_cast<float>(v[at(i, r)] - mean[r]);
  }
}

void apply_taper(std::span<float> w, int leng, const std::vector<float>& taper) {
  for (std::size_t i = 0; i < taper.size(); ++i) {
    w[i] = w[i] * taper[i];
    w[leng - 1 - i] = w[leng - 1 - i] * taper[i];
  }
}

// Each row cleaned on its own in Y(row), its scratch until the transform.
void clean_rows_in_place(const WindowPlan& plan, WindowWorkspace& ws) {
  std::array<float*, kMaxSeries> rows{};
  for (int row = 0; row < ws.nser(); ++row) {
    const std::span<float> w = ws.y(row);
    std::copy_n(ws.x(row).begin(), plan.leng, w.begin());
    difference_and_centre<1>(w, plan.leng);
    rows[static_cast<std::size_t>(row)] = w.data();
  }
  libfile::clip_outliers(std::span<float* const>(rows.data(), static_cast<std::size_t>(ws.nser())), plan.leng,
                         kClipPasses, libfile::ClipCount::exact);
}

// The rows side by side in the workspace's L lanes, cleaned together.
template <int L>
void clean_rows_in_lanes(const WindowPlan& plan, WindowWorkspace& ws) {
  std::span<float> v = ws.lanes();
  for (int row = 0; row < ws.nser(); ++row) {
    const std::span<const float> x = ws.x(row);
    for (int i = 0; i < plan.leng; ++i) v[libfile::lane_offset(static_cast<std::size_t>(i), L, row)] = x[i];
  }
  difference_and_centre<L>(v, plan.leng);
  libfile::clip_outliers_batch(v, L, plan.leng, kClipPasses, libfile::ClipCount::exact);
}

// First differences, mean removed, outliers clipped: the same values either way.
void clean_rows(const WindowPlan& plan, WindowWorkspace& ws) {
  if (ws.lane_count() == 0) return clean_rows_in_place(plan, ws);
  libfile::with_clip_lanes(ws.lane_count(), [&](auto lanes) { clean_rows_in_lanes<lanes()>(plan, ws); });
}

// Samples 0..leng-1 of the cleaned row into `to`.
void copy_cleaned_row(WindowWorkspace& ws, int row, int leng, std::span<float> to) {
  if (ws.lane_count() == 0) {
    std::copy_n(ws.y(row).begin(), leng, to.begin());
    return;
  }
  const std::span<const float> v = ws.lanes();
  libfile::with_clip_lanes(ws.lane_count(), [&](auto lanes) {
    for (int i = 0; i < leng; ++i) to[i] = v[libfile::lane_offset(static_cast<std::size_t>(i), lanes(), row)];
  });
}

// The cleaned row, tapered and transformed, replaces X(row) and Y(row).
void taper_and_transform(const WindowPlan& plan, WindowWorkspace& ws, int row) {
  std::span<float> re = ws.wre();
  std::span<float> im = ws.wim();
  std::fill(re.begin(), re.end(), 0.0f);
  std::fill(im.begin(), im.end(), 0.0f);
  copy_cleaned_row(ws, row, plan.leng, re);
  apply_taper(re, plan.leng, plan.taper);
  libfile::FASTF(re, im, plan.nfft);
  libfile::zero_bands(re, im, plan.nfft, plan.bands);
  std::copy(re.begin(), re.end(), ws.x(row).begin());
  std::copy(im.begin(), im.end(), ws.y(row).begin());
}

// The normal equations M h = r of the fit F_1 ~ sum h(jj) F_(jj+1) at up to
// kCholeskyLanes centres at once, M(kk, jj) = S(jj+1, kk+1) packed and r(jj) =
// conj S(jj+1, 1), one centre per lane. The statuses are examined in the order
// the centres were queued: the first other than 0 stops the program.
class NormalEquations {
  static constexpr int kLanes = libfile::kCholeskyLanes;
  static constexpr int kOrder = kMaxSeries - 1;

 public:
  explicit NormalEquations(int nser) : order_(nser - 1) {}

  // Queues the system of S as that of bin `centre` (from 1); solves the queue when it is full.
  void add(const SpectralMatrix& s, int centre, WindowWorkspace& ws) {
    const int lane = queued_;
    for (int jj = 1; jj <= order_; ++jj) {
      const std::complex<float> r = std::conj(s.at(jj, 0));
      b_re_[(jj - 1) * kLanes + lane] = r.real();
      b_im_[(jj - 1) * kLanes + lane] = r.imag();
      for (int kk = 1; kk <= jj; ++kk) {
        const std::complex<float> m = s.at(jj, kk);
        const int p = (kk - 1 + jj * (jj - 1) / 2) * kLanes + lane;
        a_re_[p] = m.real();
        a_im_[p] = m.imag();
      }
    }
    centres_[lane] = centre;
    if (++queued_ == kLanes) solve(ws);
  }

  // Solves the queued systems and stores each solution as the transfer
  // functions of its centre.
  void solve(WindowWorkspace& ws) {
    if (queued_ == 0) return;
    std::array<int, kLanes> istat{};
    libfile::cholesky_batch(order_, kPivotThreshold, a_re_, a_im_, b_re_, b_im_, istat);
    for (int lane = 0; lane < queued_; ++lane) {
      if (istat[lane] == -1) libfile::stop("Spectral matrix degenerates.");
      if (istat[lane] != 0) libfile::stop("Cholesky: Istat > 0");
      for (int jj = 0; jj < order_; ++jj) {
        ws.z(jj)[centres_[lane] - 1] = {b_re_[jj * kLanes + lane], b_im_[jj * kLanes + lane]};
      }
    }
    last_ = queued_ - 1;
    queued_ = 0;
  }

  // Stores the solution last solved as the transfer functions of bin `centre`.
  void store_last(WindowWorkspace& ws, int centre) const {
    for (int jj = 0; jj < order_; ++jj)
      ws.z(jj)[centre - 1] = {b_re_[jj * kLanes + last_], b_im_[jj * kLanes + last_]};
  }

 private:
  int order_;
  int queued_ = 0;
  int last_ = 0;
  std::array<int, kLanes> centres_{};
  std::array<float, kOrder*(kOrder + 1) / 2 * kLanes> a_re_{}, a_im_{};
  std::array<float, kOrder * kLanes> b_re_{}, b_im_{};
};

void solve_all_centres(const WindowPlan& plan, WindowWorkspace& ws) {
  const int k = plan.ksmooth;
  SpectralMatrix s(ws, plan.nfft, plan.cscale);
  NormalEquations eq(ws.nser());
  s.sum_afresh(1, 2 * k + 1);
  eq.add(s, k + 1, ws);
  for (int f = k + 2; f <= plan.nhalf - k; ++f) {
    s.slide(f + k, f - k - 1);
    eq.add(s, f, ws);
  }
  eq.solve(ws);
  for (int f = plan.nhalf - k + 1; f <= plan.nhalf; ++f) eq.store_last(ws, f);
  // The lowest centres reach below bin 1 into the negative frequencies.
  for (int f = 1; f <= k; ++f) {
    if (f == 1) {
      s.sum_afresh(1 - k, 1 + k);
    } else {
      s.slide(f + k, f - k - 1);
    }
    eq.add(s, f, ws);
  }
  eq.solve(ws);
}

}  // namespace

void estimate_transfer_functions(const WindowPlan& plan, WindowWorkspace& ws) {
  clean_rows(plan, ws);
  for (int row = 0; row < ws.nser(); ++row) taper_and_transform(plan, ws, row);
  solve_all_centres(plan, ws);
}

}  // namespace zelbor
