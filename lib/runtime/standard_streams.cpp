#include "runtime/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace libfile {

namespace {

bool is_closed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// Opens /dev/null as `fd`, which must be closed.
bool open_null_as(int fd) {
  const int null_fd = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  if (null_fd < 0) return false;
  if (null_fd == fd) return true;  // the usual case: every lower descriptor is open
  const bool moved = ::dup2(null_fd, fd) == fd;
  ::close(null_fd);
  return moved;
}

}  // namespace

bool secure_standard_streams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (is_closed(fd) && !open_null_as(fd)) return false;
  }
  return true;
}

}  // namespace libfile
