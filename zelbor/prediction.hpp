// Phase 1 of a window: the disturbance predicted from the raw predictors
// through the transfer functions, subtracted from the raw series to be
// corrected; the window's share of the corrected series goes to the output.
#pragma once

#include "runtime/text_file.hpp"
#include "window_plan.hpp"
#include "window_workspace.hpp"

namespace zelbor {

// On entry X holds window k's raw samples and Z its transfer functions; k
// counts from 1.
void predict_and_write_share(const WindowPlan& plan, int k, WindowWorkspace& ws, libfile::TextFile& output);

}  // namespace zelbor
