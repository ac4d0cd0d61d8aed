#include "runtime/standard_streams.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace libfile {
namespace {

bool is_dev_null(int fd) {
  struct stat st {
  }, null_st{};
  return ::fstat(fd, &st) == 0 && ::stat("/dev/null", &null_st) == 0 && S_ISCHR(st.st_mode) &&
         st.st_rdev == null_st.st_rdev;
}

// In a child process: closes the standard descriptors in `closed_mask` (bit
// fd), secures the streams and returns 0 when every closed one is now
// /dev/null, the others are the pipe they were, and a new file gets a number
// above 2.
int child_checks(unsigned closed_mask, int pipe_fd) {
  for (int fd = 0; fd <= 2; ++fd) {
    if ((closed_mask >> fd & 1u) != 0) {
      ::close(fd);
    } else if (::dup2(pipe_fd, fd) != fd) {
      return 10;
    }
  }
  ::close(pipe_fd);
  if (!secure_standard_streams()) return 11;
  struct stat st {};
  for (int fd = 0; fd <= 2; ++fd) {
    const bool closed = (closed_mask >> fd & 1u) != 0;
    if (closed ? !is_dev_null(fd) : ::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return 20 + fd;
  }
  const int opened = ::open("/dev/zero", O_RDONLY);
  return opened > 2 ? 0 : 30;
}

TEST(SecureStandardStreams, ClosedOnesBecomeDevNullOpenOnesStay) {
  for (unsigned closed_mask = 0; closed_mask < 8; ++closed_mask) {
    SCOPED_TRACE(closed_mask);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(child_checks(closed_mask, fds[0]));
    ::close(fds[0]);
    ::close(fds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
}  // namespace libfile
