// The auxiliary direct-access file: the tabulated series, one record of
// 4*nser bytes per time sample (raw little-endian 32-bit values).
//
// Record 1 holds nser and the number of samples N as 32-bit integers, padded
// with zero bytes; record 1 + i holds sample i of every series, series 1
// first. The file is created in $TMPDIR (else /tmp) and its name removed at
// once, so that nothing is left behind however the process ends; the data
// live as long as the open descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zelbor {

class AuxiliaryFile {
 public:
  // Creates the file; a failure is fatal.
  explicit AuxiliaryFile(int nser);
  ~AuxiliaryFile();
  AuxiliaryFile(AuxiliaryFile&& other) noexcept;
  AuxiliaryFile& operator=(AuxiliaryFile&&) = delete;
  AuxiliaryFile(const AuxiliaryFile&) = delete;
  AuxiliaryFile& operator=(const AuxiliaryFile&) = delete;

  int series() const { return nser_; }
  std::size_t record_bytes() const { return 4 * static_cast<std::size_t>(nser_); }

  // Writes values.size()/nser sample records, starting with sample `first_sample`
  // (counted from 1); `values` holds them sample by sample.
  void write_samples(std::int64_t first_sample, std::span<const float> values);
  // Writes record 1: nser and the number of samples.
  void write_header(int samples);
  // Reads values.size()/nser samples from `first_sample` on with one positioned read.
  void read_samples(std::int64_t first_sample, std::span<float> values) const;

 private:
  int fd_ = -1;
  int nser_ = 0;
};

}  // namespace zelbor
