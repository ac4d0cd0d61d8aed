/*
 * Asks the console questions of a run: series kind, file names, window length, cleaning options
 * and period bands. Each numeric question loops until read_answer succeeds and the value passes
 * its range check, so an unreadable or out-of-range answer just brings the question back. ask_band
 * also repeats both period questions whenever the maximum is not above the minimum.
 */
#include "dialogue.hpp"

#include <initializer_list>
#include <string_view>

#include "interval_plan.hpp"
#include "numeric/opfile.hpp"
#include "numeric/period_band.hpp"
#include "runtime/console.hpp"
#include "runtime/console_questions.hpp"

namespace ulvane {

using libfile::ask_yes_no;
using libfile::console;
using libfile::read_answer;
using libfile::write_lines;

namespace {

int ask_band_count() {
  for (;;) {
    console().record({"What is the number of frequency bands ? (<=5)"});
    int count = 0;
    if (read_answer(count) && count >= 1 && count <= 5) return count;
  }
}

float ask_min_period(int band) {
  for (;;) {
    console().record({"Minimum period for the band #", band, " ? (=>2.)"});
    float period = 0.0f;
    if (read_answer(period) && period >= 2.0f) return period;
  }
}

float ask_max_period(int band) {
  for (;;) {
    console().record({"Maximum period for the band #", band, " ?"});
    float period = 0.0f;
    // No range is checked here; ask_band compares the maximum with the minimum afterwards.
    if (read_answer(period)) return period;
  }
}

libfile::PeriodBand ask_band(int band) {
  for (;;) {
    const float min_period = ask_min_period(band);
    const float max_period = ask_max_period(band);
    // Equal periods are refused as well.
    if (max_period > min_period) return {min_period, max_period};
    console().record({"Maximum must be > Minimum !"});
  }
}

}  // namespace

void write_banner() {
  write_lines({"This is the program for computing cross-periodograms", "for two real or complex series.", " ",
               "----------------------------------------"});
}

bool ask_series_kind() {
  const bool complex =
      ask_yes_no({" Are input series real or complex ?", " if real    - give 0", " if complex - give 1"});
  console().record({" "});
  return complex;
}

void open_files() {
  console().record({"Open file for input X(t) - signal:"});
  // Both signal files must already exist ("OLD"), while the output file is opened as "NEW".
  libfile::OPFILE(kUnitX, "OLD");
  console().record({"Open file for input Y(t) - signal:"});
  libfile::OPFILE(kUnitY, "OLD");
  write_lines({"Open file for output the sequence", " { Fxx(k), Fyy(k), Re(Fxy(k)), Im(Fxy(k)) } :"});
  libfile::OPFILE(kUnitOut, "NEW");
}

int ask_window_length(std::int64_t nmin) {
  for (;;) {
    console().record({"What is the length of the moving time window= ?"});
    int leng = 0;
    if (!read_answer(leng)) continue;
    // A window shorter than kMinPlannedWindow is accepted only when it covers the whole shorter
    // series, that is when leng >= nmin.
    if (leng < kMinWindow || (leng < nmin && leng < kMinPlannedWindow)) {
      console().record({"Too short !"});
      continue;
    }
    // Clamping to nmin comes before the upper check. An over-long answer on a short series is
    // therefore taken as nmin, and "Too long !" appears only when nmin itself exceeds kMaxWindow.
    if (leng > nmin) leng = static_cast<int>(nmin);
    if (leng > kMaxWindow) {
      console().record({"Too long !"});
      continue;
    }
    return leng;
  }
}

Options ask_options() {
  Options options;
  options.remove_trend =
      ask_yes_no({"Must linear trends be removed on each interval",
                  "before making FFT (& before differentiating - if it will be chosen) ? (0/1)"});
  options.differentiate =
      ask_yes_no({"Must input signals be differentiated on each", "interval before making FFT ? (0/1)"});
  options.suppress_bands =
      ask_yes_no({"Must some definite frequency bands be suppressed", "after making FFT (0/1) ?"});
  if (options.suppress_bands) {
    const int count = ask_band_count();
    // Bands are kept in the order asked and numbered from 1.
    for (int band = 1; band <= count; ++band) options.bands.push_back(ask_band(band));
  }
  return options;
}

}  // namespace ulvane
