// Zelbor on bad or missing input: the error report in Zelbor_out.dat, the
// fatal errors, and the parameter file found under either spelling.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "programs/program_runner.hpp"
#include "programs/zelbor_test_support.hpp"
#include "support/case_names.hpp"

namespace {

using namespace zelbor_test;

// Produces n reproducible uniform-noise samples for the given seed, written as series text with
// seven significant digits.
std::string good_series(std::size_t n, std::uint32_t seed) {
  return series_text(uniform_noise(n, seed), kSevenDigits);
}

// With neither spelling of the parameter file present, the program waits for Enter, which the
// single newline supplies. It then exits with status 0, and Zelbor_out.dat holds only the
// structure description, whatever it held before.
TEST(ZelborMissingParameterFile, WaitsForEnterThenWritesTheStructureOverAnOldOutput) {
  ScratchFolder f;
  f.write("Zelbor_out.dat", "old contents that must go\n");
  const RunResult r = run_zelbor(f, "\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kOpening +
                       " The input file \"Zelbor.inp\" is absent in the current directory !\n"
                       " Read file \"Zelbor_out.dat\" in the current directory.\n"
                       " Press <Enter> to terminate the program...\n" +
                       kStop);
  EXPECT_EQ(f.read("Zelbor_out.dat"), kStructure);
}

// Here the console is already at its end when the program waits for Enter. The result is exit
// status 2, a message on stderr, and a Zelbor_out.dat that reads back empty.
TEST(ZelborMissingParameterFile, EndOfConsoleInputIsFatal) {
  ScratchFolder f;
  const RunResult r = run_zelbor(f, "");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_FALSE(r.err.empty());
  EXPECT_EQ(f.read("Zelbor_out.dat"), "");
}

// One input mistake that is reported in Zelbor_out.dat rather than being fatal. The messages are
// CR LF records placed before kStructure. tabulated marks the cases caught only after kTabulation
// has appeared on the console: the series-length and window checks.
struct ReportCase {
  const char* name;
  std::string parameters;
  std::vector<std::pair<std::string, std::string>> series;  // file name, contents
  std::string messages;                                     // records before the structure
  bool tabulated;                                           // the console shows the tabulation line
};

std::vector<ReportCase> report_cases() {
  const std::string a = good_series(100, 1), b = good_series(100, 2), c = good_series(100, 3);
  const std::vector<std::pair<std::string, std::string>> two = {{"a.txt", a}, {"b.txt", b}};
  const std::string names = "a.txt\nb.txt\n";
  // The cases also fix the order of the checks. With Nser 3 and Ncomp 4 the Ncomp message appears
  // although c.txt is absent, so Ncomp is checked before the files. A window of 63 with shift 0
  // reports only the window. A 200-sample window over 100-sample series with shift 150 fails on
  // the shift, so the shift is compared with the window after it is cut to the series.
  return {
      {"decimal_point_in_first_record", "2.5 1\n" + names + "64 1\n", two,
       " First record of the input file is illegal!\r\n", false},
      {"word_in_first_record", "two 1\n" + names + "64 1\n", two,
       " First record of the input file is illegal!\r\n", false},
      {"one_series", "1 1\n" + names + "64 1\n", two,
       " Number of the series must be:\r\n  2 <= Nser <= 10 !\r\n", false},
      {"eleven_series", "11 1\n" + names + "64 1\n", two,
       " Number of the series must be:\r\n  2 <= Nser <= 10 !\r\n", false},
      {"ncomp_above_nser", "3 4\n" + names + "c.txt\n64 1\n", two,
       " Number of the series to be compensated must be:\r\n 1 <= * <=            3\r\n", false},
      {"ncomp_zero", "2 0\n" + names + "64 1\n", two,
       " Number of the series to be compensated must be:\r\n 1 <= * <=            2\r\n", false},
      {"third_series_missing", "3 1\n" + names + "c.txt\n64 1\n", two,
       " One of the files for time series does not exist !\r\n", false},
      {"series_of_63_samples",
       "2 1\n" + names + "64 1\n",
       {{"a.txt", a}, {"b.txt", good_series(63, 2)}},
       " Time series are too short ( <= 64)\r\n",
       true},
      {"series_of_one_sample",
       "2 1\n" + names + "64 1\n",
       {{"a.txt", "1.5\n"}, {"b.txt", b}},
       " Time series are too short ( <= 64)\r\n",
       true},
      {"empty_series_file",
       "2 1\n" + names + "64 1\n",
       {{"a.txt", a}, {"b.txt", ""}},
       " Time series are too short ( <= 64)\r\n",
       true},
      {"window_record_not_numbers", "2 1\n" + names + "64 x\n", two,
       " Values of the time window length and shift are illegal !\r\n", true},
      {"window_of_63", "2 1\n" + names + "63 1\n", two, " Length of the time window must be => 64 !\r\n",
       true},
      {"short_window_reported_before_bad_shift", "2 1\n" + names + "63 0\n", two,
       " Length of the time window must be => 64 !\r\n", true},
      {"shift_zero", "2 1\n" + names + "64 0\n", two, " Window`s shift must be => 1 !\r\n", true},
      {"shift_above_the_window_cut_to_the_series", "2 1\n" + names + "200 150\n", two,
       " Window`s shift must be <= its length.\r\n", true},
  };
}

class ZelborErrorReport : public ::testing::TestWithParam<ReportCase> {};

// Every reported error still ends with exit status 0 and kStop. The band question never reaches
// the console in these cases.
TEST_P(ZelborErrorReport, WritesTheMessageAndTheStructureThenStops) {
  const ReportCase& c = GetParam();
  ScratchFolder f;
  f.write("zelbor.inp", c.parameters);
  for (const auto& [name, text] : c.series) f.write(name, text);
  const RunResult r = run_zelbor(f, "0\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, kOpening + (c.tabulated ? kTabulation : "") + kStop);
  EXPECT_EQ(f.read("Zelbor_out.dat"), c.messages + kStructure);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZelborErrorReport, ::testing::ValuesIn(report_cases()),
                         test_support::CaseName());

struct FatalCase {
  const char* name;
  std::string parameters;
  std::string answers;
};

class ZelborFatalInput : public ::testing::TestWithParam<FatalCase> {};

// A premature end of the parameter file or of the console input is fatal: status 2, text on stderr
// and no kStop. A Zelbor_out.dat that existed beforehand is left exactly as it was.
TEST_P(ZelborFatalInput, EndsWithExitStatus2AndLeavesAnOldOutputUnchanged) {
  const FatalCase& c = GetParam();
  ScratchFolder f;
  f.write("Zelbor_out.dat", "old\n");
  f.write("zelbor.inp", c.parameters);
  f.write("a.txt", good_series(100, 1));
  f.write("b.txt", good_series(100, 2));
  const RunResult r = run_zelbor(f, c.answers);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err, "");
  EXPECT_EQ(r.out.find(kStop), std::string::npos);
  EXPECT_EQ(f.read("Zelbor_out.dat"), "old\n");
}

// The two console cases end at the band question, or after answering 1, one band and a minimum
// period of 4, before that band's maximum period.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZelborFatalInput,
    ::testing::Values(FatalCase{"empty_parameter_file", "", "0\n"},
                      FatalCase{"first_record_incomplete", "2\n", "0\n"},
                      FatalCase{"end_among_the_file_names", "3 1\na.txt\nb.txt\n", "0\n"},
                      FatalCase{"no_window_record", "2 1\na.txt\nb.txt\n", "0\n"},
                      FatalCase{"console_ends_at_the_band_question", "2 1\na.txt\nb.txt\n64 32\n", ""},
                      FatalCase{"console_ends_among_the_bands", "2 1\na.txt\nb.txt\n64 32\n", "1\n1\n4\n"}),
    test_support::CaseName());

