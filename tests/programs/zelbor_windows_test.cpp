// Zelbor's window loop run end to end: the number of windows and how their
// shares of the corrected series join, the band dialogue, the stops, and
// series files that end early or hold odd lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "programs/program_runner.hpp"
#include "programs/zelbor_test_support.hpp"
#include "support/case_names.hpp"

namespace {

using namespace zelbor_test;

// Series 1 holds 100*r at sample r plus a little noise, so that every corrected
// record tells which sample it came from; series 2 and 3 are noise.
void write_numbered_series(const ScratchFolder& f, std::size_t n) {
  std::vector<double> numbered = uniform_noise(n, 7);
  // The i + 1 makes the first sample 100, so sample_numbers yields 1 for it and the checks can
  // compare record i with i + 1.
  for (std::size_t i = 0; i < n; ++i) numbered[i] = 100.0 * static_cast<double>(i + 1) + 0.1 * numbered[i];
  f.write("a.txt", series_text(numbered, kSevenDigits));
  f.write("b.txt", series_text(uniform_noise(n, 8), kSevenDigits));
  f.write("c.txt", series_text(uniform_noise(n, 9), kSevenDigits));
}

// Sample numbers that the corrected records stand for.
std::vector<long> sample_numbers(const std::string& output) {
  std::vector<long> numbers;
  // Rounding v / 100 to the nearest integer maps any value within 50 of 100*r to r; for example
  // 4999.8 gives 49.998 and so 50.
  for (double v : values_of(output)) numbers.push_back(std::lround(v / 100.0));
  return numbers;
}

// Makes one progress line for each window after the first: for nwin = 3 the loop writes lines for
// 2 and 3, and for nwin = 1 it writes none. The window number is right-aligned in ten columns, so
// each line is 23 characters and fits the 40-byte buffer.
std::string progress_lines(int nwin) {
  std::string lines;
  char line[40];
  for (int k = 2; k <= nwin; ++k) {
    std::snprintf(line, sizeof line, "+ Interval #%10d\n", k);
    lines += line;
  }
  return lines;
}

// One window plan: the samples written to every series, the window length leng and the shift
// lshift between window starts, with the window count nwin and the record count expected from
// them.
struct PlanCase {
  const char* name;
  int samples, leng, lshift;
  int nwin;
  long records;
};

class ZelborWindowPlan : public ::testing::TestWithParam<PlanCase> {};

// The corrected records must number exactly c.records and stand for samples 1, 2, ... in order, so
// overlapping windows neither drop nor repeat a sample where their shares meet.
TEST_P(ZelborWindowPlan, SharesJoinWithoutGapOrRepetition) {
  const PlanCase& c = GetParam();
  ScratchFolder f;
  write_numbered_series(f, static_cast<std::size_t>(c.samples));
  f.write("zelbor.inp", parameter_file(3, 1, {"a.txt", "b.txt", "c.txt"}, c.leng, c.lshift));
  // The single answer 0 goes to the band question, which then appears once in the expected console
  // text with no band dialogue after it.
  const RunResult r = run_zelbor(f, "0\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            kOpening + kTabulation + kBandQuestion + intervals_line(c.nwin) + progress_lines(c.nwin) + kStop);
  const std::vector<long> numbers = sample_numbers(f.read("Zelbor_out.dat"));
  // Asserted rather than expected, so the loop below never indexes past the end of numbers.
  ASSERT_EQ(static_cast<long>(numbers.size()), c.records);
  for (long i = 0; i < c.records; ++i) ASSERT_EQ(numbers[i], i + 1) << "record " << i + 1;
}

// The expected counts follow nwin = (samples - leng) / lshift + 1 in integer division and records
// = (nwin - 1) * lshift + leng. For odd_overlap, (1000 - 300) / 99 = 7, giving 8 windows and 7 *
// 99 + 300 = 993 records. In tail_without_a_window the last window ends at 1000, so samples 1001
// to 1050 get no record. When leng exceeds the series, one window is cut to its 500 samples.
INSTANTIATE_TEST_SUITE_P(Cases, ZelborWindowPlan,
                         ::testing::Values(PlanCase{"one_window_cut_to_the_series", 500, 1000, 1, 1, 500},
                                           PlanCase{"even_overlap", 1000, 300, 100, 8, 1000},
                                           PlanCase{"odd_overlap", 1000, 300, 99, 8, 993},
                                           PlanCase{"tail_without_a_window", 1050, 300, 100, 8, 1000},
                                           PlanCase{"overlap_of_two", 1000, 300, 298, 3, 896},
                                           PlanCase{"overlap_of_one", 1000, 300, 299, 3, 898},
                                           PlanCase{"no_overlap", 1000, 300, 300, 3, 900}),
                         test_support::CaseName());

// Builds the prompt for band number band, right-aligned in twelve columns; the line fits the
// 64-byte buffer.
std::string minimum_question(int band) {
  char line[64];
  std::snprintf(line, sizeof line, "  Minimum period for the band #%12d ? (=>2.)\n", band);
  return line;
}

std::string maximum_question(int band) {
  char line[64];
  std::snprintf(line, sizeof line, "  Maximum period for the band #%12d ?\n", band);
  return line;
}

TEST(ZelborBandDialogue, AsksAgainAfterUnreadableOrOutOfRangeAnswers) {
  ScratchFolder f;
  write_numbered_series(f, 200);
  f.write("zelbor.inp", parameter_file(3, 1, {"a.txt", "b.txt", "c.txt"}, 1000, 1));
  const std::string answers =
      "2\nx\n1\n"        // suppress? 2 and x are asked again
      "0\n6\n2\n"        // number of bands
      "1.9\n2.0\n2.0\n"  // band 1: minimum 1.9 refused, 2.0 taken; maximum 2.0 not above it
      "3\nabc\n8\n"      // band 1 again: minimum 3, maximum abc asked again, 8
      "10\n20\n";        // band 2
  // Printed once for each of the answers 0, 6 and 2, the first two being refused.
  const std::string count = " What is the number of frequency bands ? ( < = 5 )\n";
  const RunResult r = run_zelbor(f, answers);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // After the refused maximum of 2.0 the dialogue starts band 1 again at its minimum. One window
  // covers the run, since leng 1000 exceeds the 200 samples.
  EXPECT_EQ(r.out, kOpening + kTabulation + kBandQuestion + kBandQuestion + kBandQuestion + count + count +
                       count + minimum_question(1) + minimum_question(1) + maximum_question(1) +
                       " Maximum must be > Minimum !\n" + minimum_question(1) + maximum_question(1) +
                       maximum_question(1) + minimum_question(2) + maximum_question(2) + intervals_line(1) +
                       kStop);
  // All 200 samples are still corrected although the dialogue took several tries.
  EXPECT_EQ(values_of(f.read("Zelbor_out.dat")).size(), 200u);
}

// Bands of periods from about 2 samples up to beyond the window widen the
// frequency smoothing past the spectrum. Periods 2.01 to 1000 at Nfft = 128
// zero bins 1..63 and leave bins 64..66, so the run completes; periods 2 to
// 1000 zero every bin but the Nyquist bin, which the sums of the lowest
// centres do not reach, so the run ends with the degenerate-matrix stop.
TEST(ZelborBandDialogue, BandWiderThanTheSpectrumIsHandled) {
  struct Case {
    const char* answers;
    bool completes;
  };
  // Each answer set gives 1 to the first question, asks for one band, then gives the minimum and
  // maximum period; the two cases differ only in the minimum, 2.01 against 2.
  for (const Case& c : {Case{"1\n1\n2.01\n1000\n", true}, Case{"1\n1\n2\n1000\n", false}}) {
    ScratchFolder f;
    write_numbered_series(f, 256);
    // A window of 128 shifted by 64 over 256 samples gives (256 - 128) / 64 + 1 = 3 windows, whose
    // shares make up all 256 records.
    f.write("zelbor.inp", parameter_file(2, 1, {"a.txt", "b.txt"}, 128, 64));
    const RunResult r = run_zelbor(f, c.answers);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<long> numbers = sample_numbers(f.read("Zelbor_out.dat"));
    // The stop still exits with code 0 but leaves the output file without records.
    if (!c.completes) {
      EXPECT_TRUE(numbers.empty());
      EXPECT_TRUE(r.out.ends_with("\nSpectral matrix degenerates.\n")) << r.out;
      continue;
    }
    EXPECT_TRUE(r.out.ends_with(kStop));
    ASSERT_EQ(numbers.size(), 256u) << c.answers;
    for (long i = 0; i < 256; ++i) ASSERT_EQ(numbers[i], i + 1) << "record " << i + 1;
  }
}

TEST(ZelborStop, StraightLinePredictorDegeneratesTheSpectralMatrix) {
  ScratchFolder f;
  write_numbered_series(f, 300);
  std::vector<double> line(300);
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = 3.0 + 0.5 * static_cast<double>(i + 1);
  f.write("b.txt", series_text(line, kSevenDigits));
  f.write("zelbor.inp", parameter_file(2, 1, {"a.txt", "b.txt"}, 1000, 1));
  const RunResult r = run_zelbor(f, "0\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            kOpening + kTabulation + kBandQuestion + intervals_line(1) + "Spectral matrix degenerates.\n");
  EXPECT_EQ(f.read("Zelbor_out.dat"), "");
}

// Predictor samples 401 onward are all 0.25. Windows of 300 shifted by 300 cover samples 1-300,
// 301-600 and 601-900; only the third lies wholly in the constant part, and the 600 records of the
// first two remain in the output.
TEST(ZelborStop, LaterWindowKeepsTheSharesOfEarlierOnes) {
  ScratchFolder f;
  write_numbered_series(f, 1000);
  std::vector<double> predictor = uniform_noise(1000, 3);
  for (std::size_t i = 400; i < predictor.size(); ++i) predictor[i] = 0.25;
  f.write("b.txt", series_text(predictor, kSevenDigits));
  f.write("zelbor.inp", parameter_file(2, 1, {"a.txt", "b.txt"}, 300, 300));
  const RunResult r = run_zelbor(f, "0\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The third window's progress line comes before the stop message.
  EXPECT_EQ(r.out, kOpening + kTabulation + kBandQuestion + intervals_line(3) + progress_lines(3) +
                       "Spectral matrix degenerates.\n");
  const std::vector<long> numbers = sample_numbers(f.read("Zelbor_out.dat"));
  ASSERT_EQ(numbers.size(), 600u);
  for (long i = 0; i < 600; ++i) ASSERT_EQ(numbers[i], i + 1);
}

// An earlier run's output is gone once the windows begin, however the run
// ends: the file holds this run's records only, none when the first window
// ends it.
TEST(ZelborStop, OutputOfAnEarlierRunIsGoneOnceTheWindowsBegin) {
  // Each case spoils the predictor in its own way, then checks the exit code, the end of the
  // console text and the records in the output.
  struct Case {
    const char* what;
    std::function<void(std::vector<double>&)> spoil;  // applied to the predictor's 1000 samples
    int exit_code;
    const char* console_end;
    long records;
  };
  // The same straight line as in the single-window stop; here it spoils the first of three
  // windows.
  const auto straight_line = [](std::vector<double>& p) {
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = 3.0 + 0.5 * static_cast<double>(i + 1);
  };
  const auto constant_from_400 = [](std::vector<double>& p) { std::fill(p.begin() + 400, p.end(), 0.25); };
  // Index 99 is sample 100, inside the first window of samples 1 to 300.
  const auto not_a_number_at_100 = [](std::vector<double>& p) { p[99] = std::nan(""); };
  const Case cases[] = {
      {"first_window_degenerates", straight_line, 0, "\nSpectral matrix degenerates.\n", 0},
      {"third_window_degenerates", constant_from_400, 0, "\nSpectral matrix degenerates.\n", 600},
      {"not_a_number_in_the_first_window", not_a_number_at_100, 3, "\n  \n", 0},
      {"run_completes", [](std::vector<double>&) {}, 0, kStop.c_str(), 900},
  };
  // 4096 lines of 1.0 each give the sample number lround(0.01) = 0, so any record left over from
  // them fails the count or the order check.
  std::string earlier;
  for (int r = 1; r <= 4096; ++r) earlier += "    1.00000    \r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder f;
    write_numbered_series(f, 1000);
    std::vector<double> predictor = uniform_noise(1000, 3);
    c.spoil(predictor);
    f.write("b.txt", series_text(predictor, kSevenDigits));
    f.write("zelbor.inp", parameter_file(2, 1, {"a.txt", "b.txt"}, 300, 300));
    // Written before the run, so each case starts from the earlier run's file.
    f.write("Zelbor_out.dat", earlier);
    const RunResult r = run_zelbor(f, "0\n");
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_TRUE(r.out.ends_with(c.console_end)) << r.out;
    const std::vector<long> numbers = sample_numbers(f.read("Zelbor_out.dat"));
    EXPECT_EQ(static_cast<long>(numbers.size()), c.records);
    // A wrong count is already reported; skipping the order check then keeps the loop from reading
    // past the end of numbers.
    if (static_cast<long>(numbers.size()) != c.records) continue;
    for (long i = 0; i < c.records; ++i) ASSERT_EQ(numbers[i], i + 1) << "record " << i + 1;
  }
}

// Series 1 numbered 1..n, one value a line, with `edit` applied to its lines.
std::string numbered_lines(std::size_t n, const std::function<std::string(std::size_t, std::string)>& edit) {
  const std::vector<double> small = uniform_noise(n, 11);
  std::string text;
  char value[32];
  for (std::size_t r = 1; r <= n; ++r) {
    // %.7g keeps seven significant digits, so a value near 100000 keeps one decimal. edit gets
    // line number r and this text, and returns the whole line including its end.
    std::snprintf(value, sizeof value, "%.7g", 100.0 * static_cast<double>(r) + 0.1 * small[r - 1]);
    text += edit(r, value);
  }
  return text;
}

// One way of writing series 1: edit shapes each of its lines, predictor_length sets series 2's
// length, and records is the count of corrected records expected.
struct ReadingCase {
  const char* name;
  std::function<std::string(std::size_t, std::string)> edit;  // line r of series 1, value as text
  std::size_t predictor_length;
  std::size_t records;
};

class ZelborSeriesReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ZelborSeriesReading, TabulatesTheCommonLengthInOrder) {
  const ReadingCase& c = GetParam();
  ScratchFolder f;
  f.write("a.txt", numbered_lines(1000, c.edit));
  f.write("b.txt", series_text(uniform_noise(c.predictor_length, 5), kSevenDigits));
  // leng 100000 exceeds every length here, so one window covers the whole common length.
  f.write("zelbor.inp", parameter_file(2, 1, {"a.txt", "b.txt"}, 100000, 1));
  const RunResult r = run_zelbor(f, "0\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<long> numbers = sample_numbers(f.read("Zelbor_out.dat"));
  ASSERT_EQ(numbers.size(), c.records);
  for (std::size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], static_cast<long>(i + 1));
}

std::string plain(std::size_t, std::string v) { return v + "\n"; }

// Series 1 ends just before the first line that starts with a word, a bare comma or a slash, so
// such a line at 300 leaves 299 samples. Blank lines are skipped and anything after a line's first
// value is not read, so those cases keep all 1000 samples.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZelborSeriesReading,
    ::testing::Values(
        ReadingCase{"shorter_predictor", plain, 800, 800}, ReadingCase{"plain", plain, 1000, 1000},
        ReadingCase{"word_at_500", [](std::size_t r, std::string v) { return r == 500 ? "abc\n" : v + "\n"; },
                    1000, 499},
        ReadingCase{"comma_first_at_300",
                    [](std::size_t r, std::string v) { return r == 300 ? ",5\n" : v + "\n"; }, 1000, 299},
        ReadingCase{"slash_at_300",
                    [](std::size_t r, std::string v) { return r == 300 ? "/ 5\n" : v + "\n"; }, 1000, 299},
        ReadingCase{"blank_lines_and_second_values",
                    [](std::size_t, std::string v) { return "\n  \t\n" + v + " -5e6, 7\n"; }, 1000, 1000},
        ReadingCase{"crlf_line_ends", [](std::size_t, std::string v) { return v + "\r\n"; }, 1000, 1000}),
    test_support::CaseName());

TEST(ZelborSeriesReading, NonFiniteSampleEndsAsAMathematicalError) {
  for (const std::string sample : {"1e39", "NaN", "-Infinity"}) {
    SCOPED_TRACE(sample);
    ScratchFolder f;
    f.write("a.txt", numbered_lines(
                         300, [&](std::size_t r, std::string v) { return (r == 100 ? sample : v) + "\n"; }));
    f.write("b.txt", series_text(uniform_noise(300, 5), kSevenDigits));
    f.write("zelbor.inp", parameter_file(2, 1, {"a.txt", "b.txt"}, 100, 50));
    const RunResult r = run_zelbor(f, "0\n");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.out.find(kStop), std::string::npos);
  }
}

