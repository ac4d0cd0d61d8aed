/*
 * Starts a run: the console banner, the output file on unit 1, then the parameter file and its
 * first record. Every error on bad input goes through report_error, which writes its own records
 * and then the parameter-file description into the output before stopping. The output file
 * therefore has to be open before any parameter is read.
 */
#include "startup.hpp"

#include "runtime/console.hpp"
#include "runtime/free_format_reader.hpp"
#include "runtime/free_format_record.hpp"
#include "runtime/termination.hpp"
#include "runtime/units.hpp"
#include "series_limit.hpp"

namespace zelbor {

using libfile::console;
using libfile::free_format_record;
using libfile::TextFile;

namespace {

constexpr int kOutputUnit = 1;
constexpr const char* kOutputName = "Zelbor_out.dat";
// Looked for in this order; the messages spell the name with a capital.
constexpr const char* kParameterNames[] = {"zelbor.inp", "Zelbor.inp"};

// One output record per string, 17 in all.
constexpr const char* kStructureRecords[] = {
    " ",
    "Input file \"Zelbor.inp\" must have the following structure:",
    " ",
    "Nser, Ncomp",
    "FileName_01",
    "...........",
    "FileName_Nser",
    "Leng, Lshift",
    " ",
    "Nser - the whole number of time series (2 <= * <= 10);",
    "Ncomp - the number of the series to be compensated",
    "        from the influence of others;",
    "FileName - names of the ASCII-files, where time series",
    "           (long columns of numbers) are located;",
    "Leng, Lshift - time window length and its shift in number of samples,",
    "               64 <= Leng, 1 <= Lshift <= Leng.",
    " ",
};

// Writes the 17 records describing the parameter file into `output` and stops.
[[noreturn]] void ZSTOP(TextFile& output) {
  for (const char* text : kStructureRecords) output.write_record(free_format_record({text}));
  libfile::stop();
}

}  // namespace

void write_opening_lines() {
  console().record({"Program for multidimensional compensation of external noises influence"});
  console().record({"for low-frequency geophysical monitoring."});
  console().record({"Output file - \"Zelbor_out.dat\" in the current directory."});
  console().record({" "});
  console().record({"--------------------------------------------"});
}

TextFile& open_output_file() {
  libfile::units().connect(kOutputUnit, TextFile::open_or_fail(kOutputName, TextFile::Mode::write_replace));
  return libfile::units().file(kOutputUnit);
}

std::unique_ptr<TextFile> open_parameter_file(TextFile& output) {
  for (const char* name : kParameterNames) {
    // The first name that opens is used; the capitalised name is tried only when the lowercase one
    // fails to open.
    if (auto file = TextFile::open(name, TextFile::Mode::read_existing)) return file;
  }
  console().record({"The input file \"Zelbor.inp\" is absent in the current directory !"});
  console().record({"Read file \"Zelbor_out.dat\" in the current directory."});
  console().record({"Press <Enter> to terminate the program..."});
  // Waits for one line so the console message can be read before the run stops.
  console().read_line(1);
  ZSTOP(output);
}

SeriesSelection read_series_selection(TextFile& params, TextFile& output) {
  SeriesSelection s;
  switch (params.reader().read(s.nser, s.ncomp)) {
    case libfile::ReadStatus::ok:
      break;
    // There is no break here, because report_error never returns, so this case never reaches the
    // fatal error below.
    case libfile::ReadStatus::bad_value:
      report_error(output, "First record of the input file is illegal!");
    // A first record cut short by the end of the file ends the run through params.fail, not
    // through an error report.
    case libfile::ReadStatus::end_of_input:
      params.fail("end of file in the first record");
  }
  // Nser is checked first, so a record with both values bad reports only Nser; for example, 11, 0
  // reports the series count.
  if (s.nser < 2 || s.nser > kMaxSeries) {
    report_error(output, {free_format_record({"Number of the series must be:"}),
                          free_format_record({" 2 <= Nser <= 10 !"})});
  }
  // Ncomp is checked against the Nser just read; for example, 3, 4 fails with the limit 1 <= * <=
  // 3.
  if (s.ncomp < 1 || s.ncomp > s.nser) {
    report_error(output, {free_format_record({"Number of the series to be compensated must be:"}),
                          free_format_record({"1 <= * <= ", s.nser})});
  }
  return s;
}

void report_error(TextFile& output, std::initializer_list<std::string> records) {
  for (const std::string& record : records) output.write_record(record);
  // ZSTOP does not return, which keeps this overload [[noreturn]].
  ZSTOP(output);
}

void report_error(TextFile& output, std::string_view text) {
  report_error(output, {free_format_record({text})});
}

}  // namespace zelbor
