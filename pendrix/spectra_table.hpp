// The cross-periodogram file read into memory: four rows of nfft bins in
// transform order, one record a bin.
#pragma once

#include <array>
#include <vector>

namespace pendrix {

struct SpectraTable {
  // Rows: Fxx, Fyy, and the real and imaginary parts of the cross-spectrum.
  enum Row { kFxx = 0, kFyy = 1, kRe = 2, kIm = 3 };
  std::array<std::vector<float>, 4> rows;
  // The transform length of the series behind the file: the number of records.
  int nfft() const { return static_cast<int>(rows[0].size()); }
};

// Counts the records of the open cross-periodogram file (four numbers each, up
// to the first that cannot be read), checks that the count is a power of two of
// at least 2 (otherwise stops with a message), reads the records and closes the
// file. With the X-signal as input, Im(Fxy) changes sign, so that rows 3 and 4
// always hold the cross-spectrum of the output with the input.
SpectraTable read_spectra_table(bool input_is_x);

}  // namespace pendrix
