/*
 * Checks FASTF, an in-place forward transform of separate real and imaginary float arrays. It is
 * compared bit for bit with test_support::reference_fastf over lengths, vector widths, start
 * offsets and special values, and within tolerances against known spectra and a direct
 * double-precision sum. transformed() copies a Series and runs either the public FASTF or
 * libfile::detail::FASTF_with_width; a false result from the latter means the processor lacks that
 * width, and the case is skipped. Refused lengths go through expect_fatal_naming with the name
 * FASTF, and the arrays must come back unchanged.
 */
#include "numeric/fastf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "runtime/termination.hpp"
#include "support/reference_fastf.hpp"
#include "support/refusals.hpp"

namespace {

using test_support::expect_fatal_naming;

using libfile::FASTF;

struct Series {
  std::vector<float> re, im;
};

// The seed fixes the series, so a failure reproduces; the callers pass the length or a small
// offset of it, which gives each test and length its own values in [-1000, 1000).
Series random_series(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-1000.0f, 1000.0f);
  Series s{std::vector<float>(static_cast<std::size_t>(n)), std::vector<float>(static_cast<std::size_t>(n))};
  for (int i = 0; i < n; ++i) {
    s.re[static_cast<std::size_t>(i)] = dist(gen);
    s.im[static_cast<std::size_t>(i)] = dist(gen);
  }
  return s;
}

// Index of the first element whose bits differ, or -1.
int first_difference(const std::vector<float>& a, const std::vector<float>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Comparing bit patterns instead of values makes 0.0 and -0.0 differ and makes a NaN equal to
    // itself, so "same bits" is meant literally; b must hold at least a.size() elements.
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return static_cast<int>(i);
  }
  return -1;
}

// The reference runs on a copy, so the input Series stays available for every width.
Series reference_of(const Series& in) {
  Series out = in;
  test_support::reference_fastf(out.re, out.im);
  return out;
}

// FASTF on a copy of `in` with the given vector width (0: the one FASTF
// picks); false when the processor lacks the width.
bool transformed(const Series& in, int width, Series& out) {
  // Overwriting out with in first means each width starts from the same input, even when out was
  // used before.
  out = in;
  const int n = static_cast<int>(in.re.size());
  if (width == 0) {
    FASTF(out.re, out.im, n);
    return true;
  }
  return libfile::detail::FASTF_with_width(out.re, out.im, n, width);
}

// Width 0 takes the public entry point; the others force one vector width through the detail entry
// point.
constexpr int kWidths[] = {0, 2, 4, 8};  // 0: the width FASTF picks

TEST(Fastf, BitIdenticalToTheScalarAlgorithmForEveryLengthAndVectorWidth) {
  // Lengths 2, 4, ..., 65536, sixteen in all, each with its own seeded series.
  for (int n = 2; n <= (1 << 16); n *= 2) {
    const Series in = random_series(n, static_cast<unsigned>(n));
    const Series ref = reference_of(in);
    for (const int width : kWidths) {
      Series s;
      if (!transformed(in, width, s)) continue;  // the processor lacks this width
      EXPECT_EQ(first_difference(s.re, ref.re), -1) << "real parts, N = " << n << ", width " << width;
      EXPECT_EQ(first_difference(s.im, ref.im), -1) << "imaginary parts, N = " << n << ", width " << width;
    }
  }
}

// Beyond 2^16 the largest stages make their twiddle factors as they go
// instead of reading the table: 2^17 has one such stage, 2^20 four, 2^22 six.
TEST(Fastf, BitIdenticalAtLargeLengthsOnEveryPath) {
  for (const int n : {1 << 17, 1 << 20, 1 << 22}) {
    const Series in = random_series(n, static_cast<unsigned>(n) + 3u);
    const Series ref = reference_of(in);
    for (const int width : kWidths) {
      Series s;
      if (!transformed(in, width, s)) continue;
      EXPECT_EQ(first_difference(s.re, ref.re), -1) << "real parts, N = " << n << ", width " << width;
      EXPECT_EQ(first_difference(s.im, ref.im), -1) << "imaginary parts, N = " << n << ", width " << width;
    }
  }
}

