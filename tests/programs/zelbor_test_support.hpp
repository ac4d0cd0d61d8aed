// Shared pieces of the zelbor end-to-end tests: series data, parameter files,
// the expected fixed texts and a run that checks nothing is left in TMPDIR.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "programs/program_runner.hpp"
#include "support/random_values.hpp"
#include "support/scratch_folder.hpp"
#include "support/series_text.hpp"

namespace zelbor_test {

using program_runner::RunResult;
using test_support::ScratchFolder;
using test_support::series_text;
using test_support::uniform_noise;

// The series files of these tests carry 7 significant digits.
inline constexpr test_support::SeriesFormat kSevenDigits{.digits = 7};

inline const std::string kOpening =
    " Program for multidimensional compensation of external noises influence\n"
    " for low-frequency geophysical monitoring.\n"
    " Output file - \"Zelbor_out.dat\" in the current directory.\n"
    "  \n"
    " --------------------------------------------\n";

inline const std::string kTabulation = " Tabulation: creating auxiliary direct access file...\n  \n";

inline const std::string kBandQuestion =
    " Must some definite frequency bands be suppressed\n"
    " after making the FFT\n"
    " when computing the transfer function (0/1) ?\n";

inline const std::string kStop = "Stop - Program terminated.\n";

inline const std::string kStructure =
    "  \r\n"
    " Input file \"Zelbor.inp\" must have the following structure:\r\n"
    "  \r\n"
    " Nser, Ncomp\r\n"
    " FileName_01\r\n"
    " ...........\r\n"
    " FileName_Nser\r\n"
    " Leng, Lshift\r\n"
    "  \r\n"
    " Nser - the whole number of time series (2 <= * <= 10);\r\n"
    " Ncomp - the number of the series to be compensated\r\n"
    "         from the influence of others;\r\n"
    " FileName - names of the ASCII-files, where time series\r\n"
    "            (long columns of numbers) are located;\r\n"
    " Leng, Lshift - time window length and its shift in number of samples,\r\n"
    "                64 <= Leng, 1 <= Lshift <= Leng.\r\n"
    "  \r\n";

// " It will be" record for `nwin` windows, with the blank record after it.
inline std::string intervals_line(int nwin) {
  char line[64];
  std::snprintf(line, sizeof line, " It will be %12d time intervals.\n  \n", nwin);
  return line;
}

inline std::string parameter_file(int nser, int ncomp, const std::vector<std::string>& names, int leng,
                                  int lshift) {
  std::string text = std::to_string(nser) + " " + std::to_string(ncomp) + "\n";
  for (const std::string& name : names) text += name + "\n";
  return text + std::to_string(leng) + " " + std::to_string(lshift) + "\n";
}

// Runs zelbor in `folder` and checks that it left nothing in its TMPDIR.
inline RunResult run_zelbor(const ScratchFolder& folder, const std::string& answers) {
  RunResult r = program_runner::run(ZELBOR_PATH, folder, answers);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0) << r.err;
  EXPECT_TRUE(ScratchFolder::entries(program_runner::temporary_folder(folder)).empty())
      << "temporary file left behind";
  return r;
}

// The records of a file written by zelbor; every record must end with CR LF.
inline std::vector<std::string> records_of(const std::string& text) {
  std::vector<std::string> records;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      ADD_FAILURE() << "record without CR LF at byte " << pos;
      break;
    }
    records.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return records;
}

// The values of the corrected-series records (15-character fields).
inline std::vector<double> values_of(const std::string& text) {
  std::vector<double> values;
  for (const std::string& record : records_of(text)) {
    EXPECT_EQ(record.size(), 15u) << "[" << record << "]";
    values.push_back(std::stod(record));
  }
  return values;
}

}  // namespace zelbor_test
