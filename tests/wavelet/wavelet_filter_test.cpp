/*
 * Tests the wavelet filter tables, the set-up PWTSET and the filter step PWT. Each table must
 * satisfy the orthonormal low-pass identities. PWTSET must load a table and its alternating-sign
 * mirror, and replace the code by the tap count. PWT must undo itself, keep the energy and match a
 * 1-based reference step bit for bit. Every test calls PWTSET before PWT, and after a refused code
 * PWT throws FatalError and leaves the array unchanged.
 */
#include "wavelet/wavelet_filter.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <span>
#include <vector>

#include "runtime/termination.hpp"
#include "support/random_values.hpp"
#include "support/refusals.hpp"
#include "wavelet/filter_probe.hpp"
#include "wavelet/wavelet_filter_tables.hpp"

namespace libfile {
namespace {

using test_support::stop_text;

using filter_probe::loaded_taps;
using filter_probe::max_abs_difference;
using test_support::random_floats;

// Codes below 100 are the tap count itself and codes from 100 up carry the count plus 100, so 104
// gives 4 and 100 gives 0.
int length_of(int code) { return code < 100 ? code : code - 100; }

// A mistyped coefficient breaks one of these identities.
TEST(WaveletFilterTablesTest, EveryTableIsAnOrthonormalLowPassFilter) {
  for (const int code : kWaveletFilterCodes) {
    SCOPED_TRACE(code);
    const std::span<const float> h = wavelet_filter_table(code);
    ASSERT_EQ(static_cast<int>(h.size()), length_of(code));
    double sum = 0.0;
    for (const float c : h) sum += c;
    // The taps of an orthonormal low-pass filter sum to sqrt(2). The tolerance is one
    // single-precision epsilon because the table holds floats.
    EXPECT_NEAR(sum, std::sqrt(2.0), FLT_EPSILON);
    // Only even shifts are checked. The correlation is the unit norm at shift 0 and must vanish at
    // every other even shift.
    for (std::size_t shift = 0; shift < h.size(); shift += 2) {
      double product = 0.0;
      for (std::size_t k = 0; k + shift < h.size(); ++k) product += static_cast<double>(h[k]) * h[k + shift];
      EXPECT_NEAR(product, shift == 0 ? 1.0 : 0.0, FLT_EPSILON) << "shift " << shift;
    }
  }
  // Codes without a table give an empty span, even where length_of would yield a plausible tap
  // count.
  for (const int code : {2, 5, 22, 100, 101, 122}) EXPECT_TRUE(wavelet_filter_table(code).empty());
}

TEST(PwtsetTest, LoadsTheTableItsMirrorAndTheWindowOffsets) {
  for (const int code : kWaveletFilterCodes) {
    SCOPED_TRACE(code);
    int variable = code;
    // PWTSET takes the code by reference and overwrites it with the tap count.
    PWTSET(variable);
    const int n = length_of(code);
    EXPECT_EQ(variable, n);
    const filter_probe::FilterTaps taps = loaded_taps(n);
    const std::span<const float> table = wavelet_filter_table(code);
    EXPECT_EQ(taps.low, std::vector<float>(table.begin(), table.end()));
    for (int j = 1; j <= n; ++j) {
      // High-pass tap j (1-based) is low-pass tap n-j+1, kept for odd j and negated for even j,
      // the same rule reference_step uses.
      const float mirrored = table[static_cast<std::size_t>(n - j)];
      EXPECT_EQ(taps.high[static_cast<std::size_t>(j - 1)], j % 2 == 1 ? mirrored : -mirrored) << "j " << j;
    }
  }
}

TEST(PwtTest, FourTapAnalysisOfFourSamplesWrapsTheWindow) {
  int code = 4;
  PWTSET(code);
  EXPECT_EQ(code, 4);
  // Output 1 reads samples 1..4, output 2 samples 3, 4, 1, 2: impulses at 1 and 2
  // show coefficients 1 and 3, then 2 and 4, of both halves.
  std::vector<float> first = {1, 0, 0, 0}, second = {0, 1, 0, 0};
  // Direction 0 counts as analysis like 1, matching reference_step's direction >= 0. The smooth
  // half comes first in the output and the detail half second.
  PWT(first, 4, 1);
  PWT(second, 4, 0);
  EXPECT_EQ(first, (std::vector<float>{0.482962906f, 0.224143863f, -0.129409522f, 0.836516321f}));
  EXPECT_EQ(second, (std::vector<float>{0.836516321f, -0.129409522f, -0.224143863f, -0.482962906f}));
}

TEST(PwtsetTest, CodesWithoutATableStop) {
  for (const int code : {2, 5, 22, 99, 101, 122, 0, -4, -6, 100}) {
    int variable = code;
    // The stop text is the same for every unknown code, and the code variable is left as it was.
    EXPECT_EQ(stop_text([&] { PWTSET(variable); }), "unimplemented value n in pwtset") << code;
    EXPECT_EQ(variable, code);
    // A failed set-up leaves no usable filter; it is refused rather than read past the area.
    std::vector<float> a(8, 1.0f);
    EXPECT_THROW(PWT(a, 8, 1), FatalError) << code;
    EXPECT_EQ(a, std::vector<float>(8, 1.0f)) << code;
  }
}

TEST(PwtTest, SynthesisUndoesAnalysisAndAnalysisKeepsTheEnergy) {
  for (const int code : kWaveletFilterCodes) {
    for (const int n : {4, 8, 32, 256}) {
      SCOPED_TRACE(::testing::Message() << "code " << code << " n " << n);
      int variable = code;
      PWTSET(variable);
      const std::vector<float> x =
          random_floats(static_cast<std::size_t>(n), static_cast<unsigned>(n + code));
      std::vector<float> a = x;
      PWT(a, n, 1);
      // The energy is compared with a relative tolerance of 1e-5.
      EXPECT_NEAR(filter_probe::energy(a), filter_probe::energy(x), 1e-5 * filter_probe::energy(x));
      PWT(a, n, -1);
      // The reconstruction bound grows with the tap count at 8 epsilons a tap, so 20 taps allow
      // 160 FLT_EPSILON, about 1.9e-5.
      EXPECT_LE(max_abs_difference(a, x), static_cast<float>(8 * length_of(code)) * FLT_EPSILON);
    }
  }
}

// One term added to a partial sum: the product and the sum carried in double,
// the sum rounded to single precision where it is stored.
float add_term(float sum, float c, float x) { return static_cast<float>(sum + static_cast<double>(c) * x); }

// The step as written, 1-based, one rounded partial sum at a time.
std::vector<float> reference_step(const std::vector<float>& a, int code, int direction) {
  const std::span<const float> lo = wavelet_filter_table(code);
  const int nc = static_cast<int>(lo.size());
  const int n = static_cast<int>(a.size());
  std::vector<float> hi(lo.size());
  for (int j = 1; j <= nc; ++j) hi[j - 1] = (j % 2 == 1 ? 1.0f : -1.0f) * lo[nc - j];
  // Maps output position i and tap k to a 1-based sample. Adding nc*n keeps the sum nonnegative
  // before the mask with n-1. For n = 4 and nc = 4, i = 1 reads samples 1..4 and i = 3 reads 3, 4,
  // 1, 2. For n that is not a power of two the mask still stays inside 1..n.
  const auto index = [&](int i, int k) { return ((i + nc * n - nc / 2 + k) & (n - 1)) + 1; };
  std::vector<float> w(a.size() + 1, 0.0f);  // w[1..n]
  // There are (n+1)/2 output pairs, so n = 7 gives 4. The detail index u + n/2 then reaches 7 for
  // u = 4.
  for (int u = 1; u <= (n + 1) / 2; ++u) {
    const int i = 2 * u - 1;
    // In synthesis the smooth and detail inputs are read from a, and the results are scattered
    // into the separate buffer w.
    const float s = a[u - 1], d = a[u + n / 2 - 1];
    for (int k = 1; k <= nc; ++k) {
      if (direction >= 0) {
        // Each tap's term is rounded into w on its own, low-pass before high-pass, so the order
        // fixes the last bits.
        w[u] = add_term(w[u], lo[k - 1], a[index(i, k) - 1]);
        w[u + n / 2] = add_term(w[u + n / 2], hi[k - 1], a[index(i, k) - 1]);
      } else {
        // Synthesis adds the low-pass term of s, then the high-pass term of d, as two separately
        // rounded steps into the same window position.
        w[index(i, k)] = add_term(w[index(i, k)], lo[k - 1], s);
        w[index(i, k)] = add_term(w[index(i, k)], hi[k - 1], d);
      }
    }
  }
  // Element 0 of w exists only for 1-based indexing and is dropped.
  return std::vector<float>(w.begin() + 1, w.end());
}

// The order of the additions and the rounding of each partial sum fix the last
// bits: every code, both directions,
// powers of two and other lengths.
TEST(PwtTest, EveryPartialSumInTheFixedOrder) {
  for (const int code : kWaveletFilterCodes) {
    for (const int n : {4, 6, 7, 16, 40, 128}) {
      for (const int direction : {1, -1}) {
        SCOPED_TRACE(::testing::Message() << "code " << code << " n " << n << " direction " << direction);
        int variable = code;
        PWTSET(variable);
        const std::vector<float> x =
            random_floats(static_cast<std::size_t>(n), static_cast<unsigned>(code + n));
        std::vector<float> a = x;
        PWT(a, n, direction);
        // The comparison is exact, bit for bit, covering odd lengths and both directions.
        EXPECT_EQ(a, reference_step(x, code, direction));
      }
    }
  }
}

// With 20 taps on 4 samples the window wraps five times. Analysis must still change the data by
// more than 0.1, and synthesis must still restore it.
TEST(PwtTest, TwentyTapsWrapFiveTimesAroundFourValues) {
  int code = 20;
  PWTSET(code);
  const std::vector<float> x = {1, -2, 3, 0.5f};
  std::vector<float> a = x;
  PWT(a, 4, 1);
  EXPECT_GT(max_abs_difference(a, x), 0.1f);
  PWT(a, 4, -1);
  EXPECT_LE(max_abs_difference(a, x), 1e-5f);
}

TEST(PwtTest, ShortLengthsAreLeftAloneAndShortArraysRefused) {
  int code = 6;
  PWTSET(code);
  std::vector<float> a = {1, 2, 3};
  // Lengths 2 and 3 leave the array untouched, even when the array has more elements.
  PWT(a, 2, 1);
  PWT(a, 3, -1);
  EXPECT_EQ(a, (std::vector<float>{1, 2, 3}));
  // A length of 4 over a 3-element array is refused with FatalError.
  EXPECT_THROW(PWT(a, 4, 1), FatalError);
  // Not a power of two: every index stays within the array.
  std::vector<float> six = random_floats(6, 5);
  PWT(six, 6, 1);
  PWT(six, 6, -1);
  for (const float v : six) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace libfile
