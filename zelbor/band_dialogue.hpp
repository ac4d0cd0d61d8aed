// The console dialogue on the period bands to suppress.
#pragma once

#include <array>

namespace zelbor {

struct PeriodBands {
  static constexpr int kMaxBands = 5;
  int isup = 0;                           // 1 when bands are to be suppressed
  int nband = 0;                          // 1..5 when isup = 1
  std::array<float, kMaxBands> permin{};  // minimum period of each band, samples (>= 2)
  std::array<float, kMaxBands> permax{};  // maximum period, greater than the minimum
};

// Asks whether bands are to be suppressed and, if so, for each band's periods.
// Unreadable or out-of-range answers are asked again; the end of the console
// input is fatal.
PeriodBands ask_period_bands();

}  // namespace zelbor
