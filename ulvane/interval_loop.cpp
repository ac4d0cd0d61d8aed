/*
 * Averages the periodograms of successive overlapping intervals of two signals. Each interval is
 * read from the two signal units, with the samples it shares with the previous interval carried
 * over by an Overlap instead of being read again. Real intervals are then detrended, differenced
 * and clipped as the options say. Every interval is tapered, zero-padded to nfft, transformed and,
 * for real series, band-zeroed, then folded into running means. The overlap must be saved before
 * cleaning, because cleaning and the transform overwrite the workspace arrays.
 */
#include "interval_loop.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "cleaning.hpp"
#include "numeric/fastf.hpp"
#include "numeric/ltrend.hpp"
#include "numeric/outlier_clipping.hpp"
#include "numeric/period_band.hpp"
#include "runtime/console.hpp"
#include "runtime/text_file.hpp"
#include "runtime/time_series_reader.hpp"
#include "runtime/units.hpp"
#include "taper.hpp"

namespace ulvane {

namespace {

// Number of outlier-clipping passes over each interval.
constexpr int kClipPasses = 4;

using Samples = std::span<float>;

// One signal's file, read forward sample by sample.
class SignalInput {
 public:
  SignalInput(int unit, bool complex)
      : file_(libfile::units().file(unit)), series_(file_.reader()), complex_(complex) {}

  // Reads samples into positions [from, to) of re (and im for complex series).
  void read(Samples re, Samples im, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const bool ok = complex_ ? series_.next_complex(re[i], im[i]) : series_.next(re[i]);
      // A short or unreadable series is reported through the file's fail call.
      if (!ok) file_.fail("end of file or unreadable sample");
    }
  }

 private:
  libfile::TextFile& file_;
  libfile::TimeSeriesReader series_;
  bool complex_;
};

// The raw samples that consecutive intervals share, carried to the next interval.
class Overlap {
 public:
  // The imaginary buffers are empty for real series, so save and restore copy nothing for them.
  Overlap(std::size_t length, bool complex)
      : xr_(length), yr_(length), xi_(complex ? length : 0), yi_(complex ? length : 0) {}

  std::size_t length() const { return xr_.size(); }

  void save(const Workspace& w, std::size_t leng) {
    // The overlap is the last length() samples of the interval. With leng 300 and an overlap of
    // 200, positions 100..299 are saved.
    const std::size_t from = leng - length();
    save_part(w.xr, xr_, from);
    save_part(w.yr, yr_, from);
    save_part(w.xi, xi_, from);
    save_part(w.yi, yi_, from);
  }

  // Puts the saved samples at the start of the arrays; the loop then reads only from length()
  // onwards.
  void restore(Workspace& w) const {
    std::copy(xr_.begin(), xr_.end(), w.xr.begin());
    std::copy(yr_.begin(), yr_.end(), w.yr.begin());
    std::copy(xi_.begin(), xi_.end(), w.xi.begin());
    std::copy(yi_.begin(), yi_.end(), w.yi.begin());
  }

 private:
  static void save_part(const std::vector<float>& from, std::vector<float>& to, std::size_t start) {
    const auto first = from.begin() + static_cast<std::ptrdiff_t>(start);
    std::copy(first, first + static_cast<std::ptrdiff_t>(to.size()), to.begin());
  }