// Samples 100*(r mod 1000): the order survives the chunks of the tabulation.
TEST(ZelborSeriesReading, LongSeriesCrossChunkBoundaries) {
  struct Case {
    std::size_t first, second;
    int leng, lshift;
    std::size_t records;
  };
  // With 260000 and 250000 samples, the common length 250000 gives (250000 - 4096) / 2048 + 1 =
  // 121 windows and 120 * 2048 + 4096 = 249856 records. In the first case leng 200000 exceeds the
  // series, so there is one window of 100000.
  for (const Case& c : {Case{100000, 100000, 200000, 1, 100000}, Case{260000, 250000, 4096, 2048, 249856}}) {
    ScratchFolder f;
    std::vector<double> first = uniform_noise(c.first, 21);
    for (std::size_t i = 0; i < first.size(); ++i)
      first[i] = 100.0 * static_cast<double>((i + 1) % 1000) + 0.1 * first[i];
    f.write("a.txt", series_text(first, kSevenDigits));
    f.write("b.txt", series_text(uniform_noise(c.second, 22), kSevenDigits));
    f.write("zelbor.inp", parameter_file(2, 1, {"a.txt", "b.txt"}, c.leng, c.lshift));
    const RunResult r = run_zelbor(f, "0\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<long> numbers = sample_numbers(f.read("Zelbor_out.dat"));
    ASSERT_EQ(numbers.size(), c.records);
    for (std::size_t i = 0; i < numbers.size(); ++i)
      ASSERT_EQ(numbers[i], static_cast<long>((i + 1) % 1000)) << i;
  }
}

// The auxiliary file has no name from the moment it exists, so a run that is
// killed leaves nothing behind either.
TEST(ZelborTemporaryFile, HasNoNameWhileTheRunWaitsNorAfterAKill) {
  ScratchFolder f;
  write_numbered_series(f, 500);
  f.write("zelbor.inp", parameter_file(3, 1, {"a.txt", "b.txt", "c.txt"}, 100, 50));
  // Started by hand rather than through run_zelbor, so that the program can be held waiting at a
  // prompt and killed there.
  int to_child[2], from_child[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(from_child), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // In the child, the pipes become standard input and output and the unused ends are closed.
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    close(to_child[1]);
    close(from_child[0]);
    // _exit ends the child without running the test process's exit handlers or flushing its copied
    // stdio buffers.
    if (chdir(f.path().c_str()) != 0) _exit(127);
    // TMPDIR points the program at the folder whose entries the parent checks.
    setenv("TMPDIR", program_runner::temporary_folder(f).c_str(), 1);
    execl(ZELBOR_PATH, ZELBOR_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent keeps to_child[1] open, so the program sees no end of input and blocks at the
  // question instead of ending.
  close(to_child[0]);
  close(from_child[1]);
  std::string seen;
  char buffer[256];
  // Reads until the band question "(0/1) ?" has appeared, which is after the tabulation message. n
  // <= 0 ends the loop if the child exits or the pipe closes first.
  while (seen.find("(0/1) ?") == std::string::npos) {
    const ssize_t n = read(from_child[0], buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_NE(seen.find(kTabulation), std::string::npos) << seen;
  // While the program waits, the temporary folder must already hold no entries.
  EXPECT_TRUE(ScratchFolder::entries(program_runner::temporary_folder(f)).empty());
  // SIGKILL gives the program no chance to clean up, so an empty folder afterwards shows that no
  // named file was left behind.
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(to_child[1]);
  close(from_child[0]);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(ScratchFolder::entries(program_runner::temporary_folder(f)).empty());
}

}  // namespace
