// Tabulation: the series files named in the parameter file, read in step
// chunk by chunk and written into the auxiliary direct-access file, cut to
// the length of the shortest series.
#pragma once

#include "auxiliary_file.hpp"
#include "runtime/text_file.hpp"

namespace zelbor {

struct Tabulation {
  AuxiliaryFile table;
  int samples = 0;  // N, the common length of the series
};

// Reads the `nser` file-name records from `params`, opens the series files and
// tabulates them. A series file that does not open, or fewer than 64 common
// samples, ends with an error report into `output`; the end of `params` among
// the names is fatal.
Tabulation tabulate_series(libfile::TextFile& params, int nser, libfile::TextFile& output);

}  // namespace zelbor
