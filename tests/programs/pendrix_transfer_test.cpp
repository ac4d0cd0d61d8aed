// Ulvane then Pendrix on a known linear system: Y is the filter
// H(f) = 0.5 + 0.3 exp(-2 pi i f) of X plus weak independent noise. The
// amplitude and phase that Pendrix writes must follow H (or 1/H with Y as the
// input) and the squared coherence must be near 1.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "programs/program_runner.hpp"
#include "programs/ulvane_test_support.hpp"
#include "support/random_values.hpp"
#include "support/scratch_folder.hpp"
#include "support/series_text.hpp"

namespace {

using program_runner::RunResult;
using test_support::ScratchFolder;

constexpr std::size_t kSamples = 32768;
constexpr int kWindow = 256;
// Measured worst cases: amplitude 0.1 %, phase 0.003 rad, Gamma^2 0.9993.
constexpr double kAmplitudeTolerance = 0.02;  // relative
constexpr double kPhaseTolerance = 0.02;      // radians
constexpr double kMinCoherence = 0.99;

std::complex<double> filter_response(double f) {
  return 0.5 + 0.3 * std::exp(std::complex<double>(0.0, -2.0 * std::numbers::pi * f));
}

// The angle as the transfer-function file gives it, in [-pi/2, 3pi/2).
double file_phase(std::complex<double> h) {
  double a = std::arg(h);
  if (a < -std::numbers::pi / 2) a += 2 * std::numbers::pi;
  return a;
}

void write_filtered_pair(const ScratchFolder& f) {
  const std::vector<double> x = test_support::uniform_noise(kSamples, 21);
  const std::vector<double> noise = test_support::uniform_noise(kSamples, 22);
  std::vector<double> y(kSamples);
  for (std::size_t n = 0; n < kSamples; ++n) y[n] = 0.5 * x[n] + 0.3 * (n ? x[n - 1] : 0.0) + 0.01 * noise[n];
  f.write("x.dat", test_support::series_text(x));
  f.write("y.dat", test_support::series_text(y));
}

TEST(PendrixTransfer, KnownFilterIsRecovered) {
  ScratchFolder f;
  write_filtered_pair(f);
  const RunResult u = program_runner::run(
      ULVANE_PATH, f, "0\nx.dat\ny.dat\ncp.dat\n" + std::to_string(kWindow) + "\n0\n0\n0\n");
  ASSERT_EQ(u.exit_code, 0) << u.err;
  for (const bool x_is_input : {true, false}) {
    SCOPED_TRACE(x_is_input ? "X input" : "Y input");
    const std::string out = x_is_input ? "tf_x.dat" : "tf_y.dat";
    const RunResult p = program_runner::run(
        PENDRIX_PATH, f, std::string(x_is_input ? "0" : "1") + "\ncp.dat\n0\n1\n1\n" + out + "\n2\n");
    ASSERT_EQ(p.exit_code, 0) << p.err;
    const auto rows = spectra_test::parse_records(f.read(out), 8);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kWindow / 2 - 1));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const double freq = static_cast<double>(r + 1) / kWindow;
      ASSERT_NEAR(rows[r][0], freq, 1e-6);
      const std::complex<double> h = x_is_input ? filter_response(freq) : 1.0 / filter_response(freq);
      EXPECT_GT(rows[r][1], kMinCoherence) << "f = " << freq;
      EXPECT_NEAR(rows[r][2], std::abs(h), kAmplitudeTolerance * std::abs(h)) << "f = " << freq;
      EXPECT_NEAR(rows[r][5], file_phase(h), kPhaseTolerance) << "f = " << freq;
      EXPECT_NEAR(rows[r][3], std::cos(file_phase(h)), kPhaseTolerance) << "f = " << freq;
    }
  }
}

}  // namespace
