/*
 * Tests check that a line source splits text the same way whether it reads a string
 * (StringLineSource) or a file descriptor (FileLineSource). FileSource writes the text to a
 * scratch file and wraps a read-only descriptor for it. all_lines drains either source into owned
 * strings, so results compare against plain vectors. Further cases cover end of input staying
 * final, very long lines, the cut at kMaxLineLength, rewinding, and the fatal error when a pipe
 * cannot be rewound.
 */
#include "runtime/line_source.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/termination.hpp"
#include "support/refusals.hpp"
#include "support/scratch_folder.hpp"

namespace libfile {
namespace {

using test_support::expect_fatal_naming;

using test_support::ScratchFolder;
using test_support::write_file;

// Calls next_line until it returns false and copies each view into a std::string, so the collected
// lines do not depend on storage the source may reuse.
std::vector<std::string> all_lines(LineSource& source) {
  std::vector<std::string> lines;
  std::string_view line;
  while (source.next_line(line)) lines.emplace_back(line);
  return lines;
}

// A FileLineSource over a temporary file holding `text`.
class FileSource {
 public:
  explicit FileSource(const std::string& text) {
    write_file(dir_.file("lines.txt"), text);
    fd_ = ::open(dir_.file("lines.txt").c_str(), O_RDONLY);
    source_ = std::make_unique<FileLineSource>(fd_, "lines.txt");
  }
  ~FileSource() { ::close(fd_); }
  FileLineSource& operator*() { return *source_; }

 private:
  // Declared first, so the folder exists before the file is written and is destroyed after the
  // other members.
  ScratchFolder dir_;
  int fd_ = -1;
  std::unique_ptr<FileLineSource> source_;
};

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

// Splitting rules: LF and CRLF both end a line. A final line without either is still returned, and
// a CR just before end of input is dropped. A final newline adds no empty line. Empty lines are
// kept, and a CR not followed by LF stays in the text.
const SplitCase kSplitCases[] = {
    {"lf", "a\nbb\n", {"a", "bb"}},
    {"crlf", "a\r\nbb\r\n", {"a", "bb"}},
    {"mixed", "a\r\nbb\nc\r\n", {"a", "bb", "c"}},
    {"last_line_without_newline", "a\nlast", {"a", "last"}},
    {"last_line_cr_without_lf", "a\r\nlast\r", {"a", "last"}},
    {"empty_input", "", {}},
    {"empty_lines_kept", "\n\r\nx\n\n", {"", "", "x", ""}},
    {"inner_cr_kept", "a\rb\r\n", {"a\rb"}},
};

TEST(LineSourceTest, SplitsLinesAlikeFromStringAndFile) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.name);
    StringLineSource text_source(c.text);
    EXPECT_EQ(all_lines(text_source), c.lines);
    FileSource file_source(c.text);
    EXPECT_EQ(all_lines(*file_source), c.lines);
  }
}

// Once next_line has returned false, later calls keep returning false instead of yielding an empty
// line.
TEST(LineSourceTest, EndOfInputIsFinal) {
  FileSource source("x\n");
  std::string_view line;
  ASSERT_TRUE((*source).next_line(line));
  EXPECT_FALSE((*source).next_line(line));
  EXPECT_FALSE((*source).next_line(line));
}

TEST(LineSourceTest, LineLongerThanTheBlockBufferIsWhole) {
  const std::string long_line(600'000, '7');
  FileSource source("1\n" + long_line + "\r\n2\n");
  const std::vector<std::string> lines = all_lines(*source);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[1], long_line);
  EXPECT_EQ(lines[2], "2");
}

// A line longer than kMaxLineLength comes back cut to its first kMaxLineLength characters, and the
// rest up to its line end is skipped, so the next call returns the following line. A line of
// exactly kMaxLineLength comes back whole.
TEST(LineSourceTest, OverlongLineIsCutAndItsRestSkipped) {
  constexpr std::size_t kMax = FileLineSource::kMaxLineLength;
  struct Case {
    const char* name;
    std::size_t length;
    const char* after;  // what follows the long line
    std::vector<std::string> rest;
  };
  const Case cases[] = {
      {"exactly_max_then_newline", kMax, "\nnext\n", {"next"}},
      {"exactly_max_then_crlf", kMax, "\r\nnext\n", {"next"}},
      {"longer_than_max", kMax + 12345, "\nnext\n", {"next"}},
      {"longer_than_twice_max", 2 * kMax + 7, "\r\nnext", {"next"}},
      {"longer_than_max_at_end", kMax + 10, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string long_line(c.length, 'x');
    // The distinct first character shows that the cut keeps the start of the line.
    long_line[0] = 'a';
    FileSource source(long_line + c.after);
    std::vector<std::string> lines = all_lines(*source);
    ASSERT_EQ(lines.size(), 1 + c.rest.size());
    EXPECT_EQ(lines[0], long_line.substr(0, kMax));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.rest);
  }
}

TEST(LineSourceTest, RewindStartsAgainAtTheFirstLine) {
  FileSource file_source("one\r\ntwo\r\nthree");
  std::string_view line;
  ASSERT_TRUE((*file_source).next_line(line));
  ASSERT_TRUE((*file_source).next_line(line));
  (*file_source).rewind();
  EXPECT_EQ(all_lines(*file_source), (std::vector<std::string>{"one", "two", "three"}));
  (*file_source).rewind();
  EXPECT_EQ(all_lines(*file_source), (std::vector<std::string>{"one", "two", "three"}));

  StringLineSource text_source("one\ntwo\n");
  all_lines(text_source);
  text_source.rewind();
  EXPECT_EQ(all_lines(text_source), (std::vector<std::string>{"one", "two"}));
}

// Rewinding while the rest of a cut line is still to be skipped must drop that skip, or the first
// line would be swallowed.
TEST(LineSourceTest, RewindAfterCutLineDoesNotSkipTheFirstLine) {
  const std::string long_line(FileLineSource::kMaxLineLength + 5, 'q');
  FileSource source("first\n" + long_line + "\nlast\n");
  std::string_view line;
  ASSERT_TRUE((*source).next_line(line));
  ASSERT_TRUE((*source).next_line(line));  // cut, rest pending to skip
  (*source).rewind();
  ASSERT_TRUE((*source).next_line(line));
  EXPECT_EQ(line, "first");
}

TEST(LineSourceTest, UnseekableRewindIsAFatalErrorNamingTheFile) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // A pipe cannot seek, so rewind must raise a fatal error whose text holds the name given to the
  // source.
  FileLineSource source(fds[0], "pipe-name");
  expect_fatal_naming("pipe-name", [&] { source.rewind(); });
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace libfile