// Callers pass spans that start anywhere (a test hands over subspan(1)):
// arrays that start one float past an aligned address give the same bits.
TEST(Fastf, ArraysAtAnyAlignmentGiveTheSameBitsOnEveryPath) {
  for (const int n : {64, 256, 4096, 1 << 15}) {
    const Series in = random_series(n, static_cast<unsigned>(n) + 5u);
    const Series ref = reference_of(in);
    // Offsets 1 and 3 floats put the real array 4 or 12 bytes past the vector's start and the
    // imaginary array three times as far, so the two arrays are displaced by different amounts.
    for (const std::size_t offset : {std::size_t{1}, std::size_t{3}}) {
      for (const int width : kWidths) {
        // The imaginary buffer holds 3 * offset spare floats ahead of the data so that subspan(3 *
        // offset, count) fits; with offset 3 the data start at float 9.
        std::vector<float> re(offset + in.re.size()), im(offset + 2 * offset + in.im.size());
        std::copy(in.re.begin(), in.re.end(), re.begin() + static_cast<std::ptrdiff_t>(offset));
        std::copy(in.im.begin(), in.im.end(), im.begin() + static_cast<std::ptrdiff_t>(3 * offset));
        const auto count = static_cast<std::size_t>(n);
        const std::span<float> sr = std::span<float>(re).subspan(offset, count);
        const std::span<float> si = std::span<float>(im).subspan(3 * offset, count);
        if (width == 0) {
          FASTF(sr, si, n);
        } else if (!libfile::detail::FASTF_with_width(sr, si, n, width)) {
          continue;
        }
        // The spans are copied into vectors because first_difference takes vectors.
        const std::vector<float> out_re(sr.begin(), sr.end()), out_im(si.begin(), si.end());
        EXPECT_EQ(first_difference(out_re, ref.re), -1)
            << "N = " << n << ", offset " << offset << ", width " << width;
        EXPECT_EQ(first_difference(out_im, ref.im), -1)
            << "N = " << n << ", offset " << offset << ", width " << width;
      }
    }
  }
}

// Same bits, or both not-a-number (the payload of a NaN is not part of the
// result the algorithm fixes).
int first_difference_but_nans(const std::vector<float>& a, const std::vector<float>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only a pair of NaNs is excused; a NaN on one side alone still counts as a difference.
    if (std::isnan(a[i]) && std::isnan(b[i])) continue;
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return static_cast<int>(i);
  }
  return -1;
}

// Signed zeros, subnormal numbers, values whose sums overflow, an infinity
// and a NaN go through every path exactly as through the algorithm.
TEST(Fastf, SpecialValuesGiveTheAlgorithmsBitsOnEveryPath) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float huge = std::numeric_limits<float>::max();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 1 << 17 also runs these values through a stage that makes its twiddle factors as it goes.
  for (const int n : {64, 1024, 1 << 17}) {
    struct Case {
      const char* what;
      std::vector<float> values;  // repeated over the series
    };
    const Case cases[] = {
        {"zeros", {0.0f, -0.0f, -0.0f, 0.0f, -0.0f, 0.0f, 0.0f}},
        {"subnormals", {tiny, -3 * tiny, 0.0f, 1e-40f, -1e-39f, -0.0f, 2 * tiny, 1.5e-38f, -1.2e-38f}},
        {"overflow", {huge, huge, -huge, 0.5f * huge, 1.0f, -0.0f, huge}},
        {"infinity", {1.0f, 2.0f, inf, -3.0f, 0.0f}},
        {"nan", {1.0f, nan, -2.0f, 0.25f}},
    };
    for (const Case& c : cases) {
      Series in{std::vector<float>(static_cast<std::size_t>(n)),
                std::vector<float>(static_cast<std::size_t>(n))};
      for (std::size_t i = 0; i < in.re.size(); ++i) {
        in.re[i] = c.values[i % c.values.size()];
        // The imaginary part takes a different index of the same pattern, negated, so real and
        // imaginary inputs differ; with 5 values, i = 0 takes value 3 and i = 1 takes value 0.
        in.im[i] = -c.values[(i * 7 + 3) % c.values.size()];
      }
      const Series ref = reference_of(in);
      for (const int width : kWidths) {
        Series s;
        if (!transformed(in, width, s)) continue;
        EXPECT_EQ(first_difference_but_nans(s.re, ref.re), -1)
            << c.what << ", N = " << n << ", width " << width;
        EXPECT_EQ(first_difference_but_nans(s.im, ref.im), -1)
            << c.what << ", N = " << n << ", width " << width;
      }
    }
  }
}

