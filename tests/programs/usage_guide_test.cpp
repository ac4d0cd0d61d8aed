// docs/usage.md against the programs: every line of a block that the guide
// marks as printed must be printed, to the letter, by a run that takes every
// branch of the dialogues. A mark is the line before the block's fence:
//   <!-- console: zelbor -->         console of zelbor (ulvane, pendrix)
//   <!-- file: Zelbor_out.dat -->    zelbor's error reports
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "programs/program_runner.hpp"
#include "support/random_values.hpp"
#include "support/scratch_folder.hpp"
#include "support/series_text.hpp"

namespace {

using test_support::read_file;
using test_support::ScratchFolder;

using Files = std::vector<std::pair<std::string, std::string>>;

// The lines of the marked blocks, by mark ("console: zelbor", ...), blank lines left out.
std::map<std::string, std::vector<std::string>> quoted_lines(const std::string& guide) {
  std::map<std::string, std::vector<std::string>> quoted;
  std::istringstream in(guide);
  std::string line, mark;
  enum { text, fence, block } state = text;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (state == text && line.starts_with("<!-- ") && line.ends_with(" -->") &&
        (line.starts_with("<!-- console: ") || line.starts_with("<!-- file: "))) {
      mark = line.substr(5, line.size() - 9);
      state = fence;
    } else if (state == fence) {
      EXPECT_TRUE(line.starts_with("```")) << "line " << number << ": no block after the mark " << mark;
      state = block;
    } else if (state == block && line.starts_with("```")) {
      state = text;
    } else if (state == block && !line.empty()) {
      quoted[mark].push_back(line);
    }
  }
  return quoted;
}

// One run of a program in a fresh folder holding `files`.
struct Run {
  const char* program;
  Files files;
  std::string answers;
};

const std::string kSeries = test_support::series_text(test_support::uniform_noise(300, 11));
const std::string kOtherSeries = test_support::series_text(test_support::uniform_noise(300, 12));
const std::string kThirdSeries = test_support::series_text(test_support::uniform_noise(300, 13));
const Files kSeriesFiles = {{"a.txt", kSeries}, {"b.txt", kOtherSeries}, {"c.txt", kThirdSeries}};

Files with(Files files, const std::string& name, const std::string& content) {
  files.emplace_back(name, content);
  return files;
}

// 64 records of a cross-periodogram file.
std::string cross_periodograms() {
  std::string text;
  for (int i = 0; i < 64; ++i) text += "1.5 2.5 0.5 0.25\n";
  return text;
}

// Every question of every dialogue, each answered badly once where it can be.
const std::vector<Run>& console_runs() {
  static const std::vector<Run> runs = {
      // Bands: a refused yes/no, count, minimum, and a maximum below the minimum.
      {"zelbor", with(kSeriesFiles, "zelbor.inp", "3 1\na.txt\nb.txt\nc.txt\n128 64\n"),
       "2\n1\n0\n1\n1.9\n4\n3\n4\n8\n"},
      {"zelbor", {}, "\n"},
      // A missing and an existing file, windows too short, a band with its maximum below its minimum.
      {"ulvane", with(kSeriesFiles, "old.cp", ""),
       "2\n0\nmissing.txt\na.txt\nb.txt\nold.cp\nnew.cp\n63\n101\n128\n1\n0\n1\n1\n8\n2\n2\n8\n"},
      {"pendrix",
       {{"in.cp", cross_periodograms()}, {"old.tf", ""}},
       "2\n0\nmissing.cp\nin.cp\n2\n0\n1\n0\n1\nold.tf\nnew.tf\n0\n2\n"},
      {"pendrix", {{"in.cp", cross_periodograms()}}, "1\nin.cp\n1\n1\n8\n1\n4\n0.5\nnew.tf\n2\n"},
  };
  return runs;
}

// zelbor's error reports, the first found in each zelbor.inp.
const std::vector<std::string>& faulty_parameter_files() {
  static const std::vector<std::string> files = {
      "x 1\n",
      "11 1\n",
      "3 4\n",
      "2 1\na.txt\nmissing.txt\n128 64\n",
      "2 1\nshort.txt\na.txt\n64 32\n",
      "2 1\na.txt\nb.txt\nx 1\n",
      "2 1\na.txt\nb.txt\n63 1\n",
      "2 1\na.txt\nb.txt\n128 0\n",
      "2 1\na.txt\nb.txt\n128 129\n",
  };
  return files;
}

std::string program_path(const std::string& program) {
  if (program == "zelbor") return ZELBOR_PATH;
  if (program == "ulvane") return ULVANE_PATH;
  return PENDRIX_PATH;
}

// Adds each line of `text` (ended by `end`) without its first character, as the
// guide shows them: the carriage control of a console record, the blank of a
// free-format record in a file.
void add_lines(std::set<std::string>& printed, const std::string& text, const std::string& end) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t stop = text.find(end, pos);
    if (stop == std::string::npos) stop = text.size();
    if (stop > pos) printed.insert(text.substr(pos + 1, stop - pos - 1));
    pos = stop + end.size();
  }
}

// What the runs print, by the guide's marks.
std::map<std::string, std::set<std::string>> printed_lines() {
  std::map<std::string, std::set<std::string>> printed;
  for (const Run& run : console_runs()) {
    ScratchFolder folder;
    for (const auto& [name, content] : run.files) folder.write(name, content);
    const program_runner::RunResult r = program_runner::run(program_path(run.program), folder, run.answers);
    EXPECT_EQ(r.exit_code, 0) << run.program << " with answers\n" << run.answers << r.err;
    add_lines(printed[std::string("console: ") + run.program], r.out, "\n");
  }
  const std::string short_series = test_support::series_text(test_support::uniform_noise(63, 14));
  for (const std::string& parameters : faulty_parameter_files()) {
    ScratchFolder folder;
    for (const auto& [name, content] : with(kSeriesFiles, "short.txt", short_series))
      folder.write(name, content);
    folder.write("zelbor.inp", parameters);
    const program_runner::RunResult r = program_runner::run(ZELBOR_PATH, folder, "0\n");
    EXPECT_EQ(r.exit_code, 0) << parameters << r.err;
    add_lines(printed["file: Zelbor_out.dat"], folder.read("Zelbor_out.dat"), "\r\n");
  }
  return printed;
}

TEST(UsageGuide, EveryLineQuotedAsPrintedIsPrinted) {
  const std::map<std::string, std::vector<std::string>> quoted = quoted_lines(read_file(USAGE_GUIDE_PATH));
  for (const char* mark :
       {"console: zelbor", "console: ulvane", "console: pendrix", "file: Zelbor_out.dat"}) {
    EXPECT_TRUE(quoted.contains(mark)) << "docs/usage.md quotes nothing marked " << mark;
  }
  const std::map<std::string, std::set<std::string>> printed = printed_lines();
  for (const auto& [mark, lines] : quoted) {
    ASSERT_TRUE(printed.contains(mark)) << "no run for the mark " << mark;
    for (const std::string& line : lines) {
      EXPECT_TRUE(printed.at(mark).contains(line))
          << mark << ": docs/usage.md quotes a line never printed:\n[" << line << "]";
    }
  }
}

}  // namespace
