// The programs started with standard output or standard error closed: their
// files must be those of a normal run, and the console text goes nowhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "programs/program_runner.hpp"
#include "support/scratch_folder.hpp"
#include "support/series_text.hpp"

namespace {

using program_runner::RunResult;
using program_runner::ScratchFolder;

// A sine with noise, so that the spectral matrices do not degenerate.
std::string noisy_sine(int samples, double frequency) {
  std::minstd_rand noise(static_cast<unsigned>(frequency * 1000));
  std::vector<double> values(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i)
    values[static_cast<std::size_t>(i)] =
        std::sin(frequency * i) + static_cast<double>(noise()) / noise.max() - 0.5;
  return test_support::series_text(values, {.digits = 6});
}

std::string cross_periodogram_text(const std::string& fifth_record) {
  std::string text;
  for (int k = 0; k < 16; ++k) {
    char line[64];
    std::snprintf(line, sizeof line, "%d 2 0.5 %d\r\n", k + 1, k % 3);
    text += k == 4 ? fifth_record + "\r\n" : line;
  }
  return text;
}

struct Scenario {
  const char* name;
  std::string program;
  std::vector<std::pair<std::string, std::string>> files;  // written into the working folder first
  std::string answers;
  std::string result_file;
  int exit_code;
  std::optional<std::string> result;  // when the result file's contents are known in advance
};

std::vector<Scenario> scenarios() {
  const std::string a = noisy_sine(300, 0.05), b = noisy_sine(300, 0.11);
  const std::string old_output = " from an earlier run\r\n";
  return {
      {"zelbor corrects",
       ZELBOR_PATH,
       {{"zelbor.inp", "2, 1\na.txt\nb.txt\n128, 64\n"}, {"a.txt", a}, {"b.txt", b}},
       "0\n",
       "Zelbor_out.dat",
       0,
       std::nullopt},
      {"zelbor parameter file ends early",
       ZELBOR_PATH,
       {{"zelbor.inp", "2, 1\na.txt\n"}, {"a.txt", a}, {"Zelbor_out.dat", old_output}},
       "0\n",
       "Zelbor_out.dat",
       2,
       old_output},
      {"ulvane",
       ULVANE_PATH,
       {{"x.txt", a}, {"y.txt", b}},
       "0\nx.txt\ny.txt\ncp.dat\n128\n0\n0\n0\n",
       "cp.dat",
       0,
       std::nullopt},
      {"pendrix",
       PENDRIX_PATH,
       {{"cp.dat", cross_periodogram_text("5 2 0.5 1")}},
       "0\ncp.dat\n0\n0\n1\ntf.dat\n1\n",
       "tf.dat",
       0,
       std::nullopt},
      {"pendrix meets a not-a-number",
       PENDRIX_PATH,
       {{"cp.dat", cross_periodogram_text("5 2 NaN 1")}},
       "0\ncp.dat\n0\n0\n1\ntf.dat\n1\n",
       "tf.dat",
       3,
       std::nullopt},
  };
}

struct Outcome {
  RunResult console;
  std::string result;
};

// Runs the scenario in a fresh folder, with descriptor `closed` (1 or 2)
// closed by a launcher shell (`>&-` or `2>&-`), or as it is when `closed` is 0.
Outcome run_scenario(const Scenario& s, int closed) {
  ScratchFolder folder;
  ScratchFolder launcher;
  for (const auto& [name, content] : s.files) folder.write(name, content);
  std::string program = s.program;
  if (closed != 0) {
    program = launcher.file("launch.sh");
    test_support::write_file(program,
                             "#!/bin/sh\nexec '" + s.program + "' " + std::to_string(closed) + ">&-\n");
    ::chmod(program.c_str(), 0700);
  }
  Outcome r{program_runner::run(program, folder, s.answers), ""};
  if (folder.exists(s.result_file)) r.result = folder.read(s.result_file);
  return r;
}

TEST(ClosedStandardStream, ResultFilesAreThoseOfANormalRun) {
  for (const Scenario& s : scenarios()) {
    const Outcome normal = run_scenario(s, 0);
    ASSERT_EQ(normal.console.exit_code, s.exit_code) << s.name << ": " << normal.console.err;
    ASSERT_FALSE(normal.result.empty()) << s.name;
    if (s.result) {
      EXPECT_EQ(normal.result, *s.result) << s.name;
    }
    for (const int closed : {1, 2}) {
      SCOPED_TRACE(std::string(s.name) + (closed == 1 ? ", stdout closed" : ", stderr closed"));
      const Outcome r = run_scenario(s, closed);
      EXPECT_EQ(r.console.exit_code, s.exit_code) << r.console.err;
      EXPECT_EQ(r.result, normal.result);
      // The stream left open carries what it carries in a normal run.
      if (closed == 1) {
        EXPECT_EQ(r.console.err, normal.console.err);
      } else {
        EXPECT_EQ(r.console.out, normal.console.out);
      }
    }
  }
}

}  // namespace
