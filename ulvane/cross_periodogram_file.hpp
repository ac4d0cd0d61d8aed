// The cross-periodogram file: one record a transform bin, in transform order,
// holding Fxx, Fyy, Re(Fxy), Im(Fxy) in four 15-character numeric fields.
#pragma once

#include "workspace.hpp"

namespace ulvane {

// Writes the running means of `w` to the output unit.
void write_cross_periodograms(const Workspace& w);

}  // namespace ulvane
