// Runs a built program in a fresh scratch folder with scripted standard input.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace program_runner {

namespace fs = std::filesystem;

struct RunResult {
  int exit_code = -1;  // exit status, or -1 when the program did not exit normally
  int signal = 0;      // terminating signal, 0 when none
  bool timed_out = false;
  std::string out;
  std::string err;
};

inline std::string read_whole_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_whole_file(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out << content;
}

// A fresh folder tree, removed on destruction:
//   work/  the program's working folder (input files go here, results appear here)
//   tmp/   handed to the program as TMPDIR
//   io/    captured standard streams, kept out of the working folder
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "program_runner.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directory(work());
    fs::create_directory(tmp());
    fs::create_directory(io());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path work() const { return root_ / "work"; }
  fs::path tmp() const { return root_ / "tmp"; }
  fs::path io() const { return root_ / "io"; }

  void write(const std::string& name, const std::string& content) const {
    write_whole_file(work() / name, content);
  }
  std::string read(const std::string& name) const { return read_whole_file(work() / name); }
  bool exists(const std::string& name) const { return fs::exists(work() / name); }

  // Names of the entries of a folder (sorted), e.g. to check that tmp() was left empty.
  static std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path root_;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

namespace detail {

inline int open_or_die(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) _exit(127);
  return fd;
}

[[noreturn]] inline void exec_child(const std::string& program, const ScratchFolder& folder,
                                    const Environment& env) {
  const int in = open_or_die(folder.io() / "stdin", O_RDONLY);
  const int out = open_or_die(folder.io() / "stdout", O_WRONLY | O_CREAT | O_TRUNC);
  const int err = open_or_die(folder.io() / "stderr", O_WRONLY | O_CREAT | O_TRUNC);
  if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
  if (chdir(folder.work().c_str()) != 0) _exit(127);
  setenv("TMPDIR", folder.tmp().c_str(), 1);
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

// Runs `program` in folder.work() with `stdin_text` as standard input and TMPDIR = folder.tmp();
// `env` adds or overrides further variables.
inline RunResult run(const std::string& program, const ScratchFolder& folder, const std::string& stdin_text,
                     const Environment& env = {}, std::chrono::seconds limit = std::chrono::seconds(300)) {
  write_whole_file(folder.io() / "stdin", stdin_text);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) detail::exec_child(program, folder, env);
  RunResult result;
  const int status = detail::wait_with_limit(pid, limit, result.timed_out);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = read_whole_file(folder.io() / "stdout");
  result.err = read_whole_file(folder.io() / "stderr");
  return result;
}

}  // namespace program_runner
