// How a run ends early, and the wrapper that maps each way to an exit status.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace libfile {

// A stop: shows its text, or "Stop - Program terminated." when it has none,
// and ends the program with exit status 0. Not a std::exception, so that
// generic handlers never swallow it.
class Stop {
 public:
  Stop() = default;
  explicit Stop(std::string text) : text_(std::move(text)) {}
  const std::optional<std::string>& text() const { return text_; }

 private:
  std::optional<std::string> text_;
};

// An input or output failure the program does not handle itself (end of file,
// a value that cannot be converted, a failed open) or a failed allocation.
// One line on standard error; exit status 2.
class FatalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A mathematical function called outside its domain. Exit status 3.
class MathDomainError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatal = 2;
inline constexpr int kExitMathDomain = 3;

inline constexpr std::string_view kStopMessage = "Stop - Program terminated.";

[[noreturn]] void stop();
[[noreturn]] void stop(std::string_view text);

// Runs a program's main routine: first opens any closed standard stream on
// /dev/null, so that no file takes its descriptor; then maps Stop, FatalError,
// MathDomainError and std::bad_alloc to their messages and exit statuses.
// Every connected unit is closed before a stop shows its text: a unit that
// cannot be written turns the stop, or a normal end, into a FatalError. Last,
// a console that could not be written does the same. Returns the exit status.
int run_program(void (*program)());

}  // namespace libfile
