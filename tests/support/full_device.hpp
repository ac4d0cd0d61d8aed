// /dev/full: the device on which every write fails with "No space left on device".
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace test_support {

inline constexpr const char* kFullDevice = "/dev/full";

// True when /dev/full exists and refuses a write as a full disk does.
inline bool full_device_refuses_writes() {
  const int fd = ::open(kFullDevice, O_WRONLY);
  if (fd < 0) return false;
  const bool refused = ::write(fd, "x", 1) < 0 && errno == ENOSPC;
  ::close(fd);
  return refused;
}

}  // namespace test_support
