/*
 * Reads samples through a shared free-format reader, one read per sample, and stops for good at
 * the first read that fails or leaves a target without a value.
 */
#include "runtime/time_series_reader.hpp"

namespace libfile {

bool TimeSeriesReader::read_sample(std::span<const FreeTarget> targets) {
  if (ended_) return false;
  // An assigned count below the number of targets covers null values and a slash, for example a
  // complex sample that has only its real part.
  if (reader_->read_items(targets) != ReadStatus::ok || reader_->assigned() != targets.size()) {
    ended_ = true;
    return false;
  }
  return true;
}

bool TimeSeriesReader::next(float& value) {
  // Read into a local, so that value stays untouched when the series ends.
  float v = 0.0f;
  const FreeTarget targets[] = {v};
  if (!read_sample(targets)) return false;
  value = v;
  return true;
}

bool TimeSeriesReader::next_complex(float& re, float& im) {
  float r = 0.0f, i = 0.0f;
  const FreeTarget targets[] = {r, i};
  if (!read_sample(targets)) return false;
  re = r;
  im = i;
  return true;
}

bool TimeSeriesReader::skip() {
  const FreeTarget targets[] = {FreeTarget::unstored_real()};
  return read_sample(targets);
}

bool TimeSeriesReader::skip_complex() {
  const FreeTarget targets[] = {FreeTarget::unstored_real(), FreeTarget::unstored_real()};
  return read_sample(targets);
}

std::size_t TimeSeriesReader::read_block(std::span<float> out) {
  std::size_t n = 0;
  while (n < out.size() && next(out[n])) ++n;
  return n;
}

}  // namespace libfile
