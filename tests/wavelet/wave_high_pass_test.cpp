/*
 * Tests WAVEHIGHPASS, which keeps the finest cut levels of a pyramid transform and zeroes the
 * coarser ones and the smooth part. Results are checked in the transform domain. forward reapplies
 * the pyramid, and expect_transform walks an Expectation tree: zero runs must be near zero; zooms
 * are sliced out and transformed again to check the next depth; all other positions must match the
 * original transform. The cut's fraction, in truncated thousandths, keeps a share of the next
 * coarser level through nested transforms of it.
 */
#include "wavelet/wave_high_pass.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "runtime/termination.hpp"
#include "support/random_values.hpp"
#include "support/refusals.hpp"
#include "wavelet/filter_probe.hpp"
#include "wavelet/pyramid.hpp"
#include "wavelet/wavelet_filter.hpp"

namespace libfile {
namespace {

using test_support::expect_fatal_naming;
using test_support::stop_text;

using filter_probe::filter_fingerprint;
using filter_probe::fingerprint_of;
using filter_probe::max_abs_difference;
using test_support::random_floats;

using Series = std::vector<float>;
// 2^10 values give ten levels: level j fills indices [kN>>j, kN>>(j-1)) and the smooth value sits
// at 0; level 4 is [64,128).
constexpr std::size_t kN = 1024;
constexpr float kTolerance = 5e-5f;

// Code 2 needs no table; any other code replaces the global filter before transforming.
Series forward(Series v, int code) {
  if (code != 2) PWTSET(code);
  pyramid_transform(v, static_cast<int>(v.size()), code, 1);
  return v;
}

Series slice(const Series& v, std::size_t from, std::size_t to) {
  return Series(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(to));
}

Series filtered(const Series& x, int code, float cut) {
  Series a = x;
  WAVEHIGHPASS(a, static_cast<int>(a.size()), code, cut);
  return a;
}

// What a transform must show: runs that are zero, runs that are transformed
// again and checked in turn; every other position keeps its value.
struct Expectation {
  std::vector<std::pair<std::size_t, std::size_t>> zero;
  struct Zoom;
  std::vector<Zoom> zooms;
};
// A half-open slice [from, to) of the current transform, transformed once more and checked against
// inner.
struct Expectation::Zoom {
  std::size_t from;
  std::size_t to;
  Expectation inner;
};

void expect_transform(const Series& actual, const Series& original, const Expectation& e, int code) {
  // Positions covered by a zero run or zoom are marked, so only the rest is compared with the
  // original.
  std::vector<char> checked(actual.size(), 0);
  for (const auto& [from, to] : e.zero) {
    for (std::size_t i = from; i < to; ++i) {
      EXPECT_NEAR(actual[i], 0.0f, kTolerance) << "position " << i;
      checked[i] = 1;
    }
  }
  for (const Expectation::Zoom& z : e.zooms) {
    // Both slices are transformed again, so positions left alone inside a zoom compare transform
    // with transform.
    expect_transform(forward(slice(actual, z.from, z.to), code), forward(slice(original, z.from, z.to), code),
                     z.inner, code);
    for (std::size_t i = z.from; i < z.to; ++i) checked[i] = 1;
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (!checked[i]) {
      EXPECT_NEAR(actual[i], original[i], kTolerance) << "position " << i;
    }
  }
}

TEST(WaveHighPassTest, WholeCutsKeepTheFinestLevels) {
  const Series x = random_floats(kN, 1);
  for (const int code : {4, 2, 108}) {
    SCOPED_TRACE(code);
    // Cut 3: levels 4 to 10 and the smooth part are positions 1..128.
    expect_transform(forward(filtered(x, code, 3.0f), code), forward(x, code), {{{0, 128}}, {}}, code);
    // Cuts of 0 or below keep no level; cuts of 10 and above, infinity included, keep all ten.
    EXPECT_EQ(filtered(x, code, 0.0f), Series(kN, 0.0f));
    EXPECT_EQ(filtered(x, code, -2.0f), Series(kN, 0.0f));
    for (const float cut : {10.0f, 12.5f, 1e9f, std::numeric_limits<float>::infinity()}) {
      EXPECT_LE(max_abs_difference(filtered(x, code, cut), x), kTolerance) << cut;
    }
    // 3.3 is stored as 3.29999995: the fraction 299 keeps level 4 whole.
    EXPECT_LE(max_abs_difference(filtered(x, code, 3.3f), filtered(x, code, 4.0f)), kTolerance);
    // -0.5: the fraction -500 keeps level 1 whole.
    EXPECT_LE(max_abs_difference(filtered(x, code, -0.5f), filtered(x, code, 1.0f)), kTolerance);
  }
}

// Cut 3 + f/1000 on N = 1024: level 4 (positions 65..128, m = 64) keeps the
// share f of its own transform P.
TEST(WaveHighPassTest, EighthsOfALevelKeepTheirShareOfItsTransform) {
  using Zoom = Expectation::Zoom;
  // Indices relative to level 4's 64 values. For example 3.125 has fraction 125 = 1/8, so the zero
  // run [8,64) keeps the first 8 of 64. Likewise 3.25 keeps 16, and 3.5 keeps 32.
  const struct {
    float cut;
    Expectation level_four;
  } cases[] = {
      {3.125f, {{{8, 64}}, {}}},
      {3.25f, {{{16, 64}}, {}}},
      {3.375f, {{{32, 64}}, {Zoom{16, 32, {{{0, 8}}, {}}}}}},
      {3.5f, {{{32, 64}}, {}}},
      {3.625f, {{}, {Zoom{32, 64, {{{0, 16}}, {Zoom{16, 32, {{{8, 16}}, {}}}}}}}}},
      {3.75f, {{}, {Zoom{32, 64, {{{0, 16}}, {}}}}}},
      {3.875f, {{}, {Zoom{32, 64, {{{0, 8}}, {}}}}}},
  };
  const Series x = random_floats(kN, 2);
  for (const int code : {4, 2}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "code " << code << " cut " << c.cut);
      const Series result = forward(filtered(x, code, c.cut), code);
      const Series original = forward(x, code);
      // Below 64 all is zero, level 4 is checked through its own transform, and levels 1 to 3 from
      // 128 on keep their values.
      expect_transform(result, original, {{{0, 64}}, {Zoom{64, 128, c.level_four}}}, code);
    }
  }
}

