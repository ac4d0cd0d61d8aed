// Ulvane's pure stages computed directly: the transform length, the interval
// plan, the taper ramp and its application, and the first differences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <vector>

#include "runtime/termination.hpp"
#include "support/case_names.hpp"
#include "ulvane/cleaning.hpp"
#include "ulvane/interval_plan.hpp"
#include "ulvane/taper.hpp"

namespace {

// A window of 150 rounds up to 256, the next power of two; any window of 64 or less gives 64, and
// 2^29+1 gives 2^30.
TEST(UlvaneTransformLength, IsThePowerOfTwoNotBelowTheWindowAndAtLeast64) {
  const struct {
    int leng, nfft;
  } cases[] = {{1, 64},           {50, 64},     {64, 64},
               {65, 128},         {150, 256},   {200, 256},
               {1024, 1024},      {3000, 4096}, {(1 << 29) + 1, 1 << 30},
               {1 << 30, 1 << 30}};
  for (const auto& c : cases) EXPECT_EQ(ulvane::transform_length(c.leng), c.nfft) << c.leng;
}

struct PlanCase {
  const char* name;
  std::int64_t nmin;
  int leng;
  int intervals, overlay;
};

// gtest prints a parameter through PrintTo, so a failing case shows its name rather than raw
// bytes.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class UlvaneIntervalPlan : public ::testing::TestWithParam<PlanCase> {};

// The plan is the fewest intervals whose neighbours share more than 100
// samples, and the intervals stay inside the series.
TEST_P(UlvaneIntervalPlan, FewestIntervalsSharingMoreThan100Samples) {
  const PlanCase& c = GetParam();
  const ulvane::IntervalPlan plan = ulvane::plan_intervals(c.nmin, c.leng);
  EXPECT_EQ(plan.intervals, c.intervals);
  EXPECT_EQ(plan.overlay, c.overlay);
  // A single interval has no neighbours, so the overlap rules do not apply to it.
  if (plan.intervals == 1) return;
  // Each interval starts shift samples after the one before, since neighbours share overlay
  // samples.
  const std::int64_t shift = c.leng - plan.overlay;
  EXPECT_GT(plan.overlay, 100);
  EXPECT_GE(shift, 1);
  // The last interval ends at (intervals-1)*shift + leng; for window_150_on_1000 that is 18*47 +
  // 150 = 996, within 1000.
  EXPECT_LE((plan.intervals - 1) * shift + c.leng, c.nmin);
  if (plan.intervals > 2) {
    const std::int64_t fewer = plan.intervals - 2;  // one interval less: its shift is (nmin - leng) div fewer
    // One interval fewer must leave an overlap of 100 or less; for window_150_on_1000, fewer is 17
    // and 150 - 850/17 = 100.
    EXPECT_LE(c.leng - (c.nmin - c.leng) / fewer, 100);
  }
}

// In longest_series the shift is 536870911, and 2*536870911 + 2^30 = 2147483646, one below nmin,
// so the check's products are formed in std::int64_t.
INSTANTIATE_TEST_SUITE_P(Cases, UlvaneIntervalPlan,
                         ::testing::Values(PlanCase{"window_150_on_1000", 1000, 150, 19, 103},
                                           PlanCase{"window_1024_on_4096", 4096, 1024, 5, 256},
                                           PlanCase{"window_256_on_1024", 1024, 256, 6, 103},
                                           PlanCase{"two_intervals", 201, 200, 2, 199},
                                           PlanCase{"shortest_planned_window", 1000, 102, 451, 101},
                                           PlanCase{"window_of_the_whole_series", 3000, 3000, 1, 0},
                                           PlanCase{"window_of_64_on_64", 64, 64, 1, 0},
                                           PlanCase{"window_of_65_on_65", 65, 65, 1, 0},
                                           PlanCase{"series_shorter_than_64", 50, 50, 1, 0},
                                           PlanCase{"longest_series", INT32_MAX, 1 << 30, 3, 536870913}),
                         test_support::CaseName());

// A window below 102 cannot overlap by more than 100 with a shift of at least 1, so it is refused
// unless it covers the whole series, where one interval needs no overlap.
TEST(UlvaneIntervalPlan, WindowBelow102OnALongerSeriesIsRefused) {
  EXPECT_THROW(ulvane::plan_intervals(1000, 101), libfile::FatalError);
  EXPECT_EQ(ulvane::plan_intervals(101, 101).intervals, 1);
}

TEST(UlvaneRamp, RisesFromZeroToOne) {
  EXPECT_TRUE(ulvane::make_ramp(0).empty());
  EXPECT_TRUE(ulvane::make_ramp(-3).empty());
  EXPECT_EQ(ulvane::make_ramp(1), std::vector<float>{0.0f});
  for (int m : {2, 3, 9, 64}) {
    SCOPED_TRACE(m);
    const std::vector<float> w = ulvane::make_ramp(m);
    ASSERT_EQ(w.size(), static_cast<std::size_t>(m));
    EXPECT_EQ(w.front(), 0.0f);
    EXPECT_EQ(w.back(), 1.0f);
    for (int i = 0; i < m; ++i) {
      // For m = 3 the raised-cosine ramp is 0, 0.5, 1; the 1e-7 tolerance allows for single
      // precision.
      EXPECT_NEAR(w[static_cast<std::size_t>(i)], 0.5 * (1.0 - std::cos(i * std::numbers::pi / (m - 1))),
                  1e-7);
    }
  }
}

// The ramp is applied forward from the first value and backward from value n; with ramp (0.5,
// 0.25) over 4 values, elements 1 and 4 take 0.5 and elements 2 and 3 take 0.25.
TEST(UlvaneSmoocos, MultipliesBothEndsOfBothArrays) {
  std::vector<float> a = {1, 2, 3, 4, 5, 6}, b = {10, 20, 30, 40, 50, 60};
  // Ramp (0, 1) over the first 5 values: elements 1 and 5 are zeroed, element 6 lies outside.
  ulvane::SMOOCOS(std::vector<float>{0.0f, 1.0f}, 5, a, b);
  EXPECT_EQ(a, (std::vector<float>{0, 2, 3, 4, 0, 6}));
  EXPECT_EQ(b, (std::vector<float>{0, 20, 30, 40, 0, 60}));
  std::vector<float> c = {1, 1, 1, 1}, d = {2, 2, 2, 2};
  ulvane::SMOOCOS(std::vector<float>{0.5f, 0.25f}, 4, c, d);
  EXPECT_EQ(c, (std::vector<float>{0.5f, 0.25f, 0.25f, 0.5f}));
  EXPECT_EQ(d, (std::vector<float>{1.0f, 0.5f, 0.5f, 1.0f}));
}

// Each of the first n-1 values becomes the next value minus itself, and value n becomes 0, so
// {1,4,9} turns into {3,5,0}.
TEST(UlvaneDiffer, FirstDifferencesThenAZero) {
  const struct {
    std::vector<float> x;
    int n;
    std::vector<float> expected;
  } cases[] = {
      {{1, 4, 9}, 3, {3, 5, 0}}, {{7}, 1, {0}}, {{1, 4, 9, 16}, 3, {3, 5, 0, 16}},  // values past n stay
  };
  // Taken by copy because DIFFER changes x in place.
  for (auto c : cases) {
    ulvane::DIFFER(c.x, c.n);
    EXPECT_EQ(c.x, c.expected);
  }
}

}  // namespace
