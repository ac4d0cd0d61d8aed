/*
 * Splits text into lines, either from an in-memory string or from a descriptor read in blocks,
 * dropping a trailing carriage return from each. FileLineSource keeps its unread bytes in
 * buffer_[begin_, end_) and returns views into that buffer, so a later next_line or rewind can
 * move what they point at. A line longer than kMaxLineLength is cut, and skipping_overlong_ makes
 * the next call discard the rest of it first.
 */
#include "runtime/line_source.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "runtime/termination.hpp"

namespace libfile {

namespace {
constexpr std::size_t kInitialBuffer = std::size_t{1} << 18;
}

std::string_view strip_carriage_return(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool StringLineSource::next_line(std::string_view& line) {
  // A text ending in '\n' gives no extra empty line, since pos_ then equals the size.
  if (pos_ >= text_.size()) return false;
  const std::size_t nl = text_.find('\n', pos_);
  const std::size_t stop = nl == std::string::npos ? text_.size() : nl;
  line = strip_carriage_return(std::string_view(text_).substr(pos_, stop - pos_));
  pos_ = nl == std::string::npos ? text_.size() : nl + 1;
  return true;
}

FileLineSource::FileLineSource(int fd, std::string name)
    : fd_(fd), name_(std::move(name)), buffer_(kInitialBuffer) {}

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
  // The buffer doubles only when one unfinished line fills it, and next_line cuts lines at
  // kMaxLineLength before refilling, so it grows at most to that length.
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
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
    // No newline among the buffered bytes: they all belong to the cut line, so they are dropped
    // before reading more.
    begin_ = end_ = 0;
    if (!refill()) {
      skipping_overlong_ = false;
      return;
    }
  }
}

bool FileLineSource::next_line(std::string_view& line) {
  if (skipping_overlong_) skip_to_line_end();
  // scanned marks how far a newline has already been searched for, so after a refill only the
  // newly read bytes are searched.
  std::size_t scanned = begin_;
  for (;;) {
    const void* nl = std::memchr(buffer_.data() + scanned, '\n', end_ - scanned);
    if (nl != nullptr) {
      const char* start = buffer_.data() + begin_;
      const char* stop = static_cast<const char*>(nl);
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
    // at_eof_ avoids another read after end of file; a last line without a newline is still
    // returned once.
    if (at_eof_ || !refill()) {
      if (pending == 0) return false;
      line = strip_carriage_return(std::string_view(buffer_.data() + begin_, pending));
      begin_ = end_;
      return true;
    }
    // refill moved the pending bytes to offset 0, so begin_ is 0 here and the search resumes just
    // past them.
    scanned = begin_ + pending;
  }
}

}  // namespace libfile
