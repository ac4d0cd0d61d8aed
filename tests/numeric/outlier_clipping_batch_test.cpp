#include "numeric/outlier_clipping_batch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "numeric/outlier_clipping.hpp"
#include "runtime/termination.hpp"
#include "support/refusals.hpp"

namespace libfile {
namespace {

constexpr int kLanes = kClipLanes;
constexpr int kLaneCounts[] = {8, kClipLanes};

// One vector per lane; the lane count is their number.
using Rows = std::vector<std::vector<float>>;

// Red noise with rare large spikes, a different scale per row, and rows of
// zeros past `rows`, in `lanes` lanes.
Rows spiky_rows(int rows, int n, unsigned seed, int lanes = kLanes) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> normal;
  std::uniform_real_distribution<float> uniform;
  Rows r(static_cast<std::size_t>(lanes), std::vector<float>(static_cast<std::size_t>(n)));
  for (int l = 0; l < rows; ++l) {
    const float scale = 1.0f + 100.0f * uniform(rng);
    float v = 0.0f;
    for (float& x : r[static_cast<std::size_t>(l)]) {
      v = 0.7f * v + normal(rng);
      x = scale * v + (uniform(rng) < 0.02f ? 50.0f * scale * normal(rng) : 0.0f);
    }
  }
  return r;
}

int lane_count(const Rows& rows) { return static_cast<int>(rows.size()); }

std::vector<float> interleave(const Rows& rows) {
  const std::size_t n = rows[0].size();
  const std::size_t lanes = rows.size();
  std::vector<float> v(n * lanes);
  for (std::size_t l = 0; l < lanes; ++l)
    for (std::size_t i = 0; i < n; ++i) v[i * lanes + l] = rows[l][i];
  return v;
}

std::uint32_t bits(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// clip_outliers on the rows, one call for all of them.
Rows reference(Rows rows, int n, int passes, ClipCount count) {
  std::vector<float*> starts;
  for (auto& row : rows) starts.push_back(row.data());
  clip_outliers(starts, n, passes, count);
  return rows;
}

// Runs the batch on `path` (none: the widest); false when the processor lacks it.
bool run(std::optional<InstructionSet> path, std::vector<float>& v, int lanes, int n, int passes,
         ClipCount count) {
  if (!path) {
    clip_outliers_batch(v, lanes, n, passes, count);
    return true;
  }
  return detail::clip_outliers_batch_on(*path, v, lanes, n, passes, count);
}

const InstructionSet kPaths[] = {InstructionSet::scalar, InstructionSet::avx2, InstructionSet::avx512};

// The paths this processor has; none stands for the widest.
std::vector<std::optional<InstructionSet>> every_path() {
  std::vector<std::optional<InstructionSet>> paths = {std::nullopt};
  for (const auto& p : kPaths) {
    std::vector<float> zeros(kLanes);
    if (run(p, zeros, kLanes, 1, 1, ClipCount::exact)) paths.push_back(p);
  }
  return paths;
}

// Expects every path to leave the values of clip_outliers bit for bit, or to
// end the run with MathDomainError where it does.
void expect_as_clip_outliers(const Rows& rows, int n, int passes, ClipCount count, const std::string& what) {
  Rows expected;
  bool ends = false;
  try {
    expected = reference(rows, n, passes, count);
  } catch (const MathDomainError&) {
    ends = true;
  }
  for (std::optional<InstructionSet> path : every_path()) {
    const std::string where = what + ", path " + std::to_string(path ? static_cast<int>(*path) : -1);
    const int lanes = lane_count(rows);
    std::vector<float> v = interleave(rows);
    if (ends) {
      EXPECT_THROW(run(path, v, lanes, n, passes, count), MathDomainError) << where;
      continue;
    }
    run(path, v, lanes, n, passes, count);
    for (int l = 0; l < lanes; ++l) {
      for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        ASSERT_EQ(bits(v[lane_offset(i, lanes, l)]), bits(expected[static_cast<std::size_t>(l)][i]))
            << where << ", lane " << l << ", value " << i;
      }
    }
  }
}

TEST(ClipOutliersBatchTest, EveryPathAsClipOutliersBitForBit) {
  struct Case {
    int rows, n, passes;
    ClipCount count;
  };
  const Case cases[] = {
      {10, 1024, 10, ClipCount::exact}, {16, 1000, 10, ClipCount::single}, {2, 257, 3, ClipCount::exact},
      {16, 1, 1, ClipCount::exact},     {5, 2, 10, ClipCount::single},     {16, 4096, 1, ClipCount::exact},
      {3, 1000, 10, ClipCount::exact},  {8, 513, 10, ClipCount::exact},    {4, 1, 2, ClipCount::single}};
  for (const Case& c : cases) {
    for (int lanes : kLaneCounts) {
      if (lanes < c.rows) continue;
      for (unsigned seed = 1; seed <= 3; ++seed) {
        expect_as_clip_outliers(spiky_rows(c.rows, c.n, seed, lanes), c.n, c.passes, c.count,
                                "rows " + std::to_string(c.rows) + ", lanes " + std::to_string(lanes) +
                                    ", n " + std::to_string(c.n) + ", seed " + std::to_string(seed));
      }
    }
  }
}

TEST(ClipOutliersBatchTest, SpecialValuesAsClipOutliersOnEveryPath) {
  const float big = std::numeric_limits<float>::max();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::size_t lane, index;
    float value;
    std::optional<float> rest;  // the other values of the lane, when not the noise
  };
  const Case cases[] = {{"NaN in the first lane", 0, 5, nan, {}},
                        {"NaN in the last lane", kLanes - 1, 99, nan, {}},
                        {"an infinity", 7, 0, inf, {}},
                        {"deviations beyond single precision", 3, 10, -big, big},
                        {"one spike in a constant lane", 9, 50, 1.0e30f, 1.0f},
                        {"negative zeros", 2, 0, -0.0f, -0.0f}};
  for (const Case& c : cases) {
    for (int lanes : kLaneCounts) {
      Rows rows = spiky_rows(lanes, 100, 4, lanes);
      const std::size_t lane = std::min(c.lane, rows.size() - 1);
      if (c.rest) {
        for (float& x : rows[lane]) x = *c.rest;
      }
      rows[lane][c.index] = c.value;
      expect_as_clip_outliers(rows, 100, 10, ClipCount::exact, c.what + (", lanes " + std::to_string(lanes)));
    }
  }
}

