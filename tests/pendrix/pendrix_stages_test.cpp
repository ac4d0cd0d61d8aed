// Pendrix's pure stages computed directly: the estimates of one bin, the
// abscissa of a bin and the frequency smoothing of the spectra table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>

#include "pendrix/abscissa.hpp"
#include "pendrix/estimates.hpp"
#include "pendrix/sampling.hpp"
#include "pendrix/smoothing.hpp"
#include "pendrix/spectra_table.hpp"
#include "runtime/termination.hpp"
#include "support/case_names.hpp"

namespace {

using std::numbers::pi;

struct EstimateCase {
  const char* name;
  float sxx, syy, c, q;  // q: the cross-spectrum of the output with the input
  bool input_is_x;
  double gamma2, amp, cos, sin, fi;
};

void PrintTo(const EstimateCase& c, std::ostream* os) { *os << c.name; }

class PendrixEstimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(PendrixEstimate, CoherenceAmplitudeAndPhase) {
  const EstimateCase& c = GetParam();
  const pendrix::BinEstimate e = pendrix::estimate_bin(c.sxx, c.syy, c.c, c.q, c.input_is_x);
  const auto near = [](double expected) { return 2e-7 * std::max(1.0, std::fabs(expected)); };
  EXPECT_NEAR(e.gamma2, c.gamma2, near(c.gamma2));
  EXPECT_NEAR(e.amp, c.amp, near(c.amp));
  EXPECT_NEAR(e.cos, c.cos, near(c.cos));
  EXPECT_NEAR(e.sin, c.sin, near(c.sin));
  EXPECT_NEAR(e.fi, c.fi, near(c.fi));
}

const double r2 = std::sqrt(0.5);

INSTANTIATE_TEST_SUITE_P(
    Cases, PendrixEstimate,
    ::testing::Values(
        // Y-signal as input: Amp = |C + iQ| / Syy.
        EstimateCase{"zero_cross_spectrum", 4, 2, 0, 0, false, 0, 0, 1, 0, 0},
        EstimateCase{"negative_real", 4, 2, -1, 0, false, 1.0 / 8, 0.5, -1, 0, pi},
        EstimateCase{"second_quadrant", 4, 2, -1, 1, false, 2.0 / 8, r2, -r2, r2, 3 * pi / 4},
        EstimateCase{"third_quadrant", 4, 2, -1, -1, false, 2.0 / 8, r2, -r2, -r2, 5 * pi / 4},
        EstimateCase{"fourth_quadrant", 4, 2, 1, -1, false, 2.0 / 8, r2, r2, -r2, -pi / 4},
        EstimateCase{"first_quadrant", 4, 2, 1, 1, false, 2.0 / 8, r2, r2, r2, pi / 4},
        EstimateCase{"positive_imaginary", 4, 2, 0, 1, false, 1.0 / 8, 0.5, 0, 1, pi / 2},
        // X-signal as input: Amp = |C + iQ| / Sxx.
        EstimateCase{"fourth_quadrant_x_input", 4, 2, 1, -1, true, 2.0 / 8, std::sqrt(2.0) / 4, r2, -r2,
                     -pi / 4},
        EstimateCase{"zero_input_spectrum", 0, 2, 1, -1, true, 0, 0, r2, -r2, -pi / 4},
        EstimateCase{"negative_input_spectrum", 4, -2, 1, 1, false, 0, 0, r2, r2, pi / 4},
        // |C + iQ|^2 overflows single precision, the estimates do not.
        EstimateCase{"large_values", 1e20f, 1e20f, 1e20f, 0, false, 1, 1, 1, 0, 0},
        // |C + iQ|^2 falls below single precision's normal range, the estimates do not.
        EstimateCase{"small_values", 1e-24f, 1e-24f, 1e-24f, 0, false, 1, 1, 1, 0, 0},
        EstimateCase{"small_values_second_quadrant", 2e-24f, 1e-24f, -1e-24f, 1e-24f, false, 1,
                     std::sqrt(2.0), -r2, r2, 3 * pi / 4}),
    test_support::CaseName());

TEST(PendrixEstimate, NotANumberEndsAtTheSquareRoot) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_THROW(pendrix::estimate_bin(1, 1, nan, 0, false), libfile::MathDomainError);
  EXPECT_THROW(pendrix::estimate_bin(1, 1, 0, nan, true), libfile::MathDomainError);
}

TEST(PendrixEstimate, InfiniteSpectraPass) {
  const float inf = std::numeric_limits<float>::infinity();
  const pendrix::BinEstimate e = pendrix::estimate_bin(inf, 1, 0.5f, 0.1f, true);
  EXPECT_EQ(e.gamma2, 0.0f);
  EXPECT_EQ(e.amp, 0.0f);
}

