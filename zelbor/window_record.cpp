/*
 * Reads the window length and shift from the next parameter record, then checks them against N in
 * a fixed order.
 */
#include "window_record.hpp"

#include <string>

#include "runtime/free_format_reader.hpp"
#include "runtime/termination.hpp"
#include "startup.hpp"

namespace zelbor {

namespace {

constexpr int kMinimumLength = 64;
constexpr int kLargestTransform = 1 << 30;

}  // namespace

WindowRecord read_window_record(libfile::TextFile& params, int samples, libfile::TextFile& output) {
  WindowRecord record;
  switch (params.reader().read(record.leng, record.lshift)) {
    case libfile::ReadStatus::ok:
      break;
    case libfile::ReadStatus::bad_value:
      report_error(output, "Values of the time window length and shift are illegal !");
    case libfile::ReadStatus::end_of_input:
      params.fail("end of file before the time window length and shift");
  }
  // The minimum length is checked against the value as read, before it is cut to N.
  if (record.leng < kMinimumLength) report_error(output, "Length of the time window must be => 64 !");
  // The length is cut before the shift checks, so for N 500 a length of 800 becomes 500 and the
  // shift is compared with 500.
  if (record.leng >= samples) record.leng = samples;
  if (record.lshift < 1) report_error(output, "Window`s shift must be => 1 !");
  if (record.lshift > record.leng) report_error(output, "Window`s shift must be <= its length.");
  // The transform length, the least power of two not below leng, must stay an int.
  if (record.leng > kLargestTransform) {
    // Reached only after the shift checks, for lengths above 2^30.
    throw libfile::FatalError("Fatal error: time window of " + std::to_string(record.leng) +
                              " samples is too long for the transform");
  }
  return record;
}

}  // namespace zelbor
