/*
 * Turns each bin of the smoothed table into one output record. estimate_bin derives the coherence,
 * amplitude and phase values from the bin's four rows, and abscissa gives its period or frequency.
 * The eight values are appended as numeric fields to one reused string before each write.
 */
#include "transfer_function_file.hpp"

#include <cstddef>
#include <string>

#include "abscissa.hpp"
#include "dialogue.hpp"
#include "estimates.hpp"
#include "numeric/single_precision_pi.hpp"
#include "runtime/numeric_field.hpp"
#include "runtime/text_file.hpp"
#include "runtime/units.hpp"

namespace pendrix {

void write_transfer_function(const SpectraTable& table, const Sampling& s, bool input_is_x) {
  libfile::TextFile& file = libfile::units().file(kUnit);
  const int nfft = table.nfft();
  const int nout = s.complex ? nfft : nfft / 2;
  // Formed in double from the single-precision 2 pi, then rounded to single; nfft 8 of a real
  // series gives 2 pi times 4.
  const float scale = static_cast<float>(static_cast<double>(libfile::kTwoPiSingle) * nout);
  const auto& rows = table.rows;
  std::string record;
  for (int i = 2; i <= nout; ++i) {
    const std::size_t k = static_cast<std::size_t>(i) - 1;
    const float sxx = rows[SpectraTable::kFxx][k], syy = rows[SpectraTable::kFyy][k];
    const BinEstimate e =
        estimate_bin(sxx, syy, rows[SpectraTable::kRe][k], rows[SpectraTable::kIm][k], input_is_x);
    record.clear();
    for (const float value : {static_cast<float>(abscissa(s, nfft, i)), e.gamma2, e.amp, e.cos, e.sin, e.fi,
                              sxx / scale, syy / scale}) {
      libfile::append_numeric_field(record, value);
    }
    file.write_record(record);
  }
}

}  // namespace pendrix