struct AbscissaCase {
  const char* name;
  pendrix::Sampling sampling;
  int bin;
  double expected;
};

void PrintTo(const AbscissaCase& c, std::ostream* os) { *os << c.name; }

class PendrixAbscissa : public ::testing::TestWithParam<AbscissaCase> {};

TEST_P(PendrixAbscissa, PeriodOrFrequencyOfABin) {
  const AbscissaCase& c = GetParam();
  EXPECT_DOUBLE_EQ(pendrix::abscissa(c.sampling, 64, c.bin), c.expected);
}

// Sampling{complex, frequencies, dt, demodulation period, decimation}. Complex
// series: T_d = 8, decimation 4, dt = 0.5, so bin i lies s = i - 1 steps of
// 1/256 above the demodulation frequency up to the Nyquist bin 33, and
// s = i - 65 steps (below) after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PendrixAbscissa,
    ::testing::Values(
        AbscissaCase{"real_period_bin_2", {false, false, 1, 0, 2}, 2, 64},
        AbscissaCase{"real_period_last_bin", {false, false, 1, 0, 2}, 32, 64.0 / 31},
        AbscissaCase{"real_frequency_bin_2", {false, true, 1, 0, 2}, 2, 1.0 / 64},
        AbscissaCase{"real_frequency_last_bin", {false, true, 1, 0, 2}, 32, 31.0 / 64},
        AbscissaCase{"real_period_half_interval", {false, false, 0.5f, 0, 2}, 2, 32},
        AbscissaCase{"complex_frequency_bin_2", {true, true, 0.5f, 8, 4}, 2, (0.125 + 1 / 256.0) / 0.5},
        AbscissaCase{"complex_frequency_nyquist", {true, true, 0.5f, 8, 4}, 33, 0.5},
        AbscissaCase{
            "complex_frequency_above_nyquist", {true, true, 0.5f, 8, 4}, 34, (0.125 - 31 / 256.0) / 0.5},
        AbscissaCase{"complex_frequency_last_bin", {true, true, 0.5f, 8, 4}, 64, (0.125 - 1 / 256.0) / 0.5},
        AbscissaCase{"complex_period_bin_2", {true, false, 0.5f, 8, 4}, 2, 0.5 / (0.125 + 1 / 256.0)},
        AbscissaCase{"complex_period_last_bin", {true, false, 0.5f, 8, 4}, 64, 0.5 / (0.125 - 1 / 256.0)}),
    test_support::CaseName());

TEST(PendrixAbscissa, ComplexFrequenciesFollowTransformOrder) {
  const pendrix::Sampling s{true, true, 0.5f, 8, 4};
  for (int i = 2; i <= 64; ++i) {
    const int steps = i <= 33 ? i - 1 : i - 1 - 64;
    EXPECT_DOUBLE_EQ(pendrix::abscissa(s, 64, i), (0.125 + steps / 256.0) / 0.5) << "bin " << i;
  }
}

// Row r of bin k holds (r + 1) k over 8 bins, which form a circle: below bin 1
// the window reads bins 8, 7, ...; above bin 8 it reads bins 1, 2, ...: with
// radius 1, bin 8 is (7 + 8 + 1)/3; with radius 2, bin 7 is (5 + 6 + 7 + 8 + 1)/5.
// A radius above 8/2 reads bins twice: radius 7 reads every bin but i twice.
TEST(PendrixSmoothing, WrapsAroundCircularly) {
  const struct {
    int radius;
    double sums[8];  // bins 1..8 of row 1, times 2 radius + 1
  } cases[] = {
      {1, {11, 6, 9, 12, 15, 18, 21, 16}},
      {2, {21, 18, 15, 20, 25, 30, 27, 24}},
      {5, {51, 54, 57, 52, 47, 42, 45, 48}},
      {7, {71, 70, 69, 68, 67, 66, 65, 64}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    pendrix::SpectraTable table;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      for (int k = 1; k <= 8; ++k) table.rows[r].push_back(static_cast<float>((r + 1) * k));
    }
    pendrix::smooth_table(table, c.radius);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      ASSERT_EQ(table.rows[r].size(), 8u);
      for (std::size_t k = 0; k < 8; ++k) {
        const double mean = c.sums[k] * static_cast<double>(r + 1) / (2 * c.radius + 1);
        EXPECT_EQ(table.rows[r][k], static_cast<float>(mean)) << "row " << r << " bin " << k + 1;
      }
    }
  }
}

}  // namespace