// TMPDIR names a folder that does not exist, so the auxiliary file cannot be created. The run
// gives status 2, a stderr message mentioning it, and an empty Zelbor_out.dat.
TEST(ZelborFatalInput, TemporaryFolderThatDoesNotExist) {
  ScratchFolder f;
  f.write("zelbor.inp", "2 1\na.txt\nb.txt\n64 32\n");
  f.write("a.txt", good_series(100, 1));
  f.write("b.txt", good_series(100, 2));
  const RunResult r = program_runner::run(
      ZELBOR_PATH, f, "0\n", {{"TMPDIR", (program_runner::temporary_folder(f) / "missing").string()}});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("auxiliary"), std::string::npos) << r.err;
  EXPECT_EQ(f.read("Zelbor_out.dat"), "");
}

TEST(ZelborFatalInput, NewOutputFileIsLeftEmpty) {
  ScratchFolder f;
  f.write("zelbor.inp", "");
  const RunResult r = run_zelbor(f, "0\n");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(f.read("Zelbor_out.dat"), "");
}

// The file names start on the line after the one where Ncomp was found.
TEST(ZelborParameterFile, FirstRecordMayCarryWordsOrSpreadOverTwoLines) {
  // Only the first two numbers of the first record count, whether words and commas follow them or
  // a blank line separates them. Each series has 64 samples, seeded by the character code of its
  // file name's first letter, and a 64-sample window yields exactly 64 records.
  for (const char* first : {"3, 2 series, the second corrected\n", "3\n\n2 the second corrected\n"}) {
    ScratchFolder f;
    f.write("zelbor.inp", std::string(first) + "a.txt\nb.txt\nc.txt\n64 64\n");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) f.write(name, good_series(64, name[0]));
    const RunResult r = run_zelbor(f, "0\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(values_of(f.read("Zelbor_out.dat")).size(), 64u) << first;
  }
}

