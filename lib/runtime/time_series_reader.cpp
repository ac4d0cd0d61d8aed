#include "runtime/time_series_reader.hpp"

namespace libfile {

bool TimeSeriesReader::next(float& value) {
  if (ended_) return false;
  float v = 0.0f;
  if (reader_->read(v) != ReadStatus::ok || reader_->assigned() != 1) {
    ended_ = true;
    return false;
  }
  value = v;
  return true;
}

bool TimeSeriesReader::next_complex(float& re, float& im) {
  if (ended_) return false;
  float r = 0.0f, i = 0.0f;
  if (reader_->read(r, i) != ReadStatus::ok || reader_->assigned() != 2) {
    ended_ = true;
    return false;
  }
  re = r;
  im = i;
  return true;
}

std::size_t TimeSeriesReader::read_block(std::span<float> out) {
  std::size_t n = 0;
  while (n < out.size() && next(out[n])) ++n;
  return n;
}

}  // namespace libfile
