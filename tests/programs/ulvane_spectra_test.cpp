// The cross-periodogram file that ulvane writes, checked against a direct
// transform of the tapered intervals and against properties of the cleaning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
using Series = std::vector<double>;

struct Spectra {
  Series fxx, fyy, re, im;
};

// Cosine ramp of m = window / 16 values; one value is 0.
Series ramp(std::size_t window) {
  const std::size_t m = window / 16;
  Series w(m, 0.0);
  // When m is 0 or 1 the loop below never runs, so last is never used. For window 200, m = 12 and
  // last = 11: w[0] = 0 and w[11] = (1 - cos pi) / 2 = 1.
  const auto last = static_cast<double>(m - 1);
  for (std::size_t i = 1; i < m; ++i)
    w[i] = (1.0 - std::cos(static_cast<double>(i) * std::numbers::pi / last)) / 2.0;
  return w;
}

// Scales the first m values by the ramp and the last m by its mirror image. Because m = size / 16,
// the two ends never overlap. With a one-value ramp, only v.front() and v.back() are scaled, both
// by 0.
void taper(Series& v) {
  const Series w = ramp(v.size());
  for (std::size_t i = 0; i < w.size(); ++i) {
    v[i] *= w[i];
    v[v.size() - 1 - i] *= w[i];
  }
}

// Four passes, each removing the mean and cutting values beyond three
// standard deviations to the threshold.
void clip(Series& v) {
  // Each pass recomputes the mean and threshold from the output of the previous pass, so an
  // extreme value that was cut can be cut again. v must not be empty, since the mean divides by
  // its size.
  for (int pass = 0; pass < 4; ++pass) {
    double mean = 0.0, squares = 0.0;
    for (const double x : v) mean += x;
    mean /= static_cast<double>(v.size());
    for (double& x : v) {
      x -= mean;
      squares += x * x;
    }
    // The standard deviation here divides by n, not n - 1, and the values are already centred.
    const double t = 3.0 * std::sqrt(squares / static_cast<double>(v.size()));
    for (double& x : v) x = std::clamp(x, -t, t);
  }
}

// Direct transform X(k) = sum x(n) exp(-2 pi i n k / nfour), zero-padded.
void dft(const Series& re, const Series& im, std::size_t nfour, Series& out_re, Series& out_im) {
  out_re.assign(nfour, 0.0);
  out_im.assign(nfour, 0.0);
  // Bins at or beyond re.size() get no extra terms, so nfour > window zero-pads. Reducing n k
  // modulo nfour keeps the angle in [0, 2 pi) and avoids large arguments to cos and sin.
  for (std::size_t k = 0; k < nfour; ++k) {
    for (std::size_t n = 0; n < re.size(); ++n) {
      const double a =
          -2.0 * std::numbers::pi * static_cast<double>((n * k) % nfour) / static_cast<double>(nfour);
      // Real and imaginary parts of (re + i im)(cos a + i sin a).
      out_re[k] += re[n] * std::cos(a) - im[n] * std::sin(a);
      out_im[k] += re[n] * std::sin(a) + im[n] * std::cos(a);
    }
  }
}

// Mean periodograms over the intervals [k shift, k shift + window), k = 0..intervals-1.
Spectra reference(const Series& xr, const Series& xi, const Series& yr, const Series& yi, std::size_t window,
                  std::size_t nfour, std::size_t intervals, std::size_t shift, bool real) {
  // Each interval adds its periodograms divided by intervals, so the totals come out as means.
  Spectra s{Series(nfour), Series(nfour), Series(nfour), Series(nfour)};
  for (std::size_t k = 0; k < intervals; ++k) {
    auto part = [&](const Series& v) {
      // Needs k shift + window <= v.size(). For n 1000, window 150, shift 47 and 19 intervals, the
      // last interval starts at 846 and ends at 996.
      Series p(v.begin() + k * shift, v.begin() + k * shift + window);
      // Only real series are cleaned, and cleaning runs before the taper.
      if (real) clip(p);
      taper(p);
      return p;
    };
    Series Xr, Xi, Yr, Yi;
    dft(part(xr), part(xi), nfour, Xr, Xi);
    dft(part(yr), part(yi), nfour, Yr, Yi);
    const auto count = static_cast<double>(intervals);
    for (std::size_t j = 0; j < nfour; ++j) {
      s.fxx[j] += (Xr[j] * Xr[j] + Xi[j] * Xi[j]) / count;
      s.fyy[j] += (Yr[j] * Yr[j] + Yi[j] * Yi[j]) / count;
      // re and im are the real and imaginary parts of X times the conjugate of Y.
      s.re[j] += (Xr[j] * Yr[j] + Xi[j] * Yi[j]) / count;
      s.im[j] += (Xi[j] * Yr[j] - Xr[j] * Yi[j]) / count;
    }
  }
  return s;
}

