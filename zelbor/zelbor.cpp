/*
 * Drives the run: startup, tabulation, the window record, the band dialogue and the plan, then the
 * window loop. The parameter file is released once its last record, the window record, has been
 * read. Each window is estimated, restored from the records already read and then predicted, and
 * it writes its share of the corrected series.
 */
#include "zelbor.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "band_dialogue.hpp"
#include "prediction.hpp"
#include "runtime/console.hpp"
#include "runtime/termination.hpp"
#include "runtime/text_file.hpp"
#include "startup.hpp"
#include "tabulation.hpp"
#include "transfer_function.hpp"
#include "window_plan.hpp"
#include "window_record.hpp"
#include "window_workspace.hpp"

namespace zelbor {

namespace {

void announce_windows(int nwin) {
  libfile::console().record({"It will be ", nwin, " time intervals."});
  libfile::console().record({" "});
  libfile::console().flush();
}

void write_progress(int k) {
  char record[32];
  std::snprintf(record, sizeof record, "+ Interval #%10d", k);
  libfile::console().formatted(record);
  libfile::console().flush();
}

}  // namespace

void zelbor_main() {
  write_opening_lines();
  libfile::TextFile& output = open_output_file();
  std::unique_ptr<libfile::TextFile> params = open_parameter_file(output);
  const SeriesSelection selection = read_series_selection(*params, output);
  const Tabulation tabulation = tabulate_series(*params, selection.nser, output);
  const WindowRecord record = read_window_record(*params, tabulation.samples, output);
  // The parameter file is closed here, before the band dialogue, because no further records are
  // read from it.
  params.reset();
  const WindowPlan plan = plan_windows(record, tabulation.samples, ask_period_bands());
  announce_windows(plan.nwin);
  WindowWorkspace ws(selection.nser, selection.ncomp, plan);
  // From the first window on the output holds this run's records only: none
  // when the first window stops.
  output.discard_old_contents();
  for (int k = 1;; ++k) {
    // Windows start lshift apart, counted from 1, so k 3 with lshift 128 starts at sample 257.
    const std::int64_t first_sample = 1 + static_cast<std::int64_t>(k - 1) * plan.lshift;
    ws.read_window(tabulation.table, first_sample);
    estimate_transfer_functions(plan, ws);
    // The estimation overwrote X with spectra, and prediction needs the raw samples back in X.
    ws.restore_window();
    predict_and_write_share(plan, k, ws, output);
    // The loop ends only through stop after the last window.
    if (k == plan.nwin) libfile::stop();
    // Progress is announced for the window about to be processed.
    write_progress(k + 1);
  }
}

}  // namespace zelbor
