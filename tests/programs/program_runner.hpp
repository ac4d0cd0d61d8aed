// Runs a built program in a scratch folder with scripted standard input.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/scratch_folder.hpp"

namespace program_runner {

namespace fs = std::filesystem;
using test_support::ScratchFolder;

struct RunResult {
  int exit_code = -1;  // exit status, or -1 when the program did not exit normally
  int signal = 0;      // terminating signal, 0 when none
  bool timed_out = false;
  std::string out;
  std::string err;
};

// How long a run may take before it is killed and the test fails.
inline constexpr std::chrono::seconds kRunLimit{300};

// The program's TMPDIR: the subfolder "tmp" of its working folder.
inline fs::path temporary_folder(const ScratchFolder& folder) { return folder.subfolder("tmp"); }

using Environment = std::vector<std::pair<std::string, std::string>>;

// What a run may meet besides its input: a limit in bytes on the size of every file it writes (the
// captured console streams included; SIGXFSZ ignored, so that a write beyond it fails with EFBIG), and a
// device that takes its standard output instead of a capture file.
struct Conditions {
  std::optional<rlim_t> file_size_limit = std::nullopt;
  std::string stdout_device = {};
};

namespace detail {

inline int open_or_die(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) _exit(127);
  return fd;
}

inline void impose(const Conditions& conditions) {
  if (!conditions.file_size_limit) return;
  const rlimit limit{*conditions.file_size_limit, *conditions.file_size_limit};
  if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
}

[[noreturn]] inline void exec_child(const std::string& program, const fs::path& work, const fs::path& tmp,
                                    const ScratchFolder& streams, const Environment& env,
                                    const Conditions& conditions) {
  impose(conditions);
  const int in = open_or_die(streams.path() / "stdin", O_RDONLY);
  const fs::path out_path =
      conditions.stdout_device.empty() ? streams.path() / "stdout" : fs::path(conditions.stdout_device);
  const int out = open_or_die(out_path, O_WRONLY | O_CREAT | O_TRUNC);
  const int err = open_or_die(streams.path() / "stderr", O_WRONLY | O_CREAT | O_TRUNC);
  if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
  if (chdir(work.c_str()) != 0) _exit(127);
  setenv("TMPDIR", tmp.c_str(), 1);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// Waits for the child; kills it after `limit` so that a hanging program fails the test instead of the suite.
inline int wait_with_limit(pid_t pid, std::chrono::seconds limit, bool& timed_out) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0) throw std::runtime_error("waitpid failed");
    if (std::chrono::steady_clock::now() > deadline) {
      timed_out = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace detail

// Runs `program` in `folder` with `stdin_text` as standard input and TMPDIR = temporary_folder(folder);
// `env` adds or overrides further variables. The standard streams pass through files of a folder of their
// own, kept out of the working folder.
inline RunResult run(const std::string& program, const ScratchFolder& folder, const std::string& stdin_text,
                     const Environment& env = {}, std::chrono::seconds limit = kRunLimit,
                     const Conditions& conditions = {}) {
  const ScratchFolder streams;
  streams.write("stdin", stdin_text);
  const fs::path tmp = temporary_folder(folder);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) detail::exec_child(program, folder.path(), tmp, streams, env, conditions);
  RunResult result;
  const int status = detail::wait_with_limit(pid, limit, result.timed_out);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (conditions.stdout_device.empty()) result.out = streams.read("stdout");
  result.err = streams.read("stderr");
  return result;
}

// The same run under `conditions`.
inline RunResult run_under(const Conditions& conditions, const std::string& program,
                           const ScratchFolder& folder, const std::string& stdin_text) {
  return run(program, folder, stdin_text, {}, kRunLimit, conditions);
}

}  // namespace program_runner
