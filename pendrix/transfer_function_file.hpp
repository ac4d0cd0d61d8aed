// The transfer-function file: one record a bin, from bin 2 to Nout (nfft/2 for
// real series, nfft for complex series), each of eight 15-character numeric
// fields: period or frequency, Gamma^2, Amp, Cos, Sin, Fi, Sxx/S, Syy/S with
// S = 2 pi Nout.
#pragma once

#include "sampling.hpp"
#include "spectra_table.hpp"

namespace pendrix {

// Writes the records for the smoothed `table` to the open unit kUnit.
void write_transfer_function(const SpectraTable& table, const Sampling& s, bool input_is_x);

}  // namespace pendrix
