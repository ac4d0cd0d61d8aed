#include "runtime/line_source.hpp"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "runtime/termination.hpp"

namespace libfile {

namespace {

constexpr std::size_t kInitialBuffer = std::size_t{1} << 18;
constexpr std::uint64_t kEachByte = 0x0101010101010101;

// High bit set in every byte of `x` that is zero.
std::uint64_t zero_bytes(std::uint64_t x) {
  const std::uint64_t low7 = 0x7F * kEachByte;
  return ~(((x & low7) + low7) | x) & (0x80 * kEachByte);
}

// The first newline in [from, to), nullptr when there is none. Series lines
// are short: their first 32 bytes are searched a word at a time, without a
// call. The 8 bytes from `to` on must be readable.
const char* find_newline(const char* from, const char* to) {
  constexpr int kWordsInline = 4;
  const char* p = from;
  for (int k = 0; k < kWordsInline && p < to; ++k, p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    const std::uint64_t newlines = zero_bytes(w ^ ('\n' * kEachByte));
    if (newlines != 0) {
      const char* nl = p + std::countr_zero(newlines) / 8;
      return nl < to ? nl : nullptr;
    }
  }
  return p < to ? static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(to - p))) : nullptr;
}

}  // namespace

std::string_view strip_carriage_return(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool StringLineSource::next_line(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  const std::size_t nl = text_.find('\n', pos_);
  const std::size_t stop = nl == std::string::npos ? text_.size() : nl;
  line = strip_carriage_return(std::string_view(text_).substr(pos_, stop - pos_));
  pos_ = nl == std::string::npos ? text_.size() : nl + 1;
  return true;
}

FileLineSource::FileLineSource(int fd, std::string name)
    : fd_(fd), name_(std::move(name)), buffer_(kInitialBuffer + kPadding) {}

void FileLineSource::rewind() {
  if (::lseek(fd_, 0, SEEK_SET) < 0) {
    throw FatalError("Fatal error: cannot rewind file '" + name_ + "': " + std::strerror(errno));
  }
  begin_ = end_ = 0;
  at_eof_ = false;
  skipping_overlong_ = false;
}

// Moves the unread bytes to the front and reads more; false at end of file.
bool FileLineSource::refill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity()) buffer_.resize(2 * capacity() + kPadding);
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, capacity() - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      at_eof_ = true;
      return false;
    }
    if (errno != EINTR) {
      throw FatalError("Fatal error: cannot read file '" + name_ + "': " + std::strerror(errno));
    }
  }
}

void FileLineSource::skip_to_line_end() {
  for (;;) {
    const void* nl = std::memchr(buffer_.data() + begin_, '\n', end_ - begin_);
    if (nl != nullptr) {
      begin_ = static_cast<std::size_t>(static_cast<const char*>(nl) - buffer_.data()) + 1;
      skipping_overlong_ = false;
      return;
    }
    begin_ = end_ = 0;
    if (!refill()) {
      skipping_overlong_ = false;
      return;
    }
  }
}

bool FileLineSource::next_line(std::string_view& line) {
  if (skipping_overlong_) skip_to_line_end();
  std::size_t scanned = begin_;
  for (;;) {
    const char* nl = find_newline(buffer_.data() + scanned, buffer_.data() + end_);
    if (nl != nullptr) {
      const char* start = buffer_.data() + begin_;
      const char* stop = nl;
      begin_ = static_cast<std::size_t>(stop - buffer_.data()) + 1;
      line = strip_carriage_return(std::string_view(start, static_cast<std::size_t>(stop - start)));
      return true;
    }
    if (end_ - begin_ >= kMaxLineLength) {
      line = strip_carriage_return(std::string_view(buffer_.data() + begin_, kMaxLineLength));
      begin_ += kMaxLineLength;
      skipping_overlong_ = true;
      return true;
    }
    const std::size_t pending = end_ - begin_;
    if (at_eof_ || !refill()) {
      if (pending == 0) return false;
      line = strip_carriage_return(std::string_view(buffer_.data() + begin_, pending));
      begin_ = end_;
      return true;
    }
    scanned = begin_ + pending;
  }
}

}  // namespace libfile
