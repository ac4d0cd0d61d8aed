#include "numeric/fastf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/termination.hpp"
#include "support/refusals.hpp"

namespace {

using test_support::expect_fatal_naming;

using libfile::FASTF;

// The transform exactly as the routine's algorithm reads, on arrays indexed
// from 1: bit reversal, then per stage the twiddle recurrence u := u * w in
// double from w = (cos t, sin t), t = -pi_single / le1, over i = j, j + le, ...
void reference_fastf(std::vector<float>& xr1, std::vector<float>& xi1, int n) {
  int m = 0;
  for (int q = n; q >= 2; q /= 2) ++m;
  int j = 1;
  for (int i = 1; i <= n - 1; ++i) {
    if (i < j) {
      std::swap(xr1[i], xr1[j]);
      std::swap(xi1[i], xi1[j]);
    }
    int k = n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
  for (int l = 1; l <= m; ++l) {
    const int le = 1 << l;
    const int le1 = le / 2;
    const double theta = -static_cast<double>(3.1415927f) / le1;
    const double wr = std::cos(theta), wi = std::sin(theta);
    double ur = 1.0, ui = 0.0;
    for (int jj = 1; jj <= le1; ++jj) {
      for (int i = jj; i <= n; i += le) {
        const int ip = i + le1;
        const double tr = xr1[ip] * ur - xi1[ip] * ui;
        const double ti = xr1[ip] * ui + xi1[ip] * ur;
        xr1[ip] = static_cast<float>(xr1[i] - tr);
        xi1[ip] = static_cast<float>(xi1[i] - ti);
        xr1[i] = static_cast<float>(xr1[i] + tr);
        xi1[i] = static_cast<float>(xi1[i] + ti);
      }
      const double nr = ur * wr - ui * wi;
      const double ni = ur * wi + ui * wr;
      ur = nr;
      ui = ni;
    }
  }
}

struct Series {
  std::vector<float> re, im;
};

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
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return static_cast<int>(i);
  }
  return -1;
}

TEST(Fastf, BitIdenticalToTheScalarAlgorithmForEveryLengthAndVectorWidth) {
  for (int width : {0, 2, 4, 8}) {  // 0: the width FASTF picks
    for (int n = 2; n <= (1 << 16); n *= 2) {
      Series s = random_series(n, static_cast<unsigned>(n));
      std::vector<float> rr(1, 0.0f), ri(1, 0.0f);  // element 0 unused
      rr.insert(rr.end(), s.re.begin(), s.re.end());
      ri.insert(ri.end(), s.im.begin(), s.im.end());
      reference_fastf(rr, ri, n);
      rr.erase(rr.begin());
      ri.erase(ri.begin());

      if (width == 0) {
        FASTF(s.re, s.im, n);
      } else if (!libfile::detail::FASTF_with_width(s.re, s.im, n, width)) {
        break;  // the processor lacks this width
      }
      EXPECT_EQ(first_difference(s.re, rr), -1) << "real parts, N = " << n << ", width " << width;
      EXPECT_EQ(first_difference(s.im, ri), -1) << "imaginary parts, N = " << n << ", width " << width;
    }
  }
}

TEST(Fastf, RepeatedCallsGiveTheSameBits) {
  // The twiddle factors of a length are made once; later calls must agree.
  const Series in = random_series(4096, 7);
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
  FASTF(re, im, 2);
  EXPECT_EQ(re, (std::vector<float>{4.75f, 2.25f}));
  EXPECT_EQ(im, (std::vector<float>{-1.5f, -2.5f}));
}

TEST(Fastf, OnesGiveNAtZeroFrequencyOnly) {
  const int n = 1024;
  std::vector<float> re(n, 1.0f), im(n, 0.0f);
  FASTF(re, im, n);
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
  const float scale = 1000.0f * n;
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
  for (const Case c :
       {Case{1, 4}, Case{3, 4}, Case{6, 8}, Case{1000, 1024}, Case{(1 << 30) + 1, 4}, Case{8, 4}}) {
    std::vector<float> re(c.size, 1.0f), im(c.size, 1.0f);
    SCOPED_TRACE(testing::Message() << "N = " << c.n << " on " << c.size << " values");
    expect_fatal_naming("FASTF", [&] { FASTF(re, im, c.n); });
    EXPECT_EQ(re, std::vector<float>(c.size, 1.0f)) << "N = " << c.n;
  }
}

}  // namespace
