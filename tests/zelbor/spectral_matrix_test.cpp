/*
 * Tests SpectralMatrix, which sums cross-spectra of the workspace series over a band of bins and
 * then slides that band. A run of fresh sums and slides is recorded after every step. Under AVX2
 * and AVX-512 that run must reproduce the scalar path's float bits, including NaN, infinity and
 * signed zeros. A small hand-worked case checks one sum and one slide.
 */
#include "zelbor/spectral_matrix.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numeric/instruction_set.hpp"
#include "zelbor/window_plan.hpp"
#include "zelbor/window_workspace.hpp"

namespace zelbor {
namespace {

using libfile::InstructionSet;

// Sets only the lengths; the other plan fields keep their defaults.
WindowPlan plan_of(int nfft) {
  WindowPlan plan;
  plan.leng = nfft;
  plan.nfft = nfft;
  plan.nhalf = nfft / 2;
  return plan;
}

// Random spectra in X and Y of every row, with a few special values.
void fill_spectra(WindowWorkspace& ws, unsigned seed, bool special) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> normal;
  for (int j = 0; j < ws.nser(); ++j) {
    // The X and Y parts differ by six orders of magnitude, so a change in the order of the
    // additions is likely to show in the last bits.
    for (float& v : ws.x(j)) v = 1.0e3f * normal(rng);
    for (float& v : ws.y(j)) v = 1.0e-3f * normal(rng);
  }
  if (special) {
    // Puts NaN in series 1, infinity in series 0, and a negative zero beside a positive zero in
    // the last series.
    ws.x(1)[40] = std::numeric_limits<float>::quiet_NaN();
    ws.y(0)[70] = std::numeric_limits<float>::infinity();
    ws.x(ws.nser() - 1)[90] = -0.0f;
    ws.y(ws.nser() - 1)[90] = 0.0f;
  }
}

// Bit patterns are compared rather than floats, so NaN matches NaN and -0.0 differs from 0.0.
std::uint32_t bits(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// The lower triangle of S after every step of a run like the window loop's:
// a fresh sum, then slides across the spectrum and across bin 1.
std::vector<std::vector<float>> run(WindowWorkspace& ws, int nfft, InstructionSet set) {
  constexpr int k = 5;
  SpectralMatrix s(ws, nfft, 1.0f / 7.0f, set);
  std::vector<std::vector<float>> steps;
  const auto record = [&] {
    std::vector<float> v;
    for (int j1 = 0; j1 < ws.nser(); ++j1) {
      for (int j2 = 0; j2 <= j1; ++j2) {
        v.push_back(s.at(j1, j2).real());
        v.push_back(s.at(j1, j2).imag());
      }
    }
    steps.push_back(v);
  };
  // The first window covers the 2k+1 = 11 bins 1..11.
  s.sum_afresh(1, 2 * k + 1);
  record();
  // Each slide adds bin f+k and drops bin f-k-1, so f = 7 adds bin 12 and drops bin 1.
  for (int f = k + 2; f <= nfft / 2 - k; ++f) {
    s.slide(f + k, f - k - 1);
    record();
  }
  // A window around bin 1 reaches bins -4..0. The slides below drop them as f-k-1+nfft, so f = 2
  // drops bin 252, which is -4 modulo nfft.
  s.sum_afresh(1 - k, 1 + k);
  record();
  for (int f = 2; f <= k; ++f) {
    s.slide(f + k, f - k - 1 + nfft);
    record();
  }
  return steps;
}

TEST(SpectralMatrixTest, EveryInstructionSetGivesTheScalarBits) {
  constexpr int nfft = 256;
  for (int nser : {2, 3, 8, 9, 10}) {
    for (bool special : {false, true}) {
      WindowWorkspace ws(nser, 1, plan_of(nfft));
      fill_spectra(ws, static_cast<unsigned>(nser), special);
      const auto expected = run(ws, nfft, InstructionSet::scalar);
      for (InstructionSet set : {InstructionSet::avx2, InstructionSet::avx512}) {
        // Instruction sets this processor lacks are skipped.
        if (!libfile::processor_has(set)) continue;
        const auto got = run(ws, nfft, set);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t step = 0; step < got.size(); ++step) {
          for (std::size_t v = 0; v < got[step].size(); ++v) {
            ASSERT_EQ(bits(got[step][v]), bits(expected[step][v]))
                << "nser " << nser << ", set " << static_cast<int>(set) << ", special " << special
                << ", step " << step << ", value " << v;
          }
        }
      }
    }
  }
}

TEST(SpectralMatrixTest, SumsTheCrossSpectraOverTheBins) {
  // Two series, bins 1..3: S(1, 0) = cscale sum F_1 conj F_0.
  WindowWorkspace ws(2, 1, plan_of(64));
  // Each bin is given as {real, imaginary}.
  const float f0[3][2] = {{1, 2}, {3, -1}, {0.5f, 0}}, f1[3][2] = {{2, 0}, {-1, 1}, {4, 4}};
  for (int m = 0; m < 3; ++m) {
    ws.x(0)[m] = f0[m][0];
    ws.y(0)[m] = f0[m][1];
    ws.x(1)[m] = f1[m][0];
    ws.y(1)[m] = f1[m][1];
  }
  SpectralMatrix s(ws, 64, 0.5f);
  s.sum_afresh(1, 3);
  // (2)(1-2i) + (-1+i)(3+i) + (4+4i)(0.5) = (2-4i) + (-4+2i) + (2+2i) = 0 + 0i; |F_0|^2 sum = 5 + 10 + 0.25.
  EXPECT_EQ(s.at(1, 0), std::complex<float>(0.0f, 0.0f));
  // The sum 15.25 times cscale 0.5 gives 7.625.
  EXPECT_EQ(s.at(0, 0), std::complex<float>(7.625f, 0.0f));
  s.slide(4, 1);  // drops bin 1, adds bin 4 (zero)
  // Dropping bin 1 removes 0.5 * 5 = 2.5 and bin 4 adds nothing, leaving 5.125.
  EXPECT_EQ(s.at(0, 0), std::complex<float>(5.125f, 0.0f));
}

}  // namespace
}  // namespace zelbor