TEST(ClipOutliersBatchTest, ValuesAtAndNextToTheBoundAsClipOutliers) {
  // Lane 0: 3, -3 and sixteen zeros: mean 0, bound 3 sqrt(18 / 18) = 3
  // exactly, so 3 and -3 stay. Other lanes: the same with the first value one
  // unit in the last place above or below 3, whose bounds are not single
  // precision numbers.
  constexpr int n = 18;
  Rows rows(kLanes, std::vector<float>(n, 0.0f));
  const float three = 3.0f;
  const float first[] = {three, std::nextafter(three, 4.0f), std::nextafter(three, 2.0f),
                         std::nextafter(std::nextafter(three, 4.0f), 4.0f)};
  for (std::size_t l = 0; l < kLanes; ++l) {
    rows[l][0] = first[l % 4] * (l < 8 ? 1.0f : 1.0e-20f);
    rows[l][1] = -three * (l < 8 ? 1.0f : 1.0e-20f);
  }
  expect_as_clip_outliers(rows, n, 1, ClipCount::exact, "one pass");
  expect_as_clip_outliers(rows, n, 10, ClipCount::single, "ten passes");
  std::vector<float> v = interleave(rows);
  clip_outliers_batch(v, kLanes, n, 1, ClipCount::exact);
  EXPECT_EQ(v[0], 3.0f);
  EXPECT_EQ(v[kLanes], -3.0f);
}