  std::vector<float> xr_, yr_, xi_, yi_;
};

// Trend removal precedes differencing, as the option question says. DIFFER zeroes the last sample
// before the clipping statistics see it.
void clean_real_interval(const Options& options, Workspace& w, int leng) {
  const Samples x(w.xr.data(), static_cast<std::size_t>(leng));
  const Samples y(w.yr.data(), static_cast<std::size_t>(leng));
  if (options.remove_trend) {
    libfile::LTREND(x, leng);
    libfile::LTREND(y, leng);
  }
  if (options.differentiate) {
    DIFFER(x, leng);
    DIFFER(y, leng);
  }
  // The mean and the variance divide by the window length rounded to single.
  const std::array<float*, 2> rows = {x.data(), y.data()};
  libfile::clip_outliers(rows, leng, kClipPasses, libfile::ClipCount::single);
}

// Complex series taper each signal's real and imaginary parts together; real series pass xr and yr
// as the pair.
void taper_interval(const Settings& s, Workspace& w) {
  if (s.complex) {
    SMOOCOS(s.ramp, s.leng, w.xr, w.xi);
    SMOOCOS(s.ramp, s.leng, w.yr, w.yi);
  } else {
    SMOOCOS(s.ramp, s.leng, w.xr, w.yr);
  }
}

void pad_interval(const Settings& s, Workspace& w) {
  const auto from = static_cast<std::ptrdiff_t>(s.leng);
  if (!s.complex) {
    // For real series the imaginary arrays were never read and still hold the previous transform,
    // so they are cleared in full.
    std::fill(w.xi.begin(), w.xi.end(), 0.0f);
    std::fill(w.yi.begin(), w.yi.end(), 0.0f);
  }
  // Zeroes every array from position leng to its end.
  for (std::vector<float>* part : {&w.xr, &w.xi, &w.yr, &w.yi})
    std::fill(part->begin() + from, part->end(), 0.0f);
}

// Running means after interval k (counted from 1): F := ((k-1) F + term) / k,
// the terms added left to right in double, each mean rounded when stored.
void accumulate(Workspace& w, int k) {
  // The weight k - 1 is a single-precision value on purpose (exact below 2^24 intervals).
  const double a = static_cast<float>(k - 1);
  // For k = 1 the weight a is 0 and r is 1, so the first mean is the term itself. For k = 3 the
  // result is (2F + term) times 1/3.
  const double r = 1.0 / k;
  for (std::size_t j = 0; j < w.fxx.size(); ++j) {
    const double xr = w.xr[j], xi = w.xi[j], yr = w.yr[j], yi = w.yi[j];
    w.fxx[j] = static_cast<float>((a * w.fxx[j] + xr * xr + xi * xi) * r);
    w.fyy[j] = static_cast<float>((a * w.fyy[j] + yr * yr + yi * yi) * r);
    w.fxy_re[j] = static_cast<float>((a * w.fxy_re[j] + xr * yr + xi * yi) * r);
    // The cross terms form X times the conjugate of Y: real part xr yr + xi yi, imaginary part xi
    // yr - xr yi.
    w.fxy_im[j] = static_cast<float>((a * w.fxy_im[j] + xi * yr - xr * yi) * r);
  }
}

}  // namespace

void average_periodograms(const Settings& s, Workspace& w) {
  SignalInput x(kUnitX, s.complex), y(kUnitY, s.complex);
  // The overlap is empty when the plan has a single interval.
  Overlap overlap(static_cast<std::size_t>(s.plan.intervals > 1 ? s.plan.overlay : 0), s.complex);
  const std::size_t leng = static_cast<std::size_t>(s.leng);
  for (int k = 1; k <= s.plan.intervals; ++k) {
    // The first interval is read from sample 0; later intervals are read from just after the
    // restored overlap.
    std::size_t start = 0;
    if (k >= 2) {
      overlap.restore(w);
      start = overlap.length();
    }
    x.read(w.xr, w.xi, start, leng);
    y.read(w.yr, w.yi, start, leng);
    // Saved before cleaning, so the next interval starts again from raw samples.
    if (s.plan.intervals > 1) overlap.save(w, leng);
    if (!s.complex) clean_real_interval(s.options, w, s.leng);
    taper_interval(s, w);
    pad_interval(s, w);
    libfile::FASTF(w.xr, w.xi, s.nfft);
    libfile::FASTF(w.yr, w.yi, s.nfft);
    // Bands are zeroed only for real series.
    if (!s.complex && s.options.suppress_bands) {
      libfile::zero_bands(w.xr, w.xi, s.nfft, s.options.bands);
      libfile::zero_bands(w.yr, w.yi, s.nfft, s.options.bands);
    }
    libfile::console().record({"The ", k, "-th interval was processed..."});
    // At this point the arrays hold the transforms, which accumulate squares and cross products
    // bin by bin.
    accumulate(w, k);
  }
}

}  // namespace ulvane
