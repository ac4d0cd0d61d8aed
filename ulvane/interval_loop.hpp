// The loop over the planned intervals: read, clean, taper, transform, average.
#pragma once

#include "settings.hpp"
#include "workspace.hpp"

namespace ulvane {

// Reads the intervals of the plan from the X-signal and Y-signal units (both at
// their first sample) and leaves in w.fxx, w.fyy, w.fxy_re, w.fxy_im the means
// of the intervals' periodograms. Real series are cleaned (trend, differences,
// clipping), every interval is tapered and zero-padded to s.nfft values, and
// real series have their period bands zeroed after the transform.
void average_periodograms(const Settings& s, Workspace& w);

}  // namespace ulvane
