// Zelbor's window plan computed directly: the transform length, the smoothing
// widened by the bands, the taper and the shares that stitch the corrected
// series together.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

#include "numeric/period_band.hpp"
#include "support/case_names.hpp"
#include "zelbor/window_plan.hpp"
#include "zelbor/window_record.hpp"

namespace {

using libfile::PeriodBand;
using zelbor::plan_windows;
using zelbor::WindowPlan;

// The smallest transform length is 2, even for a window of 1.
TEST(ZelborTransformLength, IsTheLeastPowerOfTwoNotBelowTheWindow) {
  const struct {
    int leng, nfft;
  } cases[] = {{1, 2},
               {2, 2},
               {3, 4},
               {64, 64},
               {65, 128},
               {1000, 1024},
               {1024, 1024},
               {(1 << 29) + 1, 1 << 30},
               {1 << 30, 1 << 30}};
  for (const auto& c : cases) EXPECT_EQ(zelbor::transform_length(c.leng), c.nfft) << c.leng;
}

// The inputs of plan_windows, followed by the plan fields expected from them.
struct PlanCase {
  const char* name;
  int samples, leng, lshift;
  std::vector<PeriodBand> bands;
  int nfft, ksmooth, nwin, lover, lhalf, lodd, mtap;
};

// Makes gtest print the case name instead of the raw struct bytes.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class ZelborPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ZelborPlan, SizesSmoothingAndOverlaps) {
  const PlanCase& c = GetParam();
  const WindowPlan plan = plan_windows({c.leng, c.lshift}, c.samples, c.bands);
  EXPECT_EQ(plan.leng, c.leng);
  EXPECT_EQ(plan.lshift, c.lshift);
  EXPECT_EQ(plan.nfft, c.nfft);
  EXPECT_EQ(plan.nhalf, c.nfft / 2);
  // Without bands ksmooth is nfft/64, so 1024 gives 16 and 64 gives 1. A band raises it to the
  // band's bin count, capped at nhalf-1: 127 for nfft 256 and 511 for nfft 1024.
  EXPECT_EQ(plan.ksmooth, c.ksmooth);
  // nwin is (samples - leng)/lshift + 1 rounded down. For 5000, 1000, 500 that is 9; for 1000,
  // 300, 99 it is 701/99 + 1 = 8.
  EXPECT_EQ(plan.nwin, c.nwin);
  // With several windows lover is leng - lshift, lhalf is half of it rounded down, and lodd is its
  // parity. An overlap of 201 gives 100 and 1.
  EXPECT_EQ(plan.lover, c.lover);
  EXPECT_EQ(plan.lhalf, c.lhalf);
  EXPECT_EQ(plan.lodd, c.lodd);
  // mtap is leng/16 rounded down, so 1000 gives 62 and 500 gives 31.
  EXPECT_EQ(plan.mtap, c.mtap);
  EXPECT_EQ(plan.taper, zelbor::taper_ramp(c.mtap));
  ASSERT_EQ(plan.bands.size(), c.bands.size());
  // The tolerance of 2e-7 relative allows a single-precision rounding of cscale.
  const double cscale = 1.0 / (2.0 * std::numbers::pi * c.nfft * (2 * c.ksmooth + 1));
  EXPECT_NEAR(plan.cscale, cscale, 2e-7 * cscale);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZelborPlan,
    ::testing::Values(
        PlanCase{"window_of_1000", 5000, 1000, 500, {}, 1024, 16, 9, 500, 250, 0, 62},
        PlanCase{"even_overlap", 1000, 300, 100, {}, 512, 8, 8, 200, 100, 0, 18},
        PlanCase{"odd_overlap", 1000, 300, 99, {}, 512, 8, 8, 201, 100, 1, 18},
        PlanCase{"no_overlap", 1000, 300, 300, {}, 512, 8, 3, 0, 0, 0, 18},
        // A record cut to the series gives one window and no overlap.
        PlanCase{"one_window", 500, 500, 1, {}, 512, 8, 1, 0, 0, 0, 31},
        PlanCase{"shortest_window", 64, 64, 64, {}, 64, 1, 1, 0, 0, 0, 4},
        // Bins 51..102 of a band from 10 to 20 samples need 52 bins on each side.
        PlanCase{
            "band_widens_the_smoothing", 5000, 1000, 500, {{10.0f, 20.0f}}, 1024, 52, 9, 500, 250, 0, 62},
        PlanCase{"narrow_band_keeps_it", 5000, 1000, 500, {{100.0f, 101.0f}}, 1024, 16, 9, 500, 250, 0, 62},
        // Bins 12..25 and 73..85: the wider band decides.
        PlanCase{
            "widest_of_two_bands", 700, 256, 128, {{10.0f, 20.0f}, {3.0f, 3.5f}}, 256, 14, 4, 128, 64, 0, 16},
        // A band over the whole spectrum would need 513 bins; the sums hold 2*511 + 1.
        PlanCase{"band_past_the_spectrum", 200, 200, 1, {{2.01f, 1000.0f}}, 256, 127, 1, 0, 0, 0, 12},
        PlanCase{
            "band_from_two_to_infinity", 5000, 1000, 500, {{2.0f, INFINITY}}, 1024, 511, 9, 500, 250, 0, 62}),
    test_support::CaseName());