// Every field within `rel` of the largest value of the file.
void expect_near_reference(const std::string& file, const Spectra& ref, double rel) {
  // Each record must hold four 15-character fields, and there must be one record per bin.
  const auto rows = spectra_test::parse_records(file, 4);
  ASSERT_EQ(rows.size(), ref.fxx.size());
  double scale = 0.0;
  // The tolerance is absolute: rel times the largest reference auto spectrum. The mean of |X||Y|
  // is at most that value, so the same bound also covers the cross fields.
  for (std::size_t j = 0; j < rows.size(); ++j) scale = std::max({scale, ref.fxx[j], ref.fyy[j]});
  for (std::size_t j = 0; j < rows.size(); ++j) {
    const double expected[] = {ref.fxx[j], ref.fyy[j], ref.re[j], ref.im[j]};
    for (std::size_t f = 0; f < 4; ++f) {
      // Bins and fields are reported counted from 1.
      EXPECT_NEAR(rows[j][f], expected[f], rel * scale) << "bin " << j + 1 << " field " << f + 1;
    }
  }
}

// Values as the file holds them (9 significant digits are exact for single precision).
Series as_single(const Series& v) {
  // The reference is fed the same rounded values that the program reads back from the file.
  Series out;
  for (const double x : v) out.push_back(static_cast<float>(x));
  return out;
}

// window_answer is typed to the program. window, nfour, intervals and shift are the plan the
// reference expects it to follow. For n 201 the answer 200 gives two intervals starting at 0 and
// 1.
struct ReferenceCase {
  std::size_t n;
  int window_answer;
  std::size_t window, nfour, intervals, shift;
};

TEST(UlvaneSpectra, ComplexSeriesMatchDirectTransform) {
  const ReferenceCase cases[] = {
      {10, 64, 10, 64, 1, 0},      // no taper (window below 16)
      {20, 64, 20, 64, 1, 0},      // a one-value ramp zeroes the end samples
      {201, 200, 200, 256, 2, 1},  // two intervals sharing 199 samples
  };
  for (const ReferenceCase& c : cases) {
    SCOPED_TRACE("n " + std::to_string(c.n));
    ScratchFolder f;
    const Series xr = as_single(test_support::uniform_noise(c.n, 3)),
                 xi = as_single(test_support::uniform_noise(c.n, 4));
    const Series yr = as_single(test_support::uniform_noise(c.n, 5)),
                 yi = as_single(test_support::uniform_noise(c.n, 6));
    f.write("x.dat", test_support::complex_series_text(xr, xi));
    f.write("y.dat", test_support::complex_series_text(yr, yi));
    // Answers, in order: 1 here and 0 in the real tests, the two input names, the result name,
    // then the window.
    const RunResult r = program_runner::run(
        ULVANE_PATH, f, "1\nx.dat\ny.dat\nout.dat\n" + std::to_string(c.window_answer) + "\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_near_reference(f.read("out.dat"),
                          reference(xr, xi, yr, yi, c.window, c.nfour, c.intervals, c.shift, false), 2e-5);
  }
}

