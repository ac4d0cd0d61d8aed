// The console questions of a run, each asked again until it has a valid answer.
#pragma once

#include "sampling.hpp"

namespace pendrix {

// The unit of the cross-periodogram file, then of the transfer-function file.
inline constexpr int kUnit = 1;

// Opening lines of the program.
void write_banner();

// Which signal is the input of the transfer function: true for the X-signal.
bool ask_input_is_x();

// Names and opens the cross-periodogram file on kUnit.
void open_cross_periodogram_file();

// Real or complex series, periods or frequencies, and the sampling.
Sampling ask_sampling();

// The smoothing radius, from 1 to nfft - 1 (nfft >= 2); others are asked again.
int ask_radius(int nfft);

}  // namespace pendrix
