// Sources of text lines for the free-format reader: a file read in large
// blocks, a string (tests, fuzzing). A trailing carriage return is never part
// of a line.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace libfile {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // Sets `line` to the next line (valid until the next call) and returns true,
  // or returns false at the end of the input.
  virtual bool next_line(std::string_view& line) = 0;
};

// Lines of an in-memory text.
class StringLineSource : public LineSource {
 public:
  explicit StringLineSource(std::string text) : text_(std::move(text)) {}
  bool next_line(std::string_view& line) override;
  void rewind() { pos_ = 0; }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

// Lines of a file descriptor, read in blocks. Lines longer than
// kMaxLineLength characters are cut to that length; the rest is skipped.
class FileLineSource : public LineSource {
 public:
  static constexpr std::size_t kMaxLineLength = std::size_t{1} << 20;

  // `name` names the file in error messages. Does not own `fd`.
  FileLineSource(int fd, std::string name);
  bool next_line(std::string_view& line) override;
  // Back to the first line; the descriptor must be seekable.
  void rewind();

 private:
  bool refill();
  void skip_to_line_end();

  int fd_;
  std::string name_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_eof_ = false;
  bool skipping_overlong_ = false;
};

std::string_view strip_carriage_return(std::string_view line);

}  // namespace libfile