TEST(UlvaneSpectra, RealSeriesMatchDirectTransform) {
  // Sinusoids never reach three standard deviations, so clipping only removes
  // the mean; spikes are cut again in every pass as the threshold falls.
  struct Case {
    ReferenceCase plan;
    bool spikes;
  } cases[] = {
      {{128, 128, 128, 128, 1, 0}, false},
      {{1000, 150, 150, 256, 19, 47}, false},
      {{128, 128, 128, 128, 1, 0}, true},
  };
  // c is the plan and spikes says whether to plant outliers.
  for (const auto& [c, spikes] : cases) {
    SCOPED_TRACE("n " + std::to_string(c.n) + (spikes ? " with spikes" : ""));
    ScratchFolder f;
    Series x(c.n), y(c.n);
    for (std::size_t i = 0; i < c.n; ++i) {
      const auto t = static_cast<double>(i);
      // The offsets 2.0 and -1.0 only exercise the mean removal.
      x[i] = 2.0 + std::sin(0.37 * t) + 0.5 * std::cos(1.3 * t);
      y[i] = -1.0 + 0.8 * std::sin(0.37 * t + 0.4) + 0.3 * std::cos(2.1 * t);
    }
    // These values lie far beyond three standard deviations of the sinusoids, so clip() cuts them.
    if (spikes) {
      x[30] = 40.0;
      x[77] = -25.0;
      y[50] = 60.0;
    }
    x = as_single(x);
    y = as_single(y);
    f.write("x.dat", test_support::series_text(x));
    f.write("y.dat", test_support::series_text(y));
    const RunResult r = program_runner::run(
        ULVANE_PATH, f, "0\nx.dat\ny.dat\nout.dat\n" + std::to_string(c.window_answer) + "\n0\n0\n0\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Series zeros(c.n, 0.0);
    expect_near_reference(f.read("out.dat"),
                          reference(x, zeros, y, zeros, c.window, c.nfour, c.intervals, c.shift, true), 2e-5);
  }
}

// The option answers are appended raw, so callers end each one with a newline.
RunResult run_real(const ScratchFolder& f, const std::string& window, const std::string& options) {
  return program_runner::run(ULVANE_PATH, f, "0\nx.dat\ny.dat\nout.dat\n" + window + "\n" + options);
}

// Comparing the formatted text requires fxx, fyy and the real cross part to agree to the last
// printed digit.
TEST(UlvaneSpectra, IdenticalSeriesGiveEqualSpectraAndZeroImaginaryPart) {
  ScratchFolder f;
  const std::string text = test_support::series_text(test_support::uniform_noise(500, 7));
  f.write("x.dat", text);
  f.write("y.dat", text);
  ASSERT_EQ(run_real(f, "200", "1\n0\n0\n").exit_code, 0);
  for (const std::string& record : spectra_test::crlf_records(f.read("out.dat"))) {
    // Fields 1, 2 and 3 each take 15 characters; field 4 is everything from position 45.
    EXPECT_EQ(record.substr(0, 15), record.substr(15, 15));
    EXPECT_EQ(record.substr(0, 15), record.substr(30, 15));
    EXPECT_EQ(record.substr(45), "    0.00000    ");
  }
}

// After the mean is removed, every value is 0, so all four fields of every record print as zero.
TEST(UlvaneSpectra, ConstantSeriesGiveZeros) {
  ScratchFolder f;
  f.write("x.dat", test_support::series_text(Series(300, 4.25)));
  f.write("y.dat", test_support::series_text(Series(300, -7.0)));
  ASSERT_EQ(run_real(f, "300", "0\n0\n0\n").exit_code, 0);
  const std::string zero = "    0.00000    ";
  for (const std::string& record : spectra_test::crlf_records(f.read("out.dat"))) {
    EXPECT_EQ(record, zero + zero + zero + zero);
  }
}

// The first case zeroes bins 12 to 25 and their mirrors 258 - i, for example 12 and 246. The
// second case zeroes everything except bin 129.
TEST(UlvaneSpectra, PeriodBandsZeroTheirBinsAndMirrors) {
  struct Case {
    std::string bands;
    std::vector<bool> zeroed;  // by bin, counted from 1 (index 0 unused)
  };
  std::vector<bool> band_10_20(257, false);
  // Bin i and bin 258 - i sit symmetrically about bin 129 of 256.
  for (int i = 12; i <= 25; ++i) band_10_20[i] = band_10_20[258 - i] = true;
  std::vector<bool> all_but_nyquist(257, true);
  all_but_nyquist[0] = false;
  all_but_nyquist[129] = false;
  // Band answers: a count, then a minimum and maximum period for each band. The second case gives
  // bands 10 to 20 and 2 to 1000.
  const Case cases[] = {{"1\n10\n20\n", band_10_20}, {"2\n10\n20\n2\n1000\n", all_but_nyquist}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bands);
    ScratchFolder f;
    f.write("x.dat", test_support::series_text(test_support::uniform_noise(256, 8)));
    f.write("y.dat", test_support::series_text(test_support::uniform_noise(256, 9)));
    ASSERT_EQ(run_real(f, "256", "0\n0\n1\n" + c.bands).exit_code, 0);
    const auto rows = spectra_test::parse_records(f.read("out.dat"), 4);
    ASSERT_EQ(rows.size(), 256u);
    // Bin 1 is never checked, whichever case runs.
    for (std::size_t bin = 2; bin <= 256; ++bin) {
      const auto& row = rows[bin - 1];
      if (c.zeroed[bin]) {
        EXPECT_EQ(row, std::vector<double>(4, 0.0)) << "bin " << bin;
      } else {
        // An unzeroed bin is checked only for a positive auto spectrum of x.
        EXPECT_GT(row[0], 0.0) << "bin " << bin;
      }
    }
  }
}

