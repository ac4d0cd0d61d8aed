/*
 * Wraps a descriptor as a text file that is both a line source for the free-format reader and a
 * buffered record writer. Records collect in out_ and reach the descriptor when 64 KiB pile up, on
 * rewind, on close or in the destructor. A write_replace file is truncated only just before its
 * first flush, so an existing file keeps its contents if nothing is written. Failures become a
 * FatalError naming the file.
 */
#include "runtime/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "runtime/termination.hpp"

namespace libfile {

namespace {
constexpr std::size_t kWriteBuffer = 1 << 16;
}

std::unique_ptr<TextFile> TextFile::open(const std::string& path, Mode mode) {
  // An empty path, or one holding a null character, fails as a missing file without calling
  // open().
  if (path.empty() || path.find('\0') != std::string::npos) {
    errno = ENOENT;
    return nullptr;
  }
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::read_existing:
      flags |= O_RDONLY;
      break;
    case Mode::write_new:
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
    case Mode::write_replace:
      // No O_TRUNC: emptying waits for discard_old_contents.
      flags |= O_WRONLY | O_CREAT;
      break;
  }
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  // A directory can be opened read-only, so it is rejected here with EISDIR.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    errno = err;
    return nullptr;
  }
  return std::unique_ptr<TextFile>(new TextFile(fd, path, mode == Mode::write_replace));
}

std::unique_ptr<TextFile> TextFile::open_or_fail(const std::string& path, Mode mode) {
  // Cleared so that a failure leaving errno untouched reports ENOENT rather than an older code.
  errno = 0;
  std::unique_ptr<TextFile> file = open(path, mode);
  if (!file) {
    const int err = errno != 0 ? errno : ENOENT;
    throw FatalError("Fatal error: cannot open file '" + path + "': " + std::strerror(err));
  }
  return file;
}

TextFile::TextFile(int fd, std::string name, bool truncate_on_first_write)
    : fd_(fd),
      name_(std::move(name)),
      lines_(fd, name_),
      reader_(lines_),
      truncate_pending_(truncate_on_first_write) {}

TextFile::~TextFile() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (const FatalError&) {
    // A destructor cannot report; close() is the checked path.
  }
  ::close(fd_);
}

void TextFile::rewind() {
  // Pending records are written at the current offset before the seek moves back to the start.
  flush();
  lines_.rewind();
}

void TextFile::write_record(std::string_view text) {
  out_.append(text);
  out_.append("\r\n");
  if (out_.size() >= kWriteBuffer) flush();
}

void TextFile::discard_old_contents() {
  if (!truncate_pending_) return;
  if (::ftruncate(fd_, 0) != 0) fail(std::string("cannot truncate: ") + std::strerror(errno));
  truncate_pending_ = false;
}

void TextFile::flush() {
  if (out_.empty()) return;
  discard_old_contents();
  std::string_view rest = out_;
  while (!rest.empty()) {
    // A write may be partial, so the loop carries on with what remains.
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      // Cleared before throwing, so the destructor does not try the same bytes again.
      out_.clear();
      fail(std::string("cannot write: ") + std::strerror(err));
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  out_.clear();
}

void TextFile::close() {
  if (fd_ < 0) return;
  flush();
  const int fd = fd_;
  // fd_ is marked closed first, so a failing close is not repeated by the destructor.
  fd_ = -1;
  if (::close(fd) != 0) fail(std::string("cannot close: ") + std::strerror(errno));
}

void TextFile::fail(std::string_view what) const {
  throw FatalError("Fatal error: file '" + name_ + "': " + std::string(what));
}

}  // namespace libfile
