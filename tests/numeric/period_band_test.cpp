/*
 * Tests bins_of_band and zero_bands against a per-bin rule. A band from min_period to max_period
 * covers bins from n / max_period to n / min_period, each quotient truncated, with the low end
 * raised to 1 and the high end capped at n / 2. zero_bands multiplies bin k's value at index k -
 * 1, and its mirror at n + 1 - k, by zero in both re and im. The randomized test builds the
 * expected arrays with in_a_band and compares bit patterns.
 */
#include "numeric/period_band.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using libfile::BinRange;
using libfile::PeriodBand;

// Dividing n by an infinite max_period gives 0, which is then raised to bin 1.
constexpr float kInf = std::numeric_limits<float>::infinity();

// With n = 256 and band 10..20, the quotients are 12.8 and 25.6, truncated to 12 and 25. A first
// bin above the last one means the range is empty.
TEST(BinsOfBand, TruncatedQuotientsClampedToTheSpectrum) {
  const struct {
    PeriodBand band;
    int n;
    int first, last;
  } cases[] = {
      {{10.0f, 20.0f}, 256, 12, 25},  // 12.8 and 25.6 truncated
      {{10.0f, 20.0f}, 1024, 51, 102},
      {{3.0f, 3.5f}, 256, 73, 85},
      {{2.0f, 1000.0f}, 256, 1, 128},  // 0 raised to 1; 128 is n/2
      {{2.0f, kInf}, 64, 1, 32},       // an infinite period is bin 0
      {{100.0f, 101.0f}, 64, 1, 0},    // both quotients 0: empty
      {{20.0f, 21.0f}, 1024, 48, 51},
      {{2.5f, 2.6f}, 64, 24, 25},  // 24.6 and 25.6
      {{2.0f, 2.0000002f}, 1024, 511, 512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.band.min_period) + ".." + std::to_string(c.band.max_period) + " of " +
                 std::to_string(c.n));
    const BinRange bins = libfile::bins_of_band(c.band, c.n);
    EXPECT_EQ(bins.first, c.first);
    EXPECT_EQ(bins.last, c.last);
  }
}

// Bin k (from 1) in any band by the per-bin rule: lo <= k <= hi for some band.
bool in_a_band(int k, const std::vector<PeriodBand>& bands, int n) {
  for (const PeriodBand& b : bands) {
    // The larger period gives the lower bin. The quotient is taken in double before it is
    // truncated.
    const int lo = std::max(1, static_cast<int>(n / static_cast<double>(b.max_period)));
    const int hi = std::min(n / 2, static_cast<int>(n / static_cast<double>(b.min_period)));
    if (lo <= k && k <= hi) return true;
  }
  return false;
}

// Compares bit patterns, because == cannot tell -0.0 from 0.0 and treats a not-a-number as unequal
// to itself.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

TEST(ZeroBands, ZeroesEveryBinOfABandAndItsMirrorOnce) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> value(-5.0f, 5.0f);
  std::uniform_real_distribution<float> period(2.0f, 300.0f);
  for (int n : {64, 256, 1024}) {
    for (int trial = 0; trial < 50; ++trial) {
      SCOPED_TRACE("n " + std::to_string(n) + " trial " + std::to_string(trial));
      std::vector<PeriodBand> bands(1 + trial % 5);
      for (PeriodBand& b : bands) {
        const float p = period(gen), q = period(gen);
        // Adding 0.5 makes max_period strictly larger than min_period.
        b = {std::min(p, q), std::max(p, q) + 0.5f};
      }
      std::vector<float> re(static_cast<std::size_t>(n)), im(re.size());
      for (std::size_t i = 0; i < re.size(); ++i) {
        re[i] = value(gen);
        im[i] = value(gen);
      }
      // Multiplying infinity or not-a-number by zero gives not-a-number, so these entries check
      // that zeroing multiplies rather than stores 0.
      re[3] = kInf;
      im[5] = std::numeric_limits<float>::quiet_NaN();
      std::vector<float> expected_re = re, expected_im = im;
      for (int k = 1; k <= n / 2; ++k) {
        if (!in_a_band(k, bands, n)) continue;
        for (std::size_t index : {static_cast<std::size_t>(k - 1), static_cast<std::size_t>(n + 1 - k)}) {
          // For bin 1 the mirror index would be n, which is past the end.
          if (k == 1 && index != 0) continue;
          expected_re[index] *= 0.0f;
          expected_im[index] *= 0.0f;
        }
      }
      libfile::zero_bands(re, im, n, bands);
      for (std::size_t i = 0; i < re.size(); ++i) {
        ASSERT_EQ(bits(re[i]), bits(expected_re[i])) << "re index " << i;
        ASSERT_EQ(bits(im[i]), bits(expected_im[i])) << "im index " << i;
      }
    }
  }
}

TEST(ZeroBands, WholeSpectrumBandKeepsOnlyTheNyquistBin) {
  const int n = 16;
  std::vector<float> re(n, -1.0f), im(n, 2.0f);
  re[0] = kInf;
  libfile::zero_bands(re, im, n, std::vector<PeriodBand>{{2.0f, kInf}});
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    if (i == n / 2) {
      EXPECT_EQ(re[i], -1.0f);
      EXPECT_EQ(im[i], 2.0f);
    } else if (i == 0) {
      EXPECT_TRUE(std::isnan(re[i]));  // multiplied by 0.0, not overwritten
    } else {
      // -1 times 0.0f gives -0.0, so the sign bit stays set.
      EXPECT_EQ(bits(re[i]), bits(-0.0f));
      EXPECT_EQ(bits(im[i]), bits(0.0f));
    }
  }
}

TEST(ZeroBands, NoBandTouchesNothing) {
  std::vector<float> re = {1, -2, 3, -4}, im = {5, 6, -7, 8};
  // With an empty band list, no bin is touched.
  libfile::zero_bands(re, im, 4, {});
  EXPECT_EQ(re, (std::vector<float>{1, -2, 3, -4}));
  EXPECT_EQ(im, (std::vector<float>{5, 6, -7, 8}));
}

}  // namespace
