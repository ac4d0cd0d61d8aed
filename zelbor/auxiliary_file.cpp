/*
 * Keeps the tabulated series in a temporary file that has no name and is reached only through its
 * descriptor. Positioned reads and writes of fixed-size records let records go in any order.
 * Values are stored as little-endian 32-bit words: encode converts them before writing, and
 * decode_in_place converts them after they are read into the caller's floats. Every I/O failure
 * ends the run through fail, with the system error text appended.
 */
#include "auxiliary_file.hpp"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/termination.hpp"

namespace zelbor {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw libfile::FatalError("Fatal error: auxiliary direct-access file: " + what + ": " +
                            std::strerror(errno));
}

std::string temporary_folder() {
  // An unset or empty TMPDIR falls back to /tmp.
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

std::uint32_t to_little_endian(std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    return v;
  } else {
    // Reverses the four bytes on a big-endian host; the same swap converts in both directions.
    return ((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
  }
}

void encode(std::span<const float> values, unsigned char* bytes) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::uint32_t word = to_little_endian(std::bit_cast<std::uint32_t>(values[i]));
    std::memcpy(bytes + 4 * i, &word, 4);
  }
}

// Turns values read as raw little-endian words into native floats, in place.
void decode_in_place(std::span<float> values) {
  if constexpr (std::endian::native != std::endian::little) {
    // Runs only on a non-little-endian host; elsewhere the bytes read already are native floats.
    for (float& v : values) v = std::bit_cast<float>(to_little_endian(std::bit_cast<std::uint32_t>(v)));
  }
}

void write_at(int fd, const unsigned char* bytes, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that moves no bytes would otherwise loop forever, so it is reported as a full
      // device.
      if (n == 0) errno = ENOSPC;
      fail("cannot write");
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
}

void read_at(int fd, unsigned char* bytes, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Zero bytes means the file ended before the requested records, which is reported as an I/O
      // error.
      if (n == 0) errno = EIO;
      fail("cannot read");
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
}

}  // namespace

AuxiliaryFile::AuxiliaryFile(int nser) : nser_(nser) {
  std::string path = temporary_folder() + "/zelbor.XXXXXX";
  fd_ = ::mkstemp(path.data());
  if (fd_ < 0) fail("cannot create in " + temporary_folder());
  ::unlink(path.c_str());
}

AuxiliaryFile::~AuxiliaryFile() {
  if (fd_ >= 0) ::close(fd_);
}

AuxiliaryFile::AuxiliaryFile(AuxiliaryFile&& other) noexcept : fd_(other.fd_), nser_(other.nser_) {
  // The moved-from object gets -1, so its destructor closes nothing.
  other.fd_ = -1;
}

void AuxiliaryFile::write_samples(std::int64_t first_sample, std::span<const float> values) {
  std::vector<unsigned char> bytes(4 * values.size());
  encode(values, bytes.data());
  write_at(fd_, bytes.data(), bytes.size(),
           static_cast<off_t>(first_sample) * static_cast<off_t>(record_bytes()));
}

void AuxiliaryFile::write_header(int samples) {
  std::vector<unsigned char> bytes(record_bytes(), 0);
  const std::uint32_t words[2] = {to_little_endian(static_cast<std::uint32_t>(nser_)),
                                  to_little_endian(static_cast<std::uint32_t>(samples))};
  std::memcpy(bytes.data(), words, sizeof words);
  write_at(fd_, bytes.data(), bytes.size(), 0);
}

void AuxiliaryFile::read_samples(std::int64_t first_sample, std::span<float> values) const {
  read_at(fd_, reinterpret_cast<unsigned char*>(values.data()), 4 * values.size(),
          static_cast<off_t>(first_sample) * static_cast<off_t>(record_bytes()));
  decode_in_place(values);
}

}  // namespace zelbor
