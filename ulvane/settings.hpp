// What the dialogue and the set-up of a run decide, read by the interval loop.
#pragma once

#include <vector>

#include "numeric/period_band.hpp"

namespace ulvane {

// Units of the three files.
inline constexpr int kUnitX = 1;
inline constexpr int kUnitY = 2;
inline constexpr int kUnitOut = 3;

// Cleaning of real series; never used for complex series.
struct Options {
  bool remove_trend = false;
  bool differentiate = false;
  bool suppress_bands = false;
  std::vector<libfile::PeriodBand> bands;  // zeroed after the transform
};

// Consecutive intervals share `overlay` samples; the shift between them is
// leng - overlay. One interval has no overlay.
struct IntervalPlan {
  int intervals = 1;
  int overlay = 0;
};

struct Settings {
  bool complex = false;
  int leng = 0;  // window length L: samples per interval
  int nfft = 0;  // transform length, a power of two >= max(64, L)
  Options options;
  std::vector<float> ramp;  // taper ramp, L div 16 values
  IntervalPlan plan;
};

}  // namespace ulvane
