// Phase 0 of a window: the transfer functions from the predictors to the
// series to be corrected, estimated at every frequency from cleaned first
// differences by least squares over 2*ksmooth + 1 neighbouring bins.
#pragma once

#include "window_plan.hpp"
#include "window_workspace.hpp"

namespace zelbor {

// On entry X holds the window's samples; on return X, Y hold the spectra of
// the cleaned series and Z the transfer functions of bins 1..nhalf. A
// degenerate spectral matrix stops the program.
void estimate_transfer_functions(const WindowPlan& plan, WindowWorkspace& ws);

}  // namespace zelbor
