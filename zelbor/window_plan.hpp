// The window plan: the transform length, the frequency smoothing, the bands to
// suppress, the taper and the split of the overlaps between consecutive
// windows, computed from the window record and the bands.
#pragma once

#include <span>
#include <vector>

#include "numeric/period_band.hpp"
#include "window_record.hpp"

namespace zelbor {

struct WindowPlan {
  int leng = 0;                            // window length, samples (cut to N when not below it)
  int lshift = 0;                          // shift between windows, samples
  int nfft = 0;                            // transform length: least power of two >= leng
  int nhalf = 0;                           // nfft / 2
  int ksmooth = 0;                         // spectral sums run over 2*ksmooth + 1 bins, ksmooth <= nhalf - 1
  float cscale = 0.0f;                     // 1 / (2 pi nfft (2 ksmooth + 1))
  int nwin = 0;                            // number of windows
  int lover = 0;                           // leng - lshift
  int lhalf = 0;                           // lover / 2
  int lodd = 0;                            // lover - 2 lhalf
  int mtap = 0;                            // taper length, leng / 16
  std::vector<float> taper;                // mtap values, rising from 0
  std::vector<libfile::PeriodBand> bands;  // zeroed in every transform of the cleaned series
};

// The least power of two, at least 2, not below `leng` (1 <= leng <= 2^30).
int transform_length(int leng);

// The taper ramp of `mtap` values: 0.5 (1 - cos(pi (i-1) / mtap)), i = 1..mtap,
// with pi rounded to single precision; it rises from 0 toward 1 without reaching it.
std::vector<float> taper_ramp(int mtap);

// The plan of a checked window record over `samples` tabulated samples.
WindowPlan plan_windows(const WindowRecord& record, int samples, std::span<const libfile::PeriodBand> bands);

// First and last sample (counted from 1 within the window) of window k's share
// of the corrected series, k counted from 1. Consecutive shares join without
// gap or repetition; with an overlap below 2 a share starts at its window's
// sample 1.
struct Share {
  int first;
  int last;
};
Share share_of_window(const WindowPlan& plan, int k);

}  // namespace zelbor