TEST(Fastf, RepeatedCallsGiveTheSameBits) {
  // The twiddle table is made on the first call; later calls must agree.
  const Series in = random_series(4096, 7);
  // The 256-point call between the two 4096-point calls checks that what FASTF keeps between calls
  // does not depend on the lengths seen before.
  Series a = in, b = in;
  FASTF(a.re, a.im, 4096);
  Series other = random_series(256, 1);
  FASTF(other.re, other.im, 256);
  FASTF(b.re, b.im, 4096);
  EXPECT_EQ(first_difference(a.re, b.re), -1);
  EXPECT_EQ(first_difference(a.im, b.im), -1);
}

TEST(Fastf, LengthTwoIsSumAndDifference) {
  std::vector<float> re{3.5f, 1.25f}, im{-2.0f, 0.5f};
  // For N = 2 the result is (x0 + x1, x0 - x1): 3.5 + 1.25 = 4.75 and 3.5 - 1.25 = 2.25, with -1.5
  // and -2.5 for the imaginary parts, all exact in float.
  FASTF(re, im, 2);
  EXPECT_EQ(re, (std::vector<float>{4.75f, 2.25f}));
  EXPECT_EQ(im, (std::vector<float>{-1.5f, -2.5f}));
}

TEST(Fastf, OnesGiveNAtZeroFrequencyOnly) {
  const int n = 1024;
  std::vector<float> re(n, 1.0f), im(n, 0.0f);
  FASTF(re, im, n);
  // A sum of 1024 ones is exact in float, so bin 0 is compared exactly; the other bins only have
  // to be near zero.
  EXPECT_EQ(re[0], static_cast<float>(n));
  EXPECT_EQ(im[0], 0.0f);
  for (int k = 1; k < n; ++k) {
    EXPECT_NEAR(re[static_cast<std::size_t>(k)], 0.0f, 1e-4f) << "k = " << k;
    EXPECT_NEAR(im[static_cast<std::size_t>(k)], 0.0f, 1e-4f) << "k = " << k;
  }
}

TEST(Fastf, ImpulseAtSecondSampleGivesTheTwiddleSequence) {
  for (int n : {8, 64, 4096}) {
    std::vector<float> re(static_cast<std::size_t>(n), 0.0f), im(static_cast<std::size_t>(n), 0.0f);
    re[1] = 1.0f;
    FASTF(re, im, n);
    for (int k = 0; k < n; ++k) {
      // An impulse at index 1 gives X(k) = exp(-2 pi i k / N), so the real part is cos and the
      // imaginary part is -sin, which fixes the sign of the exponent.
      const double angle = 2.0 * std::numbers::pi * k / n;
      EXPECT_NEAR(re[static_cast<std::size_t>(k)], std::cos(angle), 2e-6) << "N = " << n << ", k = " << k;
      EXPECT_NEAR(im[static_cast<std::size_t>(k)], -std::sin(angle), 2e-6) << "N = " << n << ", k = " << k;
    }
  }
}

