#include "band_dialogue.hpp"

#include "runtime/console.hpp"

namespace zelbor {

using libfile::console;

namespace {

int ask_whether_to_suppress() {
  int isup = 0;
  for (;;) {
    console().record({"Must some definite frequency bands be suppressed"});
    console().record({"after making the FFT"});
    console().record({"when computing the transfer function (0/1) ?"});
    if (console().read(isup) && (isup == 0 || isup == 1)) return isup;
  }
}

int ask_band_count() {
  int nband = 0;
  for (;;) {
    console().record({"What is the number of frequency bands ? ( < = 5 )"});
    if (console().read(nband) && nband >= 1 && nband <= PeriodBands::kMaxBands) return nband;
  }
}

// `period` keeps its value when an answer gives none, as every free-format read does.
void ask_minimum(int band, float& period) {
  for (;;) {
    console().record({" Minimum period for the band #", band, " ? (=>2.)"});
    if (console().read(period) && period >= 2.0f) return;
  }
}

void ask_maximum(int band, float& period) {
  for (;;) {
    console().record({" Maximum period for the band #", band, " ?"});
    if (console().read(period)) return;
  }
}

}  // namespace

PeriodBands ask_period_bands() {
  PeriodBands bands;
  bands.isup = ask_whether_to_suppress();
  if (bands.isup == 0) return bands;
  bands.nband = ask_band_count();
  float minimum = 0.0f;
  float maximum = 0.0f;
  for (int j = 1; j <= bands.nband; ++j) {
    for (;;) {
      ask_minimum(j, minimum);
      ask_maximum(j, maximum);
      if (maximum > minimum) break;
      console().record({"Maximum must be > Minimum !"});
    }
    bands.permin[j - 1] = minimum;
    bands.permax[j - 1] = maximum;
  }
  return bands;
}

}  // namespace zelbor
