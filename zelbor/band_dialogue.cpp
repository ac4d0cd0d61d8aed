/*
 * Leads the console dialogue on the bands to suppress. It asks a yes/no question, then a band
 * count of 1 to 5, then a minimum and a maximum period for each band. Each question is repeated
 * until its answer is readable and in range.
 */
#include "band_dialogue.hpp"

#include "runtime/console.hpp"

namespace zelbor {

using libfile::console;

namespace {

constexpr int kMaxBands = 5;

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
    if (console().read(nband) && nband >= 1 && nband <= kMaxBands) return nband;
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

std::vector<libfile::PeriodBand> ask_period_bands() {
  std::vector<libfile::PeriodBand> bands;
  // An answer of 0 gives an empty list and asks nothing more.
  if (ask_whether_to_suppress() == 0) return bands;
  const int nband = ask_band_count();
  // The answers carry over from one band to the next.
  float minimum = 0.0f;
  float maximum = 0.0f;
  for (int j = 1; j <= nband; ++j) {
    for (;;) {
      ask_minimum(j, minimum);
      ask_maximum(j, maximum);
      // Both periods are asked again until the maximum exceeds the minimum; for example, answers
      // of 10 then 5 repeat band j.
      if (maximum > minimum) break;
      console().record({"Maximum must be > Minimum !"});
    }
    bands.push_back({minimum, maximum});
  }
  return bands;
}

}  // namespace zelbor