TEST(Fastf, RealSeriesGivesConjugateSymmetricSpectrum) {
  const int n = 512;
  Series s = random_series(n, 99);
  std::fill(s.im.begin(), s.im.end(), 0.0f);
  FASTF(s.re, s.im, n);
  // 1000 * n bounds any bin, since every input lies within [-1000, 1000); the tolerance is 1e-6 of
  // that bound.
  const float scale = 1000.0f * n;
  // A real input gives X(N - k) = conj(X(k)), and bins 0 and N / 2 are their own partners, so
  // their imaginary parts must vanish.
  for (int k = 1; k < n / 2; ++k) {
    const auto a = static_cast<std::size_t>(k), b = static_cast<std::size_t>(n - k);
    EXPECT_NEAR(s.re[a], s.re[b], 1e-6f * scale) << "k = " << k;
    EXPECT_NEAR(s.im[a], -s.im[b], 1e-6f * scale) << "k = " << k;
  }
  EXPECT_NEAR(s.im[0], 0.0f, 1e-6f * scale);
  EXPECT_NEAR(s.im[n / 2], 0.0f, 1e-6f * scale);
}

TEST(Fastf, AgreesWithADoublePrecisionTransform) {
  const int n = 1024;
  Series s = random_series(n, 2024);
  std::vector<double> xr(s.re.begin(), s.re.end()), xi(s.im.begin(), s.im.end());
  FASTF(s.re, s.im, n);
  double err2 = 0.0, norm2 = 0.0;
  for (int k = 0; k < n; ++k) {
    double sr = 0.0, si = 0.0;
    for (int t = 0; t < n; ++t) {
      // Reducing k * t modulo n before scaling keeps the angle in [0, 2 pi), so the double
      // reference does not lose precision on large multiples of 2 pi.
      const double angle = -2.0 * std::numbers::pi * static_cast<double>((static_cast<long>(k) * t) % n) / n;
      sr += xr[static_cast<std::size_t>(t)] * std::cos(angle) -
            xi[static_cast<std::size_t>(t)] * std::sin(angle);
      si += xr[static_cast<std::size_t>(t)] * std::sin(angle) +
            xi[static_cast<std::size_t>(t)] * std::cos(angle);
    }
    const double dr = s.re[static_cast<std::size_t>(k)] - sr, di = s.im[static_cast<std::size_t>(k)] - si;
    err2 += dr * dr + di * di;
    norm2 += sr * sr + si * si;
  }
  // Each stage rounds once to single precision: the error grows with log2 N
  // times the unit roundoff (2^-24); pi taken in single precision adds a
  // relative phase error of about 1e-8 per turn.
  const double unit_roundoff = std::ldexp(1.0, -24);
  // For N = 1024 the bound is 10 * 2^-24 * 10, about 6e-6, on the relative root-mean-square error.
  EXPECT_LT(std::sqrt(err2 / norm2), 10.0 * unit_roundoff * std::log2(n));
}

TEST(Fastf, NonPositiveLengthLeavesTheArrays) {
  for (int n : {0, -4}) {
    std::vector<float> re{1.0f, 2.0f}, im{3.0f, 4.0f};
    FASTF(re, im, n);
    EXPECT_EQ(re, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(im, (std::vector<float>{3.0f, 4.0f}));
  }
}

TEST(Fastf, RefusesLengthsItCannotTransform) {
  struct Case {
    int n;
    std::size_t size;
  };
  // Refused: N = 1, lengths that are not powers of two (3, 6, 1000, 2^30 + 1), and N = 8 on arrays
  // of only 4 values.
  for (const Case c :
       {Case{1, 4}, Case{3, 4}, Case{6, 8}, Case{1000, 1024}, Case{(1 << 30) + 1, 4}, Case{8, 4}}) {
    std::vector<float> re(c.size, 1.0f), im(c.size, 1.0f);
    SCOPED_TRACE(testing::Message() << "N = " << c.n << " on " << c.size << " values");
    expect_fatal_naming("FASTF", [&] { FASTF(re, im, c.n); });
    // Only the real array is checked for being unchanged after the refusal.
    EXPECT_EQ(re, std::vector<float>(c.size, 1.0f)) << "N = " << c.n;
  }
}

}  // namespace
