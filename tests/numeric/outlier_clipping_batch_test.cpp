#include "numeric/outlier_clipping_batch.hpp"

#include <gtest/gtest.h>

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

namespace libfile {
namespace {

constexpr int kLanes = kClipLanes;

using Rows = std::vector<std::vector<float>>;

// Red noise with rare large spikes, a different scale per row, and rows of
// zeros past `rows`.
Rows spiky_rows(int rows, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> normal;
  std::uniform_real_distribution<float> uniform;
  Rows r(kLanes, std::vector<float>(static_cast<std::size_t>(n)));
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

std::vector<float> interleave(const Rows& rows) {
  const std::size_t n = rows[0].size();
  std::vector<float> v(n * kLanes);
  for (std::size_t l = 0; l < kLanes; ++l)
    for (std::size_t i = 0; i < n; ++i) v[i * kLanes + l] = rows[l][i];
  return v;
}

std::uint32_t bits(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// clip_outliers on the rows, one call for all of them.
Rows reference(Rows rows, int n, int passes, ClipCount count) {
  std::array<float*, kLanes> starts{};
  for (std::size_t l = 0; l < kLanes; ++l) starts[l] = rows[l].data();
  clip_outliers(starts, n, passes, count);
  return rows;
}

// Runs the batch on `path` (none: the widest); false when the processor lacks it.
bool run(std::optional<InstructionSet> path, std::vector<float>& v, int n, int passes, ClipCount count) {
  if (!path) {
    clip_outliers_batch(v, n, passes, count);
    return true;
  }
  return detail::clip_outliers_batch_on(*path, v, n, passes, count);
}

const InstructionSet kPaths[] = {InstructionSet::scalar, InstructionSet::avx2, InstructionSet::avx512};

// The paths this processor has; none stands for the widest.
std::vector<std::optional<InstructionSet>> every_path() {
  std::vector<std::optional<InstructionSet>> paths = {std::nullopt};
  for (const auto& p : kPaths) {
    std::vector<float> zeros(kLanes);
    if (run(p, zeros, 1, 1, ClipCount::exact)) paths.push_back(p);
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
    std::vector<float> v = interleave(rows);
    if (ends) {
      EXPECT_THROW(run(path, v, n, passes, count), MathDomainError) << where;
      continue;
    }
    run(path, v, n, passes, count);
    for (std::size_t l = 0; l < kLanes; ++l) {
      for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        ASSERT_EQ(bits(v[i * kLanes + l]), bits(expected[l][i]))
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
  const Case cases[] = {{10, 1024, 10, ClipCount::exact}, {16, 1000, 10, ClipCount::single},
                        {2, 257, 3, ClipCount::exact},    {16, 1, 1, ClipCount::exact},
                        {5, 2, 10, ClipCount::single},    {16, 4096, 1, ClipCount::exact}};
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      expect_as_clip_outliers(
          spiky_rows(c.rows, c.n, seed), c.n, c.passes, c.count,
          "rows " + std::to_string(c.rows) + ", n " + std::to_string(c.n) + ", seed " + std::to_string(seed));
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
    Rows rows = spiky_rows(kLanes, 100, 4);
    if (c.rest) {
      for (float& x : rows[c.lane]) x = *c.rest;
    }
    rows[c.lane][c.index] = c.value;
    expect_as_clip_outliers(rows, 100, 10, ClipCount::exact, c.what);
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
  clip_outliers_batch(v, n, 1, ClipCount::exact);
  EXPECT_EQ(v[0], 3.0f);
  EXPECT_EQ(v[kLanes], -3.0f);
}

TEST(ClipOutliersBatchTest, NotANumberEndsTheRunOnEveryPath) {
  Rows rows = spiky_rows(kLanes, 64, 5);
  rows[12][3] = std::numeric_limits<float>::quiet_NaN();
  for (std::optional<InstructionSet> path : every_path()) {
    std::vector<float> v = interleave(rows);
    EXPECT_THROW(run(path, v, 64, 10, ClipCount::exact), MathDomainError);
  }
}

TEST(ClipOutliersBatchTest, RefusesTooFewValues) {
  std::vector<float> v(10 * kLanes - 1);
  EXPECT_THROW(clip_outliers_batch(v, 10, 1, ClipCount::exact), FatalError);
}

}  // namespace
}  // namespace libfile