TEST(ClipOutliersBatchTest, NotANumberEndsTheRunOnEveryPath) {
  for (int lanes : kLaneCounts) {
    Rows rows = spiky_rows(lanes, 64, 5, lanes);
    rows.back()[3] = std::numeric_limits<float>::quiet_NaN();
    for (std::optional<InstructionSet> path : every_path()) {
      std::vector<float> v = interleave(rows);
      EXPECT_THROW(run(path, v, lanes, 64, 10, ClipCount::exact), MathDomainError) << "lanes " << lanes;
    }
  }
}

TEST(ClipOutliersBatchTest, RefusesTooFewValuesOrAnUnbuiltLaneCount) {
  for (int lanes : kLaneCounts) {
    std::vector<float> v(static_cast<std::size_t>(10 * lanes - 1));
    EXPECT_THROW(clip_outliers_batch(v, lanes, 10, 1, ClipCount::exact), FatalError) << "lanes " << lanes;
  }
  for (int lanes : {0, 1, 4, 12, 32}) {
    std::vector<float> v(static_cast<std::size_t>(10 * kLanes * 2));
    EXPECT_THROW(clip_outliers_batch(v, lanes, 10, 1, ClipCount::exact), FatalError) << "lanes " << lanes;
  }
}

// Every path refuses a length above 2^30 by the batch's own name, before it
// looks at the values (which would take at least 32 GiB at that length).
TEST(ClipOutliersBatchTest, RefusesALengthAboveTheLimitOnEveryPath) {
  for (const int n : {(1 << 30) + 1, std::numeric_limits<int>::max()}) {
    const std::string expected =
        "Fatal error: clip_outliers_batch: n = " + std::to_string(n) + " is above 2^30";
    for (int lanes : kLaneCounts) {
      for (std::optional<InstructionSet> path : every_path()) {
        std::vector<float> v(static_cast<std::size_t>(4 * lanes), 1.0f);
        EXPECT_EQ(test_support::fatal_error_text([&] { run(path, v, lanes, n, 1, ClipCount::exact); }),
                  expected)
            << "lanes " << lanes << ", path " << (path ? static_cast<int>(*path) : -1);
        EXPECT_EQ(v, std::vector<float>(v.size(), 1.0f));
      }
    }
  }
}

TEST(ClipOutliersBatchTest, LaneCountIsTheLeastBuiltOneThatHoldsTheRows) {
  for (int rows = 1; rows <= kClipLanes; ++rows) EXPECT_EQ(clip_lane_count(rows), rows <= 8 ? 8 : 16) << rows;
}

// Offsets of the largest windows a caller may hold (2^30 values a lane and
// beyond): their products exceed 32 bits, so a product formed in int would
// fail to compile here or give another value.
static_assert(lane_offset((std::size_t{1} << 30) - 1, 16, 15) == 17179869183u);
TEST(ClipOutliersBatchTest, LaneOffsetsBeyondThirtyTwoBits) {
  struct Case {
    std::size_t i;
    int lanes, r;
    std::size_t offset;
  };
  const Case cases[] = {{0, 8, 3, 3},
                        {134217728, 16, 0, 2147483648u},  // 2^27 samples: the first beyond int
                        {268435456, 16, 5, 4294967301u},  // 2^28: wraps to 5 in 32 bits
                        {(std::size_t{1} << 30) - 1, 16, 15, 17179869183u},
                        {(std::size_t{1} << 30) - 1, 8, 7, 8589934591u},
                        {std::size_t{1} << 31, 8, 0, 17179869184u}};
  for (const Case& c : cases) EXPECT_EQ(lane_offset(c.i, c.lanes, c.r), c.offset) << c.i << " x " << c.lanes;
}

}  // namespace
}  // namespace libfile
