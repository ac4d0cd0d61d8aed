/*
 * Reads the cross-periodogram file on unit kUnit into a SpectraTable in two passes over its
 * free-format records: a counting pass, a rewind, then a reading pass into rows that are sized
 * beforehand. The count is checked between the two passes. The file is closed before the imaginary
 * row's optional sign change.
 */
#include "spectra_table.hpp"

#include <climits>
#include <cstddef>

#include "dialogue.hpp"
#include "runtime/console.hpp"
#include "runtime/free_format_reader.hpp"
#include "runtime/termination.hpp"
#include "runtime/text_file.hpp"
#include "runtime/units.hpp"

namespace pendrix {

namespace {

// 2^30 is the largest power of two an int holds; shifting 1 by 31 would overflow.
constexpr int kMaxRecordsLog2 = 30;

struct Record {
  float fxx = 0.0f, fyy = 0.0f, re = 0.0f, im = 0.0f;
};

// One record by one free-format read; false at the end of the file or at a
// record that cannot be read whole.
bool read_record(libfile::FreeFormatReader& reader, Record& r) {
  // A status of ok with fewer than four values assigned also counts as unreadable, so a short
  // record ends the count there.
  return reader.read(r.fxx, r.fyy, r.re, r.im) == libfile::ReadStatus::ok && reader.assigned() == 4;
}

int count_records(libfile::TextFile& file) {
  libfile::console().record({"Computing number of records..."});
  int count = 0;
  Record r;
  while (count < INT_MAX && read_record(file.reader(), r)) ++count;
  // Without the rewind, read_records would start after the last counted record and fail on its
  // first read.
  file.rewind();
  libfile::console().record({"It equals ", count});
  return count;
}

bool is_power_of_two(int n) {
  // For 8 the loop matches at m = 3; zero and negative counts match no m, and 1 matches m = 0,
  // which is why check_record_count also tests count < 2.
  for (int m = 0; m <= kMaxRecordsLog2; ++m) {
    if (n == (1 << m)) return true;
  }
  return false;
}

void check_record_count(int count) {
  if (!is_power_of_two(count)) {
    libfile::console().record({"Number of records must be integer 2**m !"});
    libfile::stop();
  }
  // One record leaves no smoothing radius and no frequency step.
  if (count < 2) libfile::stop("Number of records must be at least 2 !");
}

SpectraTable read_records(libfile::TextFile& file, int count) {
  SpectraTable table;
  // All four rows get count bins before reading, so the indexing by k below stays in range.
  for (std::vector<float>& row : table.rows) row.resize(static_cast<std::size_t>(count));
  libfile::console().record({"Reading from the disk..."});
  Record r;
  for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
    if (!read_record(file.reader(), r)) file.fail("a record counted before can no longer be read");
    table.rows[SpectraTable::kFxx][k] = r.fxx;
    table.rows[SpectraTable::kFyy][k] = r.fyy;
    table.rows[SpectraTable::kRe][k] = r.re;
    table.rows[SpectraTable::kIm][k] = r.im;
  }
  return table;
}

}  // namespace

SpectraTable read_spectra_table(bool input_is_x) {
  libfile::TextFile& file = libfile::units().file(kUnit);
  const int count = count_records(file);
  check_record_count(count);
  SpectraTable table = read_records(file, count);
  libfile::units().close(kUnit);
  if (input_is_x) {
    for (float& im : table.rows[SpectraTable::kIm]) im = -im;
  }
  return table;
}

}  // namespace pendrix
