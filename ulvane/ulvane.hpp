// Cross-periodograms of two real or complex series, averaged over a moving
// time window, written to a cross-periodogram file.
#pragma once

namespace ulvane {

void ulvane_main();

}  // namespace ulvane