TEST(WaveHighPassTest, HalfOfTheCoarsestLevelZeroesItsSecondPosition) {
  const Series x = random_floats(kN, 3);
  for (const int code : {4, 2}) {
    SCOPED_TRACE(code);
    // 9.5 keeps levels 1 to 9. Level 10 is the single value at index 1, so the slice [0,2) with
    // the smooth value is transformed again, and its index 1 must be zero.
    expect_transform(forward(filtered(x, code, 9.5f), code), forward(x, code),
                     {{}, {Expectation::Zoom{0, 2, {{{1, 2}}, {}}}}}, code);
  }
}

TEST(WaveHighPassTest, ShortSignalIsPaddedAndOnlyItsSamplesWritten) {
  const Series x = random_floats(1000, 4);
  Series padded = x;
  padded.resize(kN, 0.0f);
  Series a = x;
  a.resize(kN, 7.0f);
  // The first 1000 outputs equal those from filtering the zero-padded signal, and the 7s past n
  // are never written.
  WAVEHIGHPASS(a, 1000, 6, 2.5f);
  const Series whole = filtered(padded, 6, 2.5f);
  EXPECT_EQ(slice(a, 0, 1000), slice(whole, 0, 1000));
  EXPECT_EQ(slice(a, 1000, kN), Series(kN - 1000, 7.0f));

  for (const int code : {4, 2}) {
    Series one = {3.5f, 9.0f};
    // n = 1 leaves even the value beyond n.
    WAVEHIGHPASS(one, 1, code, 0.0f);
    EXPECT_EQ(one, (Series{3.5f, 9.0f})) << code;
  }
}

TEST(WaveHighPassTest, FilterAreaAfterTheCall) {
  const Series x = random_floats(64, 5);
  int six = 6;
  PWTSET(six);
  filtered(x, 2, 2.5f);
  // A Haar call keeps the preloaded filter 6; a call with code 108 leaves 108 loaded.
  EXPECT_EQ(filter_fingerprint(), fingerprint_of(6));
  filtered(x, 108, 2.5f);
  EXPECT_EQ(filter_fingerprint(), fingerprint_of(108));
}

TEST(WaveHighPassTest, FilterCodesWithoutATableStopBeforeTheSignalChanges) {
  const Series x = random_floats(64, 6);
  for (const int code : {5, 0, -4, 100}) {
    Series a = x;
    EXPECT_EQ(stop_text([&] { WAVEHIGHPASS(a, 64, code, 3.0f); }), "unimplemented value n in pwtset") << code;
    EXPECT_EQ(a, x) << code;
  }
}

TEST(WaveHighPassTest, PartialLevelsTooShortForTheirFractionAreRefused) {
  const struct {
    std::size_t n;
    int code;
    float cut;
    bool refused;
  } cases[] = {
      {8, 4, 2.375f, true},    // 375: level 3 of 8 has 2 values, 4 needed
      {16, 4, 1.375f, false},  // level 2 of 16 has 4
      {16, 4, 1.625f, false},  // 625 likewise
      {16, 2, 1.625f, true},   // Haar: 8 needed
      {32, 2, 1.625f, false},  // level 2 of 32 has 8
      {8, 2, 2.75f, true},     // 750, Haar: 4 needed, level 3 of 8 has 2
      {16, 2, 1.875f, false},  // 875, Haar: level 2 of 16 has 4
      {8, 4, 2.75f, false},    // 750 with another filter: any length
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "n " << c.n << " code " << c.code << " cut " << c.cut);
    const Series x = random_floats(c.n, 7);
    Series a = x;
    if (c.refused) {
      expect_fatal_naming("WAVEHIGHPASS", [&] { WAVEHIGHPASS(a, static_cast<int>(c.n), c.code, c.cut); });
      // A refused call leaves the signal unchanged, so the check on level length precedes any
      // transform.
      EXPECT_EQ(a, x);
    } else {
      WAVEHIGHPASS(a, static_cast<int>(c.n), c.code, c.cut);
    }
  }
}

TEST(WaveHighPassTest, CallsOutsideTheLimitsAreRefused) {
  Series a(8, 1.0f);
  EXPECT_THROW(WAVEHIGHPASS(a, 0, 4, 1.0f), FatalError);
  EXPECT_THROW(WAVEHIGHPASS(a, 9, 4, 1.0f), FatalError);
  EXPECT_THROW(WAVEHIGHPASS(a, (1 << 30) + 1, 4, 1.0f), FatalError);
  EXPECT_THROW(WAVEHIGHPASS(a, 8, 4, std::numeric_limits<float>::quiet_NaN()), FatalError);
  // n = 0, n above the array size, n above 2^30 and a NaN cut are all refused without touching the
  // array.
  EXPECT_EQ(a, Series(8, 1.0f));
}

}  // namespace
}  // namespace libfile
