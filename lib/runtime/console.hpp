// The console: records out, free-format reads and whole lines in.
//
// When standard output is a terminal, the first character of every record is
// carriage control (blank: a new line; '+': overwrite the current line);
// otherwise every record is written as it stands, one line each. Output is
// flushed before every read, and after every record on a terminal. The end of the console input is not an
// answer: every read throws FatalError on it. Output that standard output refuses (a full device) is
// dropped from then on and reported by check_output() at the end of the run.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "runtime/free_format_reader.hpp"
#include "runtime/free_format_record.hpp"
#include "runtime/line_source.hpp"

namespace libfile {

class Console {
 public:
  // The process console: standard input and standard output.
  Console();
  // A scripted console: input from `input`, output appended to `*capture`,
  // with carriage control emulated as on a terminal when `terminal` is true
  // and written as it stands (as if redirected) otherwise.
  Console(std::string input, std::string* capture, bool terminal = false);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // A free-format record.
  void record(std::initializer_list<RecordItem> items);
  // A formatted record, written as it stands (first character: carriage control).
  void formatted(std::string_view record);
  // A line of its own without carriage control (stop messages).
  void message_line(std::string_view text);

  // One free-format read: true when it ended normally, false when a value
  // could not be converted.
  template <class... T>
  bool read(T&... vars) {
    const FreeTarget targets[] = {FreeTarget(vars)...};
    return read_items(targets);
  }
  bool read_items(std::span<const FreeTarget> targets);
  // Number of variables that the last read gave a value.
  std::size_t last_read_assigned() const { return reader_.assigned(); }
  // One whole line, cut to `max_chars` characters.
  std::string read_line(std::size_t max_chars);

  void flush();
  // Ends an open terminal line and flushes.
  void finish();
  // Throws FatalError when standard output refused a write.
  void check_output() const;

 private:
  class Input;
  void emit(std::string_view text);
  void prepare_read();

  std::unique_ptr<LineSource> input_;
  FreeFormatReader reader_;
  std::string* capture_ = nullptr;
  bool terminal_ = false;
  bool line_open_ = false;
  int write_error_ = 0;  // errno of the first refused write; 0 while none
  std::string buffer_;
};

// The console in use: the process console unless a ScopedConsole replaces it.
Console& console();

// Replaces the console for its lifetime (tests): scripted input, captured output.
class ScopedConsole {
 public:
  explicit ScopedConsole(std::string input);
  ~ScopedConsole();
  ScopedConsole(const ScopedConsole&) = delete;
  ScopedConsole& operator=(const ScopedConsole&) = delete;
  const std::string& output() const { return output_; }

 private:
  std::string output_;
  std::unique_ptr<Console> console_;
  Console* previous_;
};

}  // namespace libfile
