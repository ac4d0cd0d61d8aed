// Amplitude and phase of the transfer function between two series, and their
// squared coherence, from a cross-periodogram file.
#pragma once

namespace pendrix {

void pendrix_main();

}  // namespace pendrix
