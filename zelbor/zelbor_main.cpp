/*
 * Runs the same sequence from the global namespace: startup, tabulation, planning from the
 * parameter file, and then the window loop. Each window is read from the auxiliary file twice,
 * once for the estimation and once again before the prediction.
 */
#include "zelbor_main.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "prediction.hpp"
#include "runtime/console.hpp"
#include "runtime/termination.hpp"
#include "startup.hpp"
#include "tabulation.hpp"
#include "transfer_function.hpp"
#include "window_plan.hpp"
#include "window_workspace.hpp"

namespace {

void write_progress(int window) {
  char record[32];
  std::snprintf(record, sizeof record, "+ Interval #%10d", window);
  libfile::console().formatted(record);
  libfile::console().flush();
}

}  // namespace

void zelbor_main() {
  using namespace zelbor;
  write_opening_lines();
  libfile::TextFile& output = open_output_file();
  std::unique_ptr<libfile::TextFile> params = open_parameter_file(output);
  const SeriesSelection selection = read_series_selection(*params, output);
  const Tabulation tabulation = tabulate_series(*params, selection.nser, output);
  const WindowPlan plan = plan_windows(params, tabulation.samples, output);
  WindowWorkspace ws(selection.nser, selection.ncomp, plan);
  for (int k = 1;; ++k) {
    // The window's first sample, counted from 1, is placed lshift after the previous window's
    // start.
    const std::int64_t first_sample = 1 + static_cast<std::int64_t>(k - 1) * plan.lshift;
    ws.read_window(tabulation.table, first_sample);
    estimate_transfer_functions(plan, ws);
    // The second read puts back the raw samples in X, which the estimation replaced with spectra.
    ws.read_window(tabulation.table, first_sample);
    predict_and_write_share(plan, k, ws, output);
    // The loop ends only through stop once window nwin has been written.
    if (k == plan.nwin) libfile::stop();
    write_progress(k + 1);
  }
}
