/*
 * Tests check how run_program ends a program. Each scenario runs in a forked child with empty
 * standard input and captured output, and the parent compares exit status, standard output and
 * standard error. Most scenarios call begin first, which opens unit 7 and writes a record and a
 * console line. So each case also shows whether unit files are written out however the program
 * ends. Cases cover normal return, stop with and without text, end of console input, FatalError, a
 * math domain error, allocation failure, and files or the console on a device that refuses writes.
 */
#include "runtime/termination.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>

#include "runtime/checked_math.hpp"
#include "runtime/console.hpp"
#include "runtime/text_file.hpp"
#include "runtime/units.hpp"
#include "support/full_device.hpp"
#include "support/scratch_folder.hpp"

namespace libfile {
namespace {

using test_support::read_file;
using test_support::ScratchFolder;

// status stays -1 when the child could not be forked or waited for, or did not exit normally.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs run_program(program) in a child process with standard input empty and
// standard output and error captured in files of `dir`, or standard output
// sent to `stdout_path` when one is given. The child's working directory is `dir`.
RunResult run_in_child(const ScratchFolder& dir, void (*program)(), const std::string& stdout_path = "") {
  const std::string out_path = stdout_path.empty() ? dir.file("stdout.txt") : stdout_path;
  const std::string err_path = dir.file("stderr.txt");
  // Flushing every stdio stream before fork keeps buffered parent output from being written a
  // second time by the child.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  // In the child, standard input becomes /dev/null so console reads meet end of input at once. The
  // working directory becomes dir so relative names such as unit7.dat land there. Status 99 marks
  // a failed setup.
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(dir.path().c_str()) != 0) {
      ::_exit(99);
    }
    ::_exit(run_program(program));
  }
  RunResult r;
  int wstatus = 0;
  if (pid < 0 || ::waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus)) return r;
  r.status = WEXITSTATUS(wstatus);
  // When standard output goes to stdout_path, that target is not read back and out stays empty.
  if (stdout_path.empty()) r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

// Every program first writes a record into unit 7 and a console line.
void begin() {
  units().connect(7, TextFile::open_or_fail("unit7.dat", TextFile::Mode::write_new));
  units().file(7).write_record("data");
  console().record({"Working", 1});
}

constexpr const char* kWorking = " Working           1\n";

// Connects unit 3 to /dev/full and gives it a record, which closing cannot write.
void write_to_full_device() {
  units().connect(3, TextFile::open_or_fail(test_support::kFullDevice, TextFile::Mode::write_replace));
  units().file(3).write_record("lost");
}

struct ExitCase {
  const char* name;
  void (*program)();
  int status;
  std::string out;
  std::string err;
};

TEST(RunProgramTest, MapsEveryEndToItsMessageAndStatusAndClosesTheUnits) {
  // Expected statuses are 0 for return and stop, 2 for a FatalError, end of console input or
  // failed allocation, and 3 for a math domain error. The lambdas chain their calls with the comma
  // operator.
  const ExitCase cases[] = {
      {"normal_return", [] { begin(); }, 0, kWorking, ""},
      {"stop_without_text", [] { begin(), stop(); }, 0,
       std::string(kWorking) + "Stop - Program terminated.\n", ""},
      {"stop_with_text", [] { begin(), stop("The power value is too big !"); }, 0,
       std::string(kWorking) + "The power value is too big !\n", ""},
      {"end_of_console_input",
       [] {
         begin();
         int n = 0;
         console().read(n);
       },
       2, kWorking, "Fatal error: end of file on the console input\n"},
      {"fatal_error", [] { begin(), throw FatalError("Fatal error: file 'x': cannot read"); }, 2, kWorking,
       "Fatal error: file 'x': cannot read\n"},
      {"math_domain", [] { begin(), checked_sqrt(-1.0); }, 3, kWorking,
       "Fatal error: square root of a negative number or of a not-a-number\n"},
      {"bad_alloc", [] { begin(), throw std::bad_alloc(); }, 2, kWorking,
       "Fatal error: memory allocation failed\n"},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    const RunResult r = run_in_child(dir, c.program);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // unit7.dat holding its record in every case shows the units were closed and written out
    // before the child exited, whatever the end.
    EXPECT_EQ(read_file(dir.file("unit7.dat")), "data\r\n");
  }
}

TEST(RunProgramTest, AFileThatCannotBeWrittenAtTheEndIsAFatalError) {
  ScratchFolder dir;
  // The record that cannot be written turns a normal return into status 2 with a single-line
  // message naming the device.
  const RunResult r = run_in_child(dir, [] { write_to_full_device(); });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

TEST(RunProgramTest, AStopWhoseFileCannotBeWrittenEndsWithTheFatalErrorAlone) {
  // The files are closed before the stop's text: a failed write replaces it.
  const ExitCase cases[] = {
      {"stop_without_text", [] { begin(), write_to_full_device(), stop(); }, 2, kWorking, ""},
      {"stop_with_text", [] { begin(), write_to_full_device(), stop("Spectral matrix degenerates."); }, 2,
       kWorking, ""},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    const RunResult r = run_in_child(dir, c.program);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    // rfind starting at 0 tests for a prefix; only the text up to "cannot " is fixed, and what
    // follows is not checked.
    EXPECT_EQ(r.err.rfind("Fatal error: file '/dev/full': cannot ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(read_file(dir.file("unit7.dat")), "data\r\n");
  }
}

TEST(RunProgramTest, AConsoleThatCannotBeWrittenFailsARunThatEndedWell) {
  // Standard output on a full device: the files are written in full; a run
  // that ended or stopped ends with status 2, one that failed keeps its own line.
  if (!test_support::full_device_refuses_writes()) GTEST_SKIP() << "no /dev/full that refuses writes";
  // The message expected when the console's output cannot be written. Normal and stop ends report
  // it with status 2, while a FatalError or math error keeps its own line and status.
  const std::string console_lost = "Fatal error: console: cannot write: No space left on device\n";
  const ExitCase cases[] = {
      {"normal_return", [] { begin(); }, 2, "", console_lost},
      {"stop_without_text", [] { begin(), stop(); }, 2, "", console_lost},
      {"stop_with_text", [] { begin(), stop("The power value is too big !"); }, 2, "", console_lost},
      {"fatal_error", [] { begin(), throw FatalError("Fatal error: file 'x': cannot read"); }, 2, "",
       "Fatal error: file 'x': cannot read\n"},
      {"math_domain", [] { begin(), checked_sqrt(-1.0); }, 3, "",
       "Fatal error: square root of a negative number or of a not-a-number\n"},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    const RunResult r = run_in_child(dir, c.program, test_support::kFullDevice);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(dir.file("unit7.dat")), "data\r\n");
  }
}

}  // namespace
}  // namespace libfile
