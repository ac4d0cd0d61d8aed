// Reading the samples of a time-series file (one value a line) or of a
// complex time-series file (real part, then imaginary part, possibly on a
// following line).
//
// Each sample is one free-format read. The series ends at the end of the file,
// at the first value that cannot be converted, or at the first read that gives
// its variables no value (a line beginning with a comma or a slash); that
// sample and everything after it are ignored. A complex sample without its
// imaginary part is not counted.
#pragma once

#include <cstddef>
#include <span>

#include "runtime/free_format_reader.hpp"

namespace libfile {

class TimeSeriesReader {
 public:
  explicit TimeSeriesReader(FreeFormatReader& reader) : reader_(&reader) {}

  // The next real sample; false when the series has ended.
  bool next(float& value);
  // The next complex sample; false when the series has ended.
  bool next_complex(float& re, float& im);
  // Reads up to out.size() real samples; returns how many (fewer: the series ended).
  std::size_t read_block(std::span<float> out);
  // Pass over the next real or complex sample under the same rules as next()
  // and next_complex(), without converting its values; false when the series
  // has ended.
  bool skip();
  bool skip_complex();
  bool ended() const { return ended_; }

 private:
  // One read of `targets`; false (and the series ended) unless it gave all of them a value.
  bool read_sample(std::span<const FreeTarget> targets);

  FreeFormatReader* reader_;
  bool ended_ = false;
};

}  // namespace libfile