// The ramp follows 0.5(1 - cos(pi(i-1)/mtap)). It starts at exactly 0, rises strictly, and stops
// at (mtap-1)/mtap of the half cycle, so it stays below 1.
TEST(ZelborTaperRamp, RisesFromZeroTowardOneWithoutReachingIt) {
  EXPECT_TRUE(zelbor::taper_ramp(0).empty());
  for (int mtap : {1, 4, 62, 1000}) {
    SCOPED_TRACE(mtap);
    const std::vector<float> taper = zelbor::taper_ramp(mtap);
    ASSERT_EQ(taper.size(), static_cast<std::size_t>(mtap));
    EXPECT_EQ(taper[0], 0.0f);
    for (int i = 1; i <= mtap; ++i) {
      const double expected = 0.5 * (1.0 - std::cos(std::numbers::pi * (i - 1) / mtap));
      EXPECT_NEAR(taper[static_cast<std::size_t>(i - 1)], expected, 1e-7) << "value " << i;
      if (i > 1) {
        EXPECT_GT(taper[static_cast<std::size_t>(i - 1)], taper[static_cast<std::size_t>(i - 2)]);
      }
    }
    EXPECT_LT(taper.back(), 1.0f);
  }
}

// One window layout and the number of series samples its shares must cover.
struct ShareCase {
  const char* name;
  int samples, leng, lshift;
  int records;  // samples the shares cover together
};

void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.name; }

class ZelborShares : public ::testing::TestWithParam<ShareCase> {};

// Share k in samples of the series: (k-1) lshift + first .. (k-1) lshift + last.
TEST_P(ZelborShares, JoinWithoutGapOrRepetition) {
  const ShareCase& c = GetParam();
  const WindowPlan plan = plan_windows({c.leng, c.lshift}, c.samples, {});
  // Holds the series sample the next share must start at, so any gap or repeat fails the check at
  // once.
  long next = 1;
  for (int k = 1; k <= plan.nwin; ++k) {
    const zelbor::Share share = zelbor::share_of_window(plan, k);
    const long offset = static_cast<long>(k - 1) * plan.lshift;
    ASSERT_GE(share.first, 1) << "window " << k;
    ASSERT_LE(share.last, plan.leng) << "window " << k;
    ASSERT_EQ(offset + share.first, next) << "window " << k;
    next = offset + share.last + 1;
  }
  // The shares reach the end of the last window, (nwin-1) lshift + leng. Samples after it are not
  // covered: 1050 samples with 8 windows cover 1000.
  EXPECT_EQ(next - 1, c.records);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZelborShares,
                         ::testing::Values(ShareCase{"one_window_cut_to_the_series", 500, 500, 1, 500},
                                           ShareCase{"even_overlap", 1000, 300, 100, 1000},
                                           ShareCase{"odd_overlap", 1000, 300, 99, 993},
                                           ShareCase{"tail_without_a_window", 1050, 300, 100, 1000},
                                           ShareCase{"overlap_of_two", 1000, 300, 298, 896},
                                           ShareCase{"overlap_of_one", 1000, 300, 299, 898},
                                           ShareCase{"no_overlap", 1000, 300, 300, 900},
                                           ShareCase{"shift_of_one", 100, 64, 1, 100}),
                         test_support::CaseName());

TEST(ZelborShares, EvenOverlapSplitsAtItsMiddle) {
  const WindowPlan plan = plan_windows({300, 100}, 1000, {});
  // The overlap of 200 is split at 100. Window 1 keeps 1..199, inner windows keep 100..199, and
  // the last window keeps 100 to its end at 300.
  const struct { int k, first, last; } cases[] = {{1, 1, 199}, {2, 100, 199}, {7, 100, 199}, {8, 100, 300}};
  for (const auto& c : cases) {
    const zelbor::Share share = zelbor::share_of_window(plan, c.k);
    EXPECT_EQ(share.first, c.first) << "window " << c.k;
    EXPECT_EQ(share.last, c.last) << "window " << c.k;
  }
}

}  // namespace