// The parameter file, the series files and the console answer all use CR LF. The run must still
// produce 64 records, so the blanks around a.txt and every trailing CR are stripped.
TEST(ZelborParameterFile, CarriageReturnsAndBlanksAroundNamesAreNotPartOfThem) {
  ScratchFolder f;
  f.write("zelbor.inp", "2 1\r\n  a.txt  \r\nb.txt\r\n64 64\r\n");
  f.write("a.txt", series_text(uniform_noise(64, 1), {.digits = 7, .line_end = "\r\n"}));
  f.write("b.txt", series_text(uniform_noise(64, 2), {.digits = 7, .line_end = "\r\n"}));
  const RunResult r = run_zelbor(f, "0\r\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(values_of(f.read("Zelbor_out.dat")).size(), 64u);
}

// The first run has only Zelbor.inp, with good parameters. The second adds a good zelbor.inp and
// puts the invalid Nser 1 in Zelbor.inp. Getting 64 records both times shows that the capitalised
// name is read when it is alone, and the lower-case one is chosen when both exist.
TEST(ZelborParameterFile, CapitalisedNameIsFoundAndLowerCaseWins) {
  const std::string good = "2 1\na.txt\nb.txt\n64 64\n";
  for (const bool both : {false, true}) {
    ScratchFolder f;
    f.write("Zelbor.inp", both ? "1 1\n" : good);
    if (both) f.write("zelbor.inp", good);
    f.write("a.txt", good_series(64, 1));
    f.write("b.txt", good_series(64, 2));
    const RunResult r = run_zelbor(f, "0\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(values_of(f.read("Zelbor_out.dat")).size(), 64u) << "both spellings present: " << both;
  }
}

// Ncomp equals Nser here, the largest value allowed. With 2000 samples, Leng 1024 and Lshift 512
// there are (2000 - 1024) / 512 + 1 = 2 windows, so 1536 records; the last 464 samples get no
// record.
TEST(ZelborParameterFile, TwoAndTenSeriesAreAccepted) {
  for (const int nser : {2, 10}) {
    ScratchFolder f;
    std::vector<std::string> names;
    for (int j = 1; j <= nser; ++j) {
      char name[16];
      std::snprintf(name, sizeof name, "s%d.txt", j);
      names.push_back(name);
      f.write(names.back(), good_series(2000, static_cast<std::uint32_t>(j)));
    }
    // Nine predictors need more bins in each spectral sum than unknowns: Leng 1024 sums 33.
    f.write("zelbor.inp", parameter_file(nser, nser, names, 1024, 512));
    const RunResult r = run_zelbor(f, "0\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(values_of(f.read("Zelbor_out.dat")).size(), 1024u + 512) << nser << " series";
  }
}

}  // namespace
