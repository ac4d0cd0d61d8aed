/*
 * Runs one session: it asks which signal is the input, reads the cross-periodogram table from
 * kUnit, asks for the sampling, reopens kUnit as the new output file, then smooths the table and
 * writes the estimates.
 */
#include "pendrix.hpp"

#include "dialogue.hpp"
#include "numeric/opfile.hpp"
#include "runtime/console.hpp"
#include "sampling.hpp"
#include "smoothing.hpp"
#include "spectra_table.hpp"
#include "transfer_function_file.hpp"

namespace pendrix {

void pendrix_main() {
  write_banner();
  const bool input_is_x = ask_input_is_x();
  open_cross_periodogram_file();
  SpectraTable table = read_spectra_table(input_is_x);
  libfile::console().record({"Output file: Freq./Per., Gamma^2, Amp, Cos, Sin, Fi, Sxx, Syy"});
  const Sampling sampling = ask_sampling();
  // The output reuses the input's unit, so the table must be read in full before this call.
  libfile::OPFILE(kUnit, "NEW");
  smooth_table(table, ask_radius(table.nfft()));
  write_transfer_function(table, sampling, input_is_x);
}

}  // namespace pendrix
