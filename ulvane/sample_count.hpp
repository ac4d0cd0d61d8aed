// The counting passes over the two series files.
#pragma once

#include <cstdint>

namespace ulvane {

// Counts the samples of the X-signal and Y-signal files (one number a sample,
// or two for complex series), rewinds both and returns the smaller count.
// Counts stop at INT32_MAX samples; the rest of a longer file is never read.
std::int64_t count_samples(bool complex);

}  // namespace ulvane
