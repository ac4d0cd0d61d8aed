// Runs whose result file or console cannot be written: a file-size limit
// (as on a full disk) or standard output on /dev/full. Such a run never ends
// like a run that went well.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "programs/program_runner.hpp"
#include "programs/zelbor_test_support.hpp"
#include "support/full_device.hpp"
#include "support/scratch_folder.hpp"
#include "support/series_text.hpp"

namespace {

using program_runner::Conditions;
using program_runner::RunResult;
using program_runner::ScratchFolder;

constexpr int kSamples = 4000;
// Above the size of zelbor's temporary table of 2 series (32 kB) and below
// that of every result file here, which stays in the programs' write buffer
// until the file is closed.
constexpr rlim_t kFileSizeLimit = 36000;

// A sine with noise, so that the spectral matrices do not degenerate; from
// sample `constant_from` on (counted from 0), the series is constant.
std::string noisy_sine(double frequency, int constant_from = kSamples) {
  std::minstd_rand noise(static_cast<unsigned>(frequency * 1000));
  std::vector<double> values(kSamples, 1.0);
  for (int i = 0; i < constant_from; ++i)
    values[static_cast<std::size_t>(i)] =
        std::sin(frequency * i) + static_cast<double>(noise()) / noise.max() - 0.5;
  return test_support::series_text(values, {.digits = 6});
}

// 1024 records of a cross-periodogram file.
std::string cross_periodogram_text() {
  std::string text;
  for (int k = 0; k < 1024; ++k) {
    char line[64];
    std::snprintf(line, sizeof line, "%d 2 0.5 %d\r\n", k % 7 + 1, k % 3);
    text += line;
  }
  return text;
}

struct Scenario {
  const char* name;
  std::string program;
  std::vector<std::pair<std::string, std::string>> files;  // written into the working folder first
  std::string answers;
  std::string result_file;
  std::string last_line;  // the stop's line that ends a run that went well; empty when none
};

std::vector<Scenario> scenarios() {
  const std::string a = noisy_sine(0.05), b = noisy_sine(0.11);
  const auto zelbor_inp = [](int leng, int lshift) {
    return zelbor_test::parameter_file(2, 1, {"a.txt", "b.txt"}, leng, lshift);
  };
  return {
      {"ulvane",
       ULVANE_PATH,
       {{"x.txt", a}, {"y.txt", b}},
       "0\nx.txt\ny.txt\nq.cp\n1024\n0\n0\n0\n",
       "q.cp",
       zelbor_test::kStop},
      {"zelbor",
       ZELBOR_PATH,
       {{"zelbor.inp", zelbor_inp(1024, 512)}, {"a.txt", a}, {"b.txt", b}},
       "0\n",
       "Zelbor_out.dat",
       zelbor_test::kStop},
      // The predictor is constant from sample 2301 on: window 10 of 14 (samples
      // 2305 to 2816) stops the run after the records of windows 1 to 9.
      {"zelbor stops after records",
       ZELBOR_PATH,
       {{"zelbor.inp", zelbor_inp(512, 256)}, {"a.txt", a}, {"b.txt", noisy_sine(0.11, 2300)}},
       "0\n",
       "Zelbor_out.dat",
       "Spectral matrix degenerates.\n"},
      {"pendrix",
       PENDRIX_PATH,
       {{"cp.dat", cross_periodogram_text()}},
       "0\ncp.dat\n0\n0\n1\ntf.dat\n1\n",
       "tf.dat",
       ""},
  };
}

struct Outcome {
  RunResult console;
  std::string result;
};

Outcome run_scenario(const Scenario& s, const Conditions& conditions = {}) {
  ScratchFolder folder;
  for (const auto& [name, content] : s.files) folder.write(name, content);
  Outcome r{program_runner::run_under(conditions, s.program, folder, s.answers), ""};
  if (folder.exists(s.result_file)) r.result = folder.read(s.result_file);
  return r;
}

// A run that went well, checked to be one.
Outcome normal_run(const Scenario& s) {
  const Outcome normal = run_scenario(s);
  EXPECT_EQ(normal.console.exit_code, 0) << normal.console.err;
  EXPECT_GT(normal.result.size(), kFileSizeLimit);
  EXPECT_TRUE(normal.console.out.ends_with(s.last_line)) << normal.console.out;
  return normal;
}

TEST(UnwritableOutput, AResultFileBeyondTheFileSizeLimitEndsWithTheFatalErrorAlone) {
  for (const Scenario& s : scenarios()) {
    SCOPED_TRACE(s.name);
    const Outcome normal = normal_run(s);
    const Outcome r = run_scenario(s, {.file_size_limit = kFileSizeLimit});
    EXPECT_EQ(r.console.exit_code, 2);
    EXPECT_EQ(r.console.err, "Fatal error: file '" + s.result_file + "': cannot write: File too large\n");
    // The console of a run that went well, without its stop line.
    EXPECT_EQ(r.console.out, normal.console.out.substr(0, normal.console.out.size() - s.last_line.size()));
  }
}

TEST(UnwritableOutput, AConsoleOnAFullDeviceEndsWithStatus2AfterTheFilesAreComplete) {
  if (!test_support::full_device_refuses_writes()) GTEST_SKIP() << "no /dev/full that refuses writes";
  for (const Scenario& s : scenarios()) {
    SCOPED_TRACE(s.name);
    const Outcome normal = normal_run(s);
    const Outcome r = run_scenario(s, {.stdout_device = test_support::kFullDevice});
    EXPECT_EQ(r.console.exit_code, 2);
    EXPECT_EQ(r.console.err, "Fatal error: console: cannot write: No space left on device\n");
    EXPECT_EQ(r.result, normal.result);
  }
}

}  // namespace
