// Start-up of a run: the opening console lines, the output file, the
// parameter file and its first record, and the error report that ends a run
// on bad input.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/text_file.hpp"

namespace zelbor {

// First record of the parameter file.
struct SeriesSelection {
  int nser = 0;   // number of series, 2..10
  int ncomp = 0;  // series to be corrected, 1..nser
};

void write_opening_lines();

// Opens "Zelbor_out.dat" in the current directory as a connected unit, so that
// every way the run ends closes it. A failure is fatal. An existing file keeps
// its contents until an error report is written or the windows begin.
libfile::TextFile& open_output_file();

// Opens "zelbor.inp" (else "Zelbor.inp") in the current directory. When neither
// opens, tells the console, waits for one line, writes the records describing
// the parameter file into `output` and stops.
std::unique_ptr<libfile::TextFile> open_parameter_file(libfile::TextFile& output);

// Reads and checks Nser, Ncomp; bad values end with an error report, the end
// of the file with a fatal error.
SeriesSelection read_series_selection(libfile::TextFile& params, libfile::TextFile& output);

// Writes `records` (each already a free-format record) into `output`, then
// the 17 records describing the parameter file, and stops.
[[noreturn]] void report_error(libfile::TextFile& output, std::initializer_list<std::string> records);

// report_error with one text record.
[[noreturn]] void report_error(libfile::TextFile& output, std::string_view text);

}  // namespace zelbor
