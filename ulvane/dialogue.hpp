// The console questions of a run, each asked again until it has a valid answer.
#pragma once

#include <cstdint>

#include "settings.hpp"

namespace ulvane {

// Opening lines of the program.
void write_banner();

// "Are input series real or complex ?": true for complex series.
bool ask_series_kind();

// Names and opens the X-signal, Y-signal and output files on their units.
void open_files();

// The window length, at most `nmin` (the shorter series' count, >= 2). Below 64
// is "Too short !"; so is a window of 101 or less on series longer than it,
// which no interval plan with more than 100 shared samples can cover. A window
// that exceeds nmin becomes nmin; one above 2^30 after that is "Too long !".
int ask_window_length(std::int64_t nmin);

// The three cleaning options and, when bands are to be suppressed, the bands.
Options ask_options();

}  // namespace ulvane
