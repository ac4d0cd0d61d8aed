/*
 * Writes one text record a bin, holding Fxx, Fyy and the real and imaginary cross terms as numeric
 * fields, in the workspace's bin order.
 */
#include "cross_periodogram_file.hpp"

#include <cstddef>
#include <string>

#include "runtime/numeric_field.hpp"
#include "runtime/text_file.hpp"
#include "runtime/units.hpp"
#include "settings.hpp"

namespace ulvane {

void write_cross_periodograms(const Workspace& w) {
  libfile::TextFile& file = libfile::units().file(kUnitOut);
  std::string record;
  for (std::size_t i = 0; i < w.fxx.size(); ++i) {
    record.clear();
    for (const float value : {w.fxx[i], w.fyy[i], w.fxy_re[i], w.fxy_im[i]}) {
      libfile::append_numeric_field(record, value);
    }
    file.write_record(record);
  }
}

}  // namespace ulvane
