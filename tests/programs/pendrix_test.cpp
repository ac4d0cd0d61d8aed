// Pendrix run as a user runs it: the dialogue, the checks of the
// cross-periodogram file, the abscissas, the smoothing and the estimates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "programs/program_runner.hpp"
#include "programs/ulvane_test_support.hpp"
#include "support/scratch_folder.hpp"

namespace {

using program_runner::RunResult;
using test_support::ScratchFolder;

struct Bin {
  double fxx, fyy, re, im;
};

std::string cross_periodogram_text(const std::vector<Bin>& bins) {
  std::string text;
  char buf[160];
  for (const Bin& b : bins) {
    std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g %.9g\r\n", b.fxx, b.fyy, b.re, b.im);
    text += buf;
  }
  return text;
}

std::vector<Bin> uniform_bins(std::size_t n, Bin b) { return std::vector<Bin>(n, b); }

RunResult run_pendrix(const ScratchFolder& f, const std::string& answers) {
  return program_runner::run(PENDRIX_PATH, f, answers);
}

// X-signal as input, real series, periods, dt = 1, radius 1.
const std::string kRealAnswers = "0\ncp.dat\n0\n0\n1\ntf.dat\n1\n";

TEST(PendrixFile, RecordCountMustBeAPowerOfTwoOfAtLeastTwo) {
  // A console record of its own, then the plain stop message.
  const std::string kNotPowerOfTwo =
      " Number of records must be integer 2**m !\nStop - Program terminated.\n";
  struct Case {
    std::size_t records;
    std::string ending;  // of the console output; empty: the run goes on
  } cases[] = {
      {0, kNotPowerOfTwo},
      {63, kNotPowerOfTwo},
      {65, kNotPowerOfTwo},
      {3, kNotPowerOfTwo},
      {1, "Number of records must be at least 2 !\n"},
      {64, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    ScratchFolder f;
    f.write("cp.dat", cross_periodogram_text(uniform_bins(c.records, {1, 1, 0.5, 0.1})));
    const RunResult r = run_pendrix(f, kRealAnswers);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    char count[48];
    std::snprintf(count, sizeof count, " It equals %12zu\n", c.records);
    EXPECT_NE(r.out.find(" Computing number of records...\n" + std::string(count)), std::string::npos)
        << r.out;
    if (c.ending.empty()) {
      EXPECT_EQ(spectra_test::crlf_records(f.read("tf.dat")).size(), 31u);
    } else {
      EXPECT_TRUE(r.out.ends_with(std::string(count) + c.ending)) << r.out;
      EXPECT_FALSE(f.exists("tf.dat"));
    }
  }
}

TEST(PendrixFile, CountEndsAtTheFirstDamagedRecord) {
  const std::string good = cross_periodogram_text(uniform_bins(16, {1, 1, 0.5, 0.1}));
  struct Case {
    std::string text;
    std::size_t counted;
  } cases[] = {
      {good + "1 2 abc 4\r\n" + good, 16},
      {good + "1 2 3\r\n", 16},
      {good + "1 2 3 Infinite\r\n" + good, 16},
      {cross_periodogram_text(uniform_bins(9, {1, 1, 0.5, 0.1})) + "x\r\n" + good, 9},
  };
  for (const Case& c : cases) {
    ScratchFolder f;
    f.write("cp.dat", c.text);
    const RunResult r = run_pendrix(f, kRealAnswers);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    char count[48];
    std::snprintf(count, sizeof count, " It equals %12zu\n", c.counted);
    EXPECT_NE(r.out.find(count), std::string::npos) << r.out;
  }
}

// The words the numeric field writes for infinities and not-a-numbers are
// values: such a record counts, and the not-a-number ends the run when it
// reaches a square root.
TEST(PendrixFile, RecordsWithInfinitiesAndNotANumbersCount) {
  const std::string text = cross_periodogram_text(uniform_bins(2, {1, 1, 0.5, 0.1})) +
                           "       Infinity    1.00000         0.500000E-01            NaN\r\n" +
                           cross_periodogram_text(uniform_bins(13, {1, 1, 0.5, 0.1}));
  ScratchFolder f;
  f.write("cp.dat", text);
  const RunResult r = run_pendrix(f, kRealAnswers);
  EXPECT_NE(r.out.find(" It equals           16\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_NE(r.err, "");
}

TEST(PendrixDialogue, RealSeriesDialogueWithReasks) {
  ScratchFolder f;
  f.write("cp.dat", cross_periodogram_text(uniform_bins(8, {1, 1, 0.5, 0.1})));
  f.write("old.dat", "keep\n");
  const RunResult r =
      run_pendrix(f, "2\nx\n1\nnone.dat\ncp.dat\n5\n0\n-1\n1\n0\n-2\nabc\n1\nold.dat\ntf.dat\n0\n8\nx\n7\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string choice =
      " What do you want to have:\n the X-signal is the \"input\" - give 0\n the Y-signal is the \"input\" - "
      "give 1\n";
  const std::string kind =
      " Were initial series (processed by ULVANE) real or complex ?\n if they were real    - give 0\n"
      " if they were complex - give 1\n";
  const std::string abscissa =
      " What do you prefer: output periods or frequencies:\n if periods     - give 0\n if frequencies - give "
      "1\n";
  const std::string dt = " What is the value of sampling time interval= ?\n";
  const std::string radius =
      " -------------------------------------\n Radius of smoothing window for the\n"
      " periodograms frequency averaging = ?\n";
  const std::string expected =
      " This is the program for estimating\n frequency-dependent amplitude and phase transfer\n"
      " function and symmetric coherence spectrum between\n two series - based upon output file of the\n"
      " Ulvane - program.\n  \n ---------------------------------------------------\n" +
      choice + choice + choice +
      " Open file for input the cross-periodogram`s values\n      (the output file of the ULVANE-program)\n"
      "  { Fxx, Fyy, Re(Fxy), Im(Fxy) } :\n Input file name= ?\n ERROR: Wrong filename !\n Input file name= "
      "?\n"
      " Computing number of records...\n It equals            8\n Reading from the disk...\n"
      " Output file: Freq./Per., Gamma^2, Amp, Cos, Sin, Fi, Sxx, Syy\n" +
      kind + kind + abscissa + abscissa + dt + dt + dt + dt +
      " Output file name= ?\n ERROR: Such filename already exists !\n Output file name= ?\n" + radius +
      radius + radius + radius;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(f.read("old.dat"), "keep\n");
  EXPECT_EQ(spectra_test::crlf_records(f.read("tf.dat")).size(), 3u);
}

TEST(PendrixDialogue, ComplexSeriesDialogueWithReasks) {
  ScratchFolder f;
  f.write("cp.dat", cross_periodogram_text(uniform_bins(8, {1, 1, 0.5, 0.1})));
  const RunResult r = run_pendrix(f, "1\ncp.dat\n1\n1\nabc\n8\n1\n0\n4\n0\n0.5\ntf.dat\n2\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string td = " What was the period of demodulation\n (measured in units of Delta_t) = ?\n";
  const std::string dec = " What was the step of decimation = ?\n";
  const std::string dt = " What was the sampling time interval = ?\n";
  const std::string expected = td + td + dec + dec + dec + dt + dt + " Output file name= ?\n";
  EXPECT_NE(r.out.find(" if frequencies - give 1\n" + expected), std::string::npos) << r.out;
  EXPECT_EQ(spectra_test::crlf_records(f.read("tf.dat")).size(), 7u);
}

// The file that the first 50 characters of the input name would name holds 16
// records; the named one 8.
TEST(PendrixDialogue, LongFileNamesAreUsedWhole) {
  const std::string input = std::string(69, 'p') + ".dat";
  const std::string output = std::string(66, 'q') + ".dat";
  ScratchFolder f;
  f.write(input, cross_periodogram_text(uniform_bins(8, {1, 1, 0.5, 0.1})));
  f.write(input.substr(0, 50), cross_periodogram_text(uniform_bins(16, {1, 1, 0.5, 0.1})));
  const RunResult r =
      run_pendrix(f, "0\n" + input + "\n0\n0\n1\n" + std::string(257, 'q') + "\n" + output + "\n1\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(" It equals            8\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Output file name= ?\n ERROR: Filename longer than 256 characters !\n"
                       " Output file name= ?\n -----"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(spectra_test::crlf_records(f.read(output)).size(), 3u);
  EXPECT_FALSE(f.exists(output.substr(0, 50)));
}

TEST(PendrixDialogue, EndOfConsoleInputAtTheRadiusLeavesAnEmptyFile) {
  ScratchFolder f;
  f.write("cp.dat", cross_periodogram_text(uniform_bins(8, {1, 1, 0.5, 0.1})));
  const RunResult r = run_pendrix(f, "0\ncp.dat\n0\n0\n1\ntf.dat\n");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("end of file"), std::string::npos);
  EXPECT_EQ(f.read("tf.dat"), "");
}

TEST(PendrixAbscissa, PeriodsAndFrequenciesOfRealAndComplexSeries) {
  struct Case {
    std::string sampling;  // answers from the complex flag to the sampling interval
    std::size_t records;
    std::string first, last;
  } cases[] = {
      {"0\n0\n1\n", 31, "    64.0000    ", "    2.06452    "},
      // T_d = 8, decimation 4, dt = 0.5: bin 2 lies one step of 1/256 above the
      // demodulation frequency, bin 64 one step below it.
      {"1\n1\n8\n4\n0.5\n", 63, "   0.257812    ", "   0.242188    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sampling);
    ScratchFolder f;
    f.write("cp.dat", cross_periodogram_text(uniform_bins(64, {1, 1, 0.5, 0.1})));
    const RunResult r = run_pendrix(f, "0\ncp.dat\n" + c.sampling + "tf.dat\n3\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto records = spectra_test::crlf_records(f.read("tf.dat"));
    ASSERT_EQ(records.size(), c.records);
    EXPECT_EQ(records.front().substr(0, 15), c.first);
    EXPECT_EQ(records.back().substr(0, 15), c.last);
  }
}

// Fxx = 1000 at bin 1 and 1 elsewhere. The bins form a circle: bin 1 (for
// complex series the demodulation frequency) is a neighbour of bin Nrec as of
// bin 2, and a radius above Nrec/2 reads it twice from the bins near it.
TEST(PendrixSmoothing, BinOneIsReachedFromAbove) {
  struct Case {
    std::string answers;  // from the complex flag to the radius
    std::size_t records;
    std::vector<std::pair<std::size_t, std::string>> sxx;  // record (from 0), Sxx field
  } cases[] = {
      {"1\n1\n8\n4\n0.5\ntf.dat\n1\n",
       64,
       {{0, "   0.830590    "}, {1, "   0.248680E-02"}, {61, "   0.248680E-02"}, {62, "   0.830590    "}}},
      {"1\n1\n8\n4\n0.5\ntf.dat\n3\n",
       64,
       {{2, "   0.357388    "}, {3, "   0.248680E-02"}, {59, "   0.248680E-02"}, {60, "   0.357388    "}}},
      {"0\n0\n1\ntf.dat\n5\n", 8, {{0, "    3.65333    "}, {1, "    3.65333    "}, {2, "    7.26687    "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    std::vector<Bin> bins = uniform_bins(c.records, {1, 1, 0.5, 0.1});
    bins[0].fxx = 1000;
    ScratchFolder f;
    f.write("cp.dat", cross_periodogram_text(bins));
    const RunResult r = run_pendrix(f, "0\ncp.dat\n" + c.answers);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto records = spectra_test::crlf_records(f.read("tf.dat"));
    for (const auto& [record, field] : c.sxx) {
      ASSERT_LT(record, records.size());
      EXPECT_EQ(records[record].substr(90, 15), field) << "record " << record;
    }
  }
}

struct EstimateCase {
  const char* name;
  Bin bin;  // as the file holds it
  bool input_is_x;
  double gamma2, amp, cos, sin, fi;
};

// The estimates of a bin are computed directly in pendrix_stages_test; here
// the choice of the input changes the sign of the file's Im(Fxy) on reading,
// and the record holds the abscissa and the scaled auto-spectra.
TEST(PendrixEstimates, InputChoiceAndRecordLayout) {
  const double pi = 3.14159265358979;
  const double r2 = std::sqrt(0.5);
  const EstimateCase cases[] = {
      // Y-signal as input: the file's cross-spectrum stands, Amp = |C + iQ| / Syy.
      {"first quadrant", {4, 2, 1, 1}, false, 2.0 / 8, r2, r2, r2, pi / 4},
      // X-signal as input: Im(Fxy) changes sign and Amp = |C + iQ| / Sxx.
      {"first quadrant, X input", {4, 2, 1, 1}, true, 2.0 / 8, std::sqrt(2.0) / 4, r2, -r2, -pi / 4},
  };
  for (const EstimateCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder f;
    f.write("cp.dat", cross_periodogram_text(uniform_bins(8, c.bin)));
    const RunResult r =
        run_pendrix(f, std::string(c.input_is_x ? "0" : "1") + "\ncp.dat\n0\n0\n1\ntf.dat\n1\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto rows = spectra_test::parse_records(f.read("tf.dat"), 8);
    ASSERT_EQ(rows.size(), 3u);
    const double s = 2 * pi * 4;
    const double expected[] = {8, c.gamma2, c.amp, c.cos, c.sin, c.fi, c.bin.fxx / s, c.bin.fyy / s};
    for (std::size_t k = 0; k < 8; ++k) {
      EXPECT_NEAR(rows[0][k], expected[k], 1e-5 * std::max(1.0, std::fabs(expected[k]))) << "field " << k + 1;
    }
  }
}

TEST(PendrixEstimates, TwoRealBinsGiveAnEmptyFile) {
  ScratchFolder f;
  f.write("cp.dat", cross_periodogram_text(uniform_bins(2, {1, 1, 0.5, 0.1})));
  const RunResult r = run_pendrix(f, kRealAnswers);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.find("Stop"), std::string::npos);
  EXPECT_EQ(f.read("tf.dat"), "");
}

TEST(PendrixEstimates, InfinitiesPassAndNotANumberIsAFatalMathError) {
  {
    ScratchFolder f;
    f.write("cp.dat", cross_periodogram_text(uniform_bins(8, {1e39, 1, 0.5, 0.1})));
    const RunResult r = run_pendrix(f, kRealAnswers);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const auto records = spectra_test::crlf_records(f.read("tf.dat"));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].substr(90, 15), "       Infinity");
  }
  {
    // +inf and -inf smoothed together give a not-a-number cross-spectrum.
    std::vector<Bin> bins = uniform_bins(8, {1, 1, 0.5, 0.1});
    bins[1].re = 1e39;
    bins[2].re = -1e39;
    ScratchFolder f;
    f.write("cp.dat", cross_periodogram_text(bins));
    const RunResult r = run_pendrix(f, kRealAnswers);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_FALSE(r.err.empty());
  }
}

}  // namespace