TEST(UlvaneSpectra, DifferencesEqualSeriesOfDifferences) {
  // Integer sums are exact in single precision, so differencing them inside the
  // program must give exactly the spectra of the differences read from files.
  const std::size_t n = 128;
  // Even-indexed values feed x and odd-indexed ones feed y, so the two series differ.
  const Series u = test_support::uniform_noise(2 * n, 11);
  Series steps_x(n), steps_y(n), sum_x(n), sum_y(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Rounding to integers keeps every partial sum exact in single precision.
    steps_x[i] = std::round(3.0 * u[2 * i]);
    steps_y[i] = std::round(3.0 * u[2 * i + 1]);
    sum_x[i] = (i ? sum_x[i - 1] : 0.0) + steps_x[i];
    sum_y[i] = (i ? sum_y[i - 1] : 0.0) + steps_y[i];
  }
  auto differences = [](const Series& s) {
    Series d(s.size(), 0.0);
    // The last value stays 0, so each differenced file holds as many values as its summed one.
    for (std::size_t i = 0; i + 1 < s.size(); ++i) d[i] = s[i + 1] - s[i];
    return d;
  };
  ScratchFolder summed, differenced;
  summed.write("x.dat", test_support::series_text(sum_x));
  summed.write("y.dat", test_support::series_text(sum_y));
  differenced.write("x.dat", test_support::series_text(differences(sum_x)));
  differenced.write("y.dat", test_support::series_text(differences(sum_y)));
  // The summed folder asks for differencing through the second option; the differenced folder asks
  // for nothing.
  ASSERT_EQ(run_real(summed, "128", "0\n1\n0\n").exit_code, 0);
  ASSERT_EQ(run_real(differenced, "128", "0\n0\n0\n").exit_code, 0);
  // The result files are compared byte for byte.
  EXPECT_EQ(summed.read("out.dat"), differenced.read("out.dat"));
}

TEST(UlvaneSpectra, TrendRemovalCancelsAStraightLine) {
  Series line(256);
  // The line runs 5, 7, ..., 515: mean removal alone leaves a ramp of large power.
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = 3.0 + 2.0 * static_cast<double>(i + 1);
  double with_trend = 0.0, without_trend = 0.0;
  for (const bool remove : {true, false}) {
    ScratchFolder f;
    f.write("x.dat", test_support::series_text(line));
    f.write("y.dat", test_support::series_text(test_support::uniform_noise(256, 12)));
    ASSERT_EQ(run_real(f, "256", remove ? "1\n0\n0\n" : "0\n0\n0\n").exit_code, 0);
    double largest = 0.0;
    // Only fxx is inspected, since x alone holds the line.
    for (const auto& row : spectra_test::parse_records(f.read("out.dat"), 4))
      largest = std::max(largest, row[0]);
    (remove ? with_trend : without_trend) = largest;
  }
  EXPECT_LT(with_trend, 1e-6);
  EXPECT_GT(without_trend, 1e3);
}

TEST(UlvaneSpectra, InfiniteSamples) {
  Series x = test_support::uniform_noise(100, 13);
  // 1e39 exceeds the largest float, about 3.4e38.
  x[40] = 1e39;  // beyond single precision: read as an infinity
  {
    // Real series: the clipping meets a not-a-number at its square root.
    ScratchFolder f;
    f.write("x.dat", test_support::series_text(x));
    f.write("y.dat", test_support::series_text(test_support::uniform_noise(100, 14)));
    const RunResult r = run_real(f, "100", "0\n0\n0\n");
    // Exit status 3 with a non-empty error message.
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_FALSE(r.err.empty());
  }
  {
    // Complex series are not cleaned: the infinity reaches the file, through the
    // transform as an infinity or a not-a-number.
    ScratchFolder f;
    f.write("x.dat", test_support::complex_series_text(x, test_support::uniform_noise(100, 15)));
    f.write("y.dat", test_support::complex_series_text(test_support::uniform_noise(100, 16),
                                                       test_support::uniform_noise(100, 17)));
    const RunResult r = program_runner::run(ULVANE_PATH, f, "1\nx.dat\ny.dat\nout.dat\n100\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const auto records = spectra_test::crlf_records(f.read("out.dat"));
    // A 100-value window yields 128 records.
    ASSERT_EQ(records.size(), 128u);
    const std::string fxx = records[0].substr(0, 15);
    // Only the first field of bin 1 is checked; both spellings fill the 15-character field.
    EXPECT_TRUE(fxx == "            NaN" || fxx == "       Infinity") << fxx;
  }
}

}  // namespace
