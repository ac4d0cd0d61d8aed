// Phase 1 of a window: the disturbance predicted from the raw predictors
// through the transfer functions, subtracted from the raw series to be
// corrected; the window's share of the corrected series goes to the output.
#pragma once

#include "runtime/text_file.hpp"
#include "window_plan.hpp"
#include "window_workspace.hpp"

namespace zelbor {

// On entry X holds the window's raw samples and Z its transfer functions.
// `window` counts from 1.
void predict_and_write_share(const WindowPlan& plan, int window, WindowWorkspace& ws,
                             libfile::TextFile& output);

// First and last sample (counted from 1 within the window) of window `window`'s
// share of the corrected series. Consecutive shares join without gap or
// repetition; with an overlap below 2 a share starts at its window's sample 1.
struct Share {
  int first;
  int last;
};
Share share_of_window(const WindowPlan& plan, int window);

}  // namespace zelbor
