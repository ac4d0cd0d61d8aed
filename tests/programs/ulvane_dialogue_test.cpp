// Ulvane run as a user runs it: the dialogue, its re-asks and the interval plan.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "programs/program_runner.hpp"
#include "programs/ulvane_test_support.hpp"
#include "support/random_values.hpp"
#include "support/scratch_folder.hpp"
#include "support/series_text.hpp"

namespace {

using program_runner::RunResult;
using spectra_test::count_of;
using test_support::ScratchFolder;

// Every run that finishes normally ends its console output with this line, so the tests check it
// with ends_with.
const std::string kStop = "Stop - Program terminated.\n";

// Real series of nx and ny samples in x.dat and y.dat.
void write_real_series(const ScratchFolder& f, std::size_t nx, std::size_t ny) {
  // Seeds 1 and 2 keep X and Y distinct from each other but the same on every run, and nx and ny
  // may differ so that a window longer than the shorter series can be tested.
  f.write("x.dat", test_support::series_text(test_support::uniform_noise(nx, 1)));
  f.write("y.dat", test_support::series_text(test_support::uniform_noise(ny, 2)));
}

RunResult run_ulvane(const ScratchFolder& f, const std::string& answers) {
  return program_runner::run(ULVANE_PATH, f, answers);
}

// The answers are 0 for real series, the two input names, the output name, the window, and three
// zeros for the trend, differentiation and band questions. The window text may hold several lines,
// so re-asked window answers come before the option answers.
std::string real_answers(const std::string& window) {
  return "0\nx.dat\ny.dat\nout.dat\n" + window + "\n0\n0\n0\n";
}

// leng is the window that is answered, nfft the length expected on the "Nfour=" line, intervals
// the expected number of "-th interval was processed" lines, and overlay the overlay length that
// the plan line prints.
struct PlanCase {
  std::size_t nx, ny;
  int leng;
  int nfft;
  int intervals;  // 1: no plan lines
  int overlay;
};

// The plan itself is computed directly in ulvane_stages_test; here the console
// announces it, the loop follows it and the file has one record a bin.
TEST(UlvaneDialogue, IntervalPlanAndTransformLength) {
  // In the third case the 50 samples are fewer than 64, yet Nfour is still 64.
  const PlanCase cases[] = {
      {1000, 1000, 150, 256, 19, 103},  // several intervals
      {3000, 4000, 5000, 4096, 1, 0},   // a window cut to the shorter series
      {50, 70, 64, 64, 1, 0},           // a series shorter than the least transform
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE("window " + std::to_string(c.leng) + " on " + std::to_string(c.nx) + "/" +
                 std::to_string(c.ny));
    ScratchFolder f;
    write_real_series(f, c.nx, c.ny);
    const RunResult r = run_ulvane(f, real_answers(std::to_string(c.leng)));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The count is right-aligned in a field of 12 characters: 1000 has 4 digits and so gets 8
    // leading spaces.
    EXPECT_NE(r.out.find(" There are " + std::string(12 - std::to_string(c.nx).size(), ' ') +
                         std::to_string(c.nx) + " of X-records.\n"),
              std::string::npos);
    char nfft_line[32];
    // %12d builds the same 12-character field that the program prints after "Nfour=".
    std::snprintf(nfft_line, sizeof nfft_line, " Nfour=%12d\n", c.nfft);
    EXPECT_NE(r.out.find(nfft_line), std::string::npos) << r.out;
    if (c.intervals > 1) {
      char plan[160];
      std::snprintf(plan, sizeof plan,
                    "                 It will be %12d intervals\n                 with overlay length=%12d\n",
                    c.intervals, c.overlay);
      EXPECT_NE(r.out.find(plan), std::string::npos) << r.out.substr(0, 2000);
    } else {
      // A single interval prints no plan, so "It will be" must not appear at all.
      EXPECT_EQ(count_of(r.out, "It will be"), 0u);
    }
    // Each interval is announced exactly once, and the last announcement carries the planned
    // count.
    EXPECT_EQ(count_of(r.out, "-th interval was processed..."), static_cast<std::size_t>(c.intervals));
    char last[64];
    std::snprintf(last, sizeof last, " The %12d-th interval was processed...\n", c.intervals);
    EXPECT_NE(r.out.find(last), std::string::npos);
    EXPECT_TRUE(r.out.ends_with(kStop));
    // out.dat holds one CRLF record per frequency bin, so its record count is the transform
    // length.
    EXPECT_EQ(spectra_test::crlf_records(f.read("out.dat")).size(), static_cast<std::size_t>(c.nfft));
  }
}

TEST(UlvaneDialogue, OpeningLinesAndSeriesKindReasked) {
  ScratchFolder f;
  write_real_series(f, 100, 100);
  // Both "2" and "abc" are refused before "0" is accepted, so the series-kind question appears
  // three times.
  const RunResult r = run_ulvane(f, "2\nabc\n0\nx.dat\ny.dat\nout.dat\n100\n0\n0\n0\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string kind =
      "  Are input series real or complex ?\n  if real    - give 0\n  if complex - give 1\n";
  EXPECT_TRUE(
      r.out.starts_with(" This is the program for computing cross-periodograms\n"
                        " for two real or complex series.\n  \n"
                        " ----------------------------------------\n" +
                        kind + kind + kind +
                        "  \n Open file for input X(t) - signal:\n Input file name= ?\n"
                        " Open file for input Y(t) - signal:\n Input file name= ?\n"
                        " Open file for output the sequence\n"
                        "  { Fxx(k), Fyy(k), Re(Fxy(k)), Im(Fxy(k)) } :\n Output file name= ?\n"
                        " Computing the general number of X-records...\n"
                        " There are          100 of X-records.\n"
                        " Computing the general number of Y-records...\n"
                        " There are          100 of Y-records.\n"))
      << r.out;
}

TEST(UlvaneDialogue, WindowTooShortIsAskedAgain) {
  const std::string question = " What is the length of the moving time window= ?\n";
  const std::string too_short = question + " Too short !\n";
  struct Case {
    std::size_t n;
    std::string answers;
    std::string expected;  // from the first window question to "Nfour="
  } cases[] = {
      // Below 64; unreadable; 64..101 on longer series cannot be planned; 102 can.
      {1000, "63\nabc\n64\n101\n102",
       too_short + question + too_short + too_short + question + " Nfour=         128\n"},
      // On series of 90 samples, 80 is too short to plan, 95 becomes the whole series.
      {90, "80\n95", too_short + question + " Nfour=         128\n"},
      // A null answer is not an answer.
      {200, ",\n/\n150", question + question + question + " Nfour=         256\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    ScratchFolder f;
    write_real_series(f, c.n, c.n);
    const RunResult r = run_ulvane(f, real_answers(c.answers));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The comparison starts at the first window question, because the dialogue before it is the
    // same in every case and is not part of the expectation.
    const std::size_t from = r.out.find(question);
    ASSERT_NE(from, std::string::npos);
    EXPECT_EQ(r.out.substr(from, c.expected.size()), c.expected);
  }
}

TEST(UlvaneDialogue, OptionsAndBandDialogueWithReasks) {
  ScratchFolder f;
  write_real_series(f, 300, 300);
  // After the window of 300, trend refuses 5 and takes 1, and differentiation refuses x and takes
  // 0. The band count refuses 0 and 6 and takes 2. Band 1 refuses a minimum of 1.5; its maximum of
  // 10 equals the minimum and restarts the band; the second maximum refuses abc and takes 20. Band
  // 2 takes 2. and 3.
  const RunResult r = run_ulvane(
      f, "0\nx.dat\ny.dat\nout.dat\n300\n5\n1\nx\n0\n1\n0\n6\n2\n1.5\n10\n10\n10\nabc\n20\n2.\n3\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string trend =
      " Must linear trends be removed on each interval\n"
      " before making FFT (& before differentiating - if it will be chosen) ? (0/1)\n";
  const std::string diff =
      " Must input signals be differentiated on each\n interval before making FFT ? (0/1)\n";
  const std::string bands = " Must some definite frequency bands be suppressed\n after making FFT (0/1) ?\n";
  const std::string count = " What is the number of frequency bands ? (<=5)\n";
  const std::string min1 = " Minimum period for the band #           1 ? (=>2.)\n";
  const std::string max1 = " Maximum period for the band #           1 ?\n";
  const std::string expected = " Nfour=         512\n" + trend + trend + diff + diff + bands + count + count +
                               count + min1 + min1 + max1 + " Maximum must be > Minimum !\n" + min1 + max1 +
                               max1 +
                               " Minimum period for the band #           2 ? (=>2.)\n"
                               " Maximum period for the band #           2 ?\n"
                               " The            1-th interval was processed...\n";
  const std::size_t from = r.out.find(" Nfour=");
  ASSERT_NE(from, std::string::npos);
  // The expected text runs from "Nfour=" to the end, so any extra question or interval line fails
  // the test.
  EXPECT_EQ(r.out.substr(from), expected + kStop);
}

TEST(UlvaneDialogue, ComplexSeriesSkipOptionsAndCountWholeSamples) {
  ScratchFolder f;
  // The imaginary part of sample 2 stands on the next line; the last sample has no imaginary part.
  f.write("x.dat", "1 2\n3\n\n4 ignored\n5 6\n7\n");
  f.write("y.dat", "1 0\n0 1\n-1 0\n0 -1\n");
  // Complex series are asked no option questions, so the answers stop at the window, and no "Must"
  // question may appear.
  const RunResult r = program_runner::run(ULVANE_PATH, f, "1\nx.dat\ny.dat\nout.dat\n64\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(" There are            3 of X-records.\n"), std::string::npos);
  EXPECT_NE(r.out.find(" There are            4 of Y-records.\n"), std::string::npos);
  EXPECT_NE(r.out.find(" Nfour=          64\n The            1-th interval was processed...\n"),
            std::string::npos);
  EXPECT_EQ(count_of(r.out, "Must"), 0u);
  // With a window of 64, the 64 records show that the file still holds one record per bin although
  // each series has fewer samples.
  EXPECT_EQ(spectra_test::crlf_records(f.read("out.dat")).size(), 64u);
}

TEST(UlvaneDialogue, FileNamesAskedAgain) {
  ScratchFolder f;
  write_real_series(f, 100, 100);
  f.write("old.dat", "keep me\n");
  // missing.dat is refused as an input. old.dat is refused because it already exists and must stay
  // unchanged, and nodir/q.cp fails at creation with the system's error text before out.dat is
  // accepted.
  const RunResult r =
      run_ulvane(f, "0\nmissing.dat\nx.dat\ny.dat\nold.dat\nnodir/q.cp\nout.dat\n100\n0\n0\n0\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(" Input file name= ?\n ERROR: Wrong filename !\n Input file name= ?\n"),
            std::string::npos);
  EXPECT_NE(
      r.out.find(
          " Output file name= ?\n ERROR: Such filename already exists !\n Output file name= ?\n"
          " ERROR: Cannot create file 'nodir/q.cp': No such file or directory !\n Output file name= ?\n"),
      std::string::npos);
  EXPECT_EQ(f.read("old.dat"), "keep me\n");
  EXPECT_EQ(spectra_test::crlf_records(f.read("out.dat")).size(), 128u);
}

TEST(UlvaneDialogue, LongFileNamesAreUsedWhole) {
  const std::string x = std::string(69, 'x') + ".dat";
  const std::string out = std::string(66, 'o') + ".cp";
  ScratchFolder f;
  write_real_series(f, 100, 100);
  // The long-named file holds 200 samples against 100 in x.dat and y.dat, so the X count shows
  // which file was read.
  f.write(x, test_support::series_text(test_support::uniform_noise(200, 3)));
  const RunResult r =
      run_ulvane(f, "0\n" + x + "\ny.dat\n" + std::string(300, 'o') + "\n" + out + "\n100\n0\n0\n0\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(" There are          200 of X-records.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Output file name= ?\n ERROR: Filename longer than 256 characters !\n"
                       " Output file name= ?\n Computing"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(spectra_test::crlf_records(f.read(out)).size(), 128u);
  // The output exists only under its full name and not under its first 50 characters.
  EXPECT_FALSE(f.exists(out.substr(0, 50)));
}

TEST(UlvaneDialogue, SeriesOfFewerThanTwoSamplesStop) {
  // An X series of 0 or 1 samples ends the run with exit code 0 after both counts. out.dat was
  // created before this check and is left empty.
  for (const std::size_t n : {0u, 1u}) {
    ScratchFolder f;
    write_real_series(f, n, 100);
    const RunResult r = run_ulvane(f, real_answers("64"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with(" of Y-records.\nSeries must hold at least 2 samples !\n")) << r.out;
    EXPECT_EQ(f.read("out.dat"), "");
  }
}

TEST(UlvaneDialogue, EndOfConsoleInputIsFatal) {
  ScratchFolder f;
  write_real_series(f, 200, 200);
  // The answers end after the trend answer, so the differentiation question meets end of input.
  // The run exits with code 2, reports "end of file" on standard error and leaves out.dat empty.
  const RunResult r = run_ulvane(f, "0\nx.dat\ny.dat\nout.dat\n150\n1\n");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("end of file"), std::string::npos) << r.err;
  EXPECT_EQ(f.read("out.dat"), "");
}

}  // namespace
