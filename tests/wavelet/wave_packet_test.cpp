#include "wavelet/wave_packet.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "runtime/termination.hpp"
#include "support/random_values.hpp"
#include "support/refusals.hpp"
#include "wavelet/filter_probe.hpp"
#include "wavelet/pyramid.hpp"
#include "wavelet/wavelet_filter.hpp"
#include "wavelet/wavelet_filter_tables.hpp"

namespace libfile {
namespace {

using test_support::expect_fatal_naming;
using test_support::stop_text;

using filter_probe::filter_fingerprint;
using filter_probe::fingerprint_of;
using test_support::random_floats;

using Series = std::vector<float>;
using Routine = void (*)(std::span<const float>, int, int, int, int, int, int, std::span<float>, int&);

constexpr float kTolerance = 5e-5f;
constexpr float kUntouched = -777.0f;

Routine routine_for(int bands_per_level) {
  switch (bands_per_level) {
    case 1:
      return ORTWAVEPACKET1;
    case 2:
      return ORTWAVEPACKET2;
    case 4:
      return ORTWAVEPACKET4;
    default:
      return ORTWAVEPACKET8;
  }
}

// A band array with its call.
struct BandArray {
  int rows;
  int columns;
  Series values;
  int row_count = -1;

  BandArray(int r, int n0)
      : rows(r), columns(n0 / 2), values(static_cast<std::size_t>(r * (n0 / 2)), kUntouched) {}
  // Element (k, t), both from 1.
  float at(int k, int t) const { return values[static_cast<std::size_t>(k - 1 + (t - 1) * rows)]; }
  Series row(int k) const {
    Series r;
    for (int t = 1; t <= columns; ++t) r.push_back(at(k, t));
    return r;
  }
  bool row_untouched(int k) const { return row(k) == Series(static_cast<std::size_t>(columns), kUntouched); }
};

BandArray run(int bands_per_level, const Series& x, int code, int j1, int j2, int rows, int min_count) {
  const int n0 = static_cast<int>(x.size());
  BandArray b(rows, n0);
  routine_for(bands_per_level)(x, n0, code, j1, j2, rows, min_count, b.values, b.row_count);
  return b;
}

Series forward(Series v, int code) {
  if (code != 2) PWTSET(code);
  pyramid_transform(v, static_cast<int>(v.size()), code, 1);
  return v;
}

// The detail of level j held over its columns: coefficient c fills 2^(j-1) columns.
Series spread_detail(const Series& transformed, int j, int columns) {
  const std::size_t m = transformed.size() >> j;
  Series row;
  for (int t = 1; t <= columns; ++t)
    row.push_back(transformed[m + static_cast<std::size_t>((t - 1) >> (j - 1))]);
  return row;
}

TEST(WavePacketTest, BandsOfALevelAddUpToItsDetail) {
  const Series x = random_floats(256, 1);
  std::vector<int> codes(kWaveletFilterCodes.begin(), kWaveletFilterCodes.end());
  codes.push_back(2);
  for (const int b : {1, 2, 4, 8}) {
    for (const int code : codes) {
      SCOPED_TRACE(::testing::Message() << "B " << b << " code " << code);
      const BandArray bands = run(b, x, code, 1, 5, 5 * b, 1);
      ASSERT_EQ(bands.row_count, 5 * b);
      const Series c = forward(x, code);
      for (int j = 1; j <= 5; ++j) {
        Series sum(128, 0.0f);
        for (int k = b * (j - 1) + 1; k <= b * j; ++k) {
          const Series row = bands.row(k);
          for (std::size_t t = 0; t < sum.size(); ++t) sum[t] += row[t];
        }
        EXPECT_LE(filter_probe::max_abs_difference(sum, spread_detail(c, j, 128)), kTolerance)
            << "level " << j;
      }
    }
  }
}

// Where a band of level 1 lives: the transform of the band is zero outside the
// first range; that range, transformed again, is zero outside the next; ...
using Path = std::vector<std::pair<std::size_t, std::size_t>>;

void expect_support(Series e, const Path& path, int code) {
  for (const auto& [from, to] : path) {
    e = forward(e, code);
    for (std::size_t i = 0; i < e.size(); ++i) {
      if (i < from || i >= to) {
        EXPECT_NEAR(e[i], 0.0f, kTolerance) << "position " << i << " of " << e.size();
      }
    }
    e = Series(e.begin() + static_cast<std::ptrdiff_t>(from), e.begin() + static_cast<std::ptrdiff_t>(to));
  }
  EXPECT_GT(filter_probe::energy(e), 1e-3);
}

TEST(WavePacketTest, EachBandKeepsItsOwnRunOfTheNestedTransforms) {
  constexpr std::size_t m = 128;  // level 1 of 256 samples: one column per coefficient
  const std::vector<std::pair<int, std::vector<Path>>> splits = {
      {2, {{{0, m / 2}}, {{m / 2, m}}}},
      {4, {{{0, m / 4}}, {{m / 4, m / 2}}, {{m / 2, m}, {m / 4, m / 2}}, {{m / 2, m}, {0, m / 4}}}},
      {8,
       {{{0, m / 8}},
        {{m / 8, m / 4}},
        {{m / 4, m / 2}, {m / 8, m / 4}},
        {{m / 4, m / 2}, {0, m / 8}},
        {{m / 2, m}, {m / 4, m / 2}, {0, m / 8}},
        {{m / 2, m}, {m / 4, m / 2}, {m / 8, m / 4}},
        {{m / 2, m}, {0, m / 8}},
        {{m / 2, m}, {m / 8, m / 4}}}},
  };
  const Series x = random_floats(256, 2);
  for (const int code : {4, 2}) {
    for (const auto& [b, paths] : splits) {
      const BandArray bands = run(b, x, code, 1, 1, b, 1);
      for (int k = 1; k <= b; ++k) {
        SCOPED_TRACE(::testing::Message() << "code " << code << " B " << b << " band " << k);
        expect_support(bands.row(k), paths[static_cast<std::size_t>(k - 1)], code);
      }
    }
  }
}

// Level 1 of 16 samples (m = 8) with a filter other than Haar: Q2, Q3 and Q4
// hold 2 values that their transforms leave alone, so bands 3 to 8 each rest on
// one coefficient of P or of G.
TEST(WavePacketTest, EightBandsOfAnEightValueLevel) {
  constexpr std::size_t m = 8;
  const std::vector<Path> paths = {
      {{0, 1}},
      {{1, 2}},
      {{2, 4}, {1, 2}},
      {{2, 4}, {0, 1}},
      {{4, 8}, {2, 4}, {0, 1}},
      {{4, 8}, {2, 4}, {1, 2}},
      {{4, 8}, {0, 1}},
      {{4, 8}, {1, 2}},
  };
  const Series x = random_floats(2 * m, 11);
  const BandArray bands = run(8, x, 6, 1, 1, 8, 1);
  ASSERT_EQ(bands.row_count, 8);
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(::testing::Message() << "band " << k);
    expect_support(bands.row(k), paths[static_cast<std::size_t>(k - 1)], 6);
  }
}

// A tone of k cycles over n0 samples.
Series tone(int n0, int k) {
  constexpr double kTwoPi = 6.283185307179586;
  Series x(static_cast<std::size_t>(n0));
  for (int t = 0; t < n0; ++t)
    x[static_cast<std::size_t>(t)] = static_cast<float>(std::cos(kTwoPi * k * t / n0 + 0.3));
  return x;
}

// Tones of every whole number of cycles in the octave of a level, lowest first:
// for each, the row that holds the most of the level's energy and its share.
struct Sweep {
  int lowest;  // cycles of the first tone
  std::vector<int> leader;
  std::vector<double> share;
};

Sweep sweep_level(int b, int code, int level, int n0) {
  Sweep s{n0 >> (level + 1), {}, {}};
  for (int k = s.lowest; k < 2 * s.lowest; ++k) {
    const BandArray bands = run(b, tone(n0, k), code, level, level, b, 1);
    std::vector<double> e;
    for (int row = 1; row <= b; ++row) e.push_back(filter_probe::energy(bands.row(row)));
    const auto top = std::max_element(e.begin(), e.end());
    s.leader.push_back(static_cast<int>(top - e.begin()) + 1);
    s.share.push_back(*top / std::accumulate(e.begin(), e.end(), 0.0));
  }
  return s;
}

// Each row leads over one unbroken run of tones; the runs lie in the level's
// octave cut into B equal parts, in the row order; in the middle of its run a
// row holds well over half of the level's energy.
TEST(WavePacketTest, TonesSweptAcrossALevelFindEachBandInOneRunOfFrequencies) {
  constexpr int n0 = 1024;
  const std::vector<std::pair<int, std::vector<int>>> rows_by_rising_frequency = {
      {2, {2, 1}}, {4, {4, 3, 2, 1}}, {8, {7, 8, 6, 5, 4, 3, 2, 1}}};
  for (const int code : {20, 108}) {
    for (const int level : {1, 3}) {
      for (const auto& [b, order] : rows_by_rising_frequency) {
        SCOPED_TRACE(::testing::Message() << "code " << code << " level " << level << " B " << b);
        const Sweep s = sweep_level(b, code, level, n0);
        const std::vector<int>& leader = s.leader;
        for (std::size_t part = 0; part < order.size(); ++part) {
          const int row = order[part];
          const auto first = std::find(leader.begin(), leader.end(), row);
          ASSERT_NE(first, leader.end()) << "row " << row << " never leads";
          const auto last = std::find(leader.rbegin(), leader.rend(), row).base();
          EXPECT_EQ(std::count(first, last, row), last - first)
              << "row " << row << " leads in more than one run";
          const auto middle =
              static_cast<std::size_t>((first - leader.begin()) + (last - leader.begin() - 1)) / 2;
          EXPECT_EQ(middle * order.size() / leader.size(), part)
              << "row " << row << " leads around " << s.lowest + static_cast<int>(middle) << " cycles";
          EXPECT_GT(s.share[middle], 0.6) << "row " << row;
        }
      }
    }
  }
}

TEST(WavePacketTest, LevelWindowEndsAtTheFirstLevelWithTooFewRealSamples) {
  const Series x = random_floats(1000, 3);
  // Real-data counts 500, 250, 125, 62, 31, 15: with M = 16 level 6 fails.
  const BandArray one = run(1, x, 4, 1, 10, 64, 16);
  EXPECT_EQ(one.row_count, 5);
  Series padded = x;
  padded.resize(1024, 0.0f);
  const Series c = forward(padded, 4);
  EXPECT_EQ(one.row(3), spread_detail(c, 3, 500));
  EXPECT_EQ(one.at(3, 497), c[128 + 124]);
  EXPECT_EQ(one.at(3, 500), c[128 + 124]);
  for (int k = 6; k <= 64; ++k) EXPECT_TRUE(one.row_untouched(k)) << k;

  const BandArray eight = run(8, x, 4, 1, 10, 64, 2);
  EXPECT_EQ(eight.row_count, 40);
  EXPECT_FALSE(eight.row_untouched(40));
  EXPECT_TRUE(eight.row_untouched(41));

  const BandArray none = run(4, random_floats(100, 4), 6, 5, 9, 4, 1);
  EXPECT_EQ(none.row_count, 0);
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(none.row_untouched(k));
  EXPECT_EQ(filter_fingerprint(), fingerprint_of(6));

  // N0 = N: the coarsest level's one coefficient is the second smooth value.
  const Series y = random_floats(256, 5);
  const BandArray coarsest = run(1, y, 4, 1, 9, 9, 1);
  EXPECT_EQ(coarsest.row_count, 8);
  EXPECT_EQ(coarsest.row(8), Series(128, forward(y, 4)[1]));
  EXPECT_TRUE(coarsest.row_untouched(9));
}

TEST(WavePacketTest, RowLimitEndsTheCall) {
  const Series x = random_floats(256, 6);
  const BandArray two = run(2, x, 4, 1, 3, 4, 1);
  EXPECT_EQ(two.row_count, 4);
  const BandArray four = run(4, random_floats(4096, 7), 4, 2, 5, 8, 1);
  EXPECT_EQ(four.row_count, 8);
  // A row dimension that is no multiple of B cuts the level after row R.
  const BandArray cut = run(4, x, 4, 1, 3, 6, 1);
  EXPECT_EQ(cut.row_count, 6);
  const BandArray full = run(4, x, 4, 1, 3, 12, 1);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(cut.row(k), full.row(k)) << k;
}

TEST(WavePacketTest, OddLengthLeavesTheLastSampleWithoutAColumn) {
  const Series x = random_floats(777, 8);
  const BandArray bands = run(2, x, 4, 1, 2, 4, 1);
  EXPECT_EQ(bands.columns, 388);
  EXPECT_EQ(bands.row_count, 4);
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(bands.row_untouched(k));
}

TEST(WavePacketTest, FilterCodes) {
  const Series x = random_floats(64, 9);
  int six = 6;
  PWTSET(six);
  run(2, x, 2, 1, 2, 4, 1);
  EXPECT_EQ(filter_fingerprint(), fingerprint_of(6));
  run(2, x, 108, 1, 2, 4, 1);
  EXPECT_EQ(filter_fingerprint(), fingerprint_of(108));

  // The stop comes after the row count is set and before any row is written.
  for (const int code : {5, 0, -4, 100}) {
    for (const int bands_per_level : {1, 2, 4, 8}) {
      SCOPED_TRACE(::testing::Message() << "code " << code << " B " << bands_per_level);
      const int rows = 2 * bands_per_level;
      BandArray b(rows, 64);
      EXPECT_EQ(
          stop_text([&] { routine_for(bands_per_level)(x, 64, code, 1, 2, rows, 1, b.values, b.row_count); }),
          "unimplemented value n in pwtset");
      EXPECT_EQ(b.row_count, rows);
      for (int k = 1; k <= rows; ++k) EXPECT_TRUE(b.row_untouched(k));
    }
  }
}

TEST(WavePacketTest, CallsOutsideTheLimitsAreRefused) {
  const Series x = random_floats(64, 10);
  const struct {
    int n0, j1, j2, rows, min_count, band_values;
  } cases[] = {
      {1, 1, 2, 4, 1, 64},                            // N0 below 2
      {64, 0, 2, 4, 1, 128},                          // level 0
      {64, 3, 2, 4, 1, 128},                          // empty window
      {64, 1, 2, 0, 1, 128},                          // no rows
      {64, 1, 2, 4, 0, 128},                          // M = 0
      {64, 1, 2, 4, -1, 128}, {64, 1, 2, 4, 1, 127},  // band array too short
      {65, 1, 2, 4, 1, 128},                          // signal too short
  };
  for (const auto& c : cases) {
    for (const int b : {1, 2, 4, 8}) {
      Series bands(static_cast<std::size_t>(c.band_values), kUntouched);
      int k = -1;
      SCOPED_TRACE(testing::Message() << "n0 " << c.n0 << " j1 " << c.j1 << " j2 " << c.j2);
      expect_fatal_naming("ORTWAVEPACKET" + std::to_string(b),
                          [&] { routine_for(b)(x, c.n0, 4, c.j1, c.j2, c.rows, c.min_count, bands, k); });
      EXPECT_EQ(k, -1);
      EXPECT_EQ(bands, Series(static_cast<std::size_t>(c.band_values), kUntouched));
    }
  }
}

}  // namespace
}  // namespace libfile
