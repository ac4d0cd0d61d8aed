// What the dialogue and the set-up of a run decide, read by the interval loop.
#pragma once

#include <vector>

namespace ulvane {

// Units of the three files.
inline constexpr int kUnitX = 1;
inline constexpr int kUnitY = 2;
inline constexpr int kUnitOut = 3;

// A band of periods (in samples) whose bins are zeroed after the transform.
struct PeriodBand {
  float min_period = 0.0f;
  float max_period = 0.0f;
};

// Cleaning of real series; never used for complex series.
struct Options {
  bool remove_trend = false;
  bool differentiate = false;
  bool suppress_bands = false;
  std::vector<PeriodBand> bands;
};

// Consecutive intervals share `overlay` samples; the shift between them is
// window - overlay. One interval has no overlay.
struct IntervalPlan {
  int intervals = 1;
  int overlay = 0;
};

struct Settings {
  bool complex = false;
  int window = 0;  // samples per interval, L
  int nfour = 0;   // transform length, a power of two >= max(64, L)
  Options options;
  std::vector<float> ramp;  // taper ramp, L div 16 values
  IntervalPlan plan;
};

}  // namespace ulvane
