/*
 * Buffers console output and hands it to standard output, or to a capture string for a scripted
 * console, flushing at a size threshold, after each terminal record and before each read. On a
 * terminal it keeps track of an open line, so a '+' record returns to that line and overwrites it,
 * and any other record first ends the open line. console() gives the process console unless a
 * ScopedConsole has installed its own, which it then restores when destroyed.
 */
#include "runtime/console.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "runtime/termination.hpp"

namespace libfile {

namespace {

constexpr std::size_t kFlushThreshold = 1 << 16;
Console* g_current = nullptr;

// Writes all of `text`; returns 0, or the errno of the write that failed.
int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    // A write that returns zero bytes is reported as ENOSPC, so the loop cannot spin forever.
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

Console::Console()
    : input_(std::make_unique<FileLineSource>(STDIN_FILENO, "console")),
      reader_(*input_),
      terminal_(::isatty(STDOUT_FILENO) == 1) {}

Console::Console(std::string input, std::string* capture, bool terminal)
    : input_(std::make_unique<StringLineSource>(std::move(input))),
      reader_(*input_),
      capture_(capture),
      terminal_(terminal) {}

Console::~Console() { finish(); }

void Console::emit(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= kFlushThreshold) flush();
}

void Console::record(std::initializer_list<RecordItem> items) { formatted(free_format_record(items)); }

void Console::formatted(std::string_view record) {
  if (!terminal_) {
    emit(record);
    emit("\n");
    return;
  }
  // An empty record is treated as a blank control with an empty body, so it just starts a new
  // line.
  const char control = record.empty() ? ' ' : record.front();
  const std::string_view body = record.empty() ? record : record.substr(1);
  if (control == '+') {
    emit("\r");
  } else if (line_open_) {
    emit("\n");
  }
  emit(body);
  line_open_ = true;
  flush();  // a terminal shows every record at once (progress lines)
}

void Console::message_line(std::string_view text) {
  if (line_open_) emit("\n");
  line_open_ = false;
  emit(text);
  emit("\n");
}

void Console::flush() {
  if (buffer_.empty()) return;
  if (capture_ != nullptr) {
    capture_->append(buffer_);
  } else if (write_error_ == 0) {
    write_error_ = write_all(STDOUT_FILENO, buffer_);
  }
  buffer_.clear();
}

void Console::check_output() const {
  if (write_error_ != 0) {
    throw FatalError(std::string("Fatal error: console: cannot write: ") + std::strerror(write_error_));
  }
}

void Console::finish() {
  if (line_open_) emit("\n");
  line_open_ = false;
  flush();
}

void Console::prepare_read() { finish(); }

bool Console::read_items(std::span<const FreeTarget> targets) {
  prepare_read();
  const ReadStatus status = reader_.read_items(targets);
  if (status == ReadStatus::end_of_input) {
    throw FatalError("Fatal error: end of file on the console input");
  }
  // Any status other than ok and end_of_input is a value that could not be converted.
  return status == ReadStatus::ok;
}

std::string Console::read_line(std::size_t max_chars) {
  prepare_read();
  std::optional<std::string> line = reader_.read_line(max_chars);
  if (!line) throw FatalError("Fatal error: end of file on the console input");
  return std::move(*line);
}

Console& console() {
  if (g_current == nullptr) {
    static Console process_console;
    g_current = &process_console;
  }
  return *g_current;
}

ScopedConsole::ScopedConsole(std::string input)
    : console_(std::make_unique<Console>(std::move(input), &output_)), previous_(&console()) {
  // previous_ is taken through console(), so the process console already exists before it is
  // replaced. Nested scopes restore their consoles in reverse order.
  g_current = console_.get();
}

ScopedConsole::~ScopedConsole() {
  console_->finish();
  g_current = previous_;
}

}  // namespace libfile
