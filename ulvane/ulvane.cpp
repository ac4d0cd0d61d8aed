/*
 * Runs one analysis. It asks for the series kind and the window length, counts the samples, and
 * sizes the transform and the workspace. It builds the taper ramp, reads cleaning options for real
 * series only, and plans the overlapping intervals. Finally it averages and writes the
 * cross-periodograms, then stops.
 */
#include "ulvane.hpp"

#include <cstdint>

#include "cross_periodogram_file.hpp"
#include "dialogue.hpp"
#include "interval_loop.hpp"
#include "interval_plan.hpp"
#include "runtime/console.hpp"
#include "runtime/termination.hpp"
#include "sample_count.hpp"
#include "settings.hpp"
#include "taper.hpp"
#include "workspace.hpp"

namespace ulvane {

namespace {

constexpr int kTaperDivisor = 16;

void announce_plan(const IntervalPlan& plan) {
  libfile::console().record({"                It will be ", plan.intervals, " intervals"});
  libfile::console().record({"                with overlay length=", plan.overlay});
}

}  // namespace

void ulvane_main() {
  write_banner();
  Settings s;
  s.complex = ask_series_kind();
  open_files();
  const std::int64_t nmin = count_samples(s.complex);
  if (nmin < 2) libfile::stop("Series must hold at least 2 samples !");
  s.leng = ask_window_length(nmin);
  s.nfft = transform_length(s.leng);
  libfile::console().record({"Nfour=", s.nfft});
  Workspace w(s.nfft);
  // The ramp covers leng div 16 samples at each end; for leng 1000 that is 62.
  s.ramp = make_ramp(s.leng / kTaperDivisor);
  if (!s.complex) s.options = ask_options();
  s.plan = plan_intervals(nmin, s.leng);
  if (s.plan.intervals > 1) announce_plan(s.plan);
  average_periodograms(s, w);
  write_cross_periodograms(w);
  libfile::stop();
}

}  // namespace ulvane
