// The library's one limit on lengths, orders and counts (2^30), checked on
// every routine that takes one, without arrays of that size: each call gets a
// few values, so a length above the limit must be refused before the arrays
// are looked at, and the limit itself must pass on to the short-array refusal.
#include "numeric/length_limit.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <complex>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numeric/cholesky.hpp"
#include "numeric/cholesky_batch.hpp"
#include "numeric/cpoly.hpp"
#include "numeric/cpoly_bounds.hpp"
#include "numeric/cpoly_evaluation.hpp"
#include "numeric/fastf.hpp"
#include "numeric/heap_sort.hpp"
#include "numeric/levinson.hpp"
#include "numeric/ltrend.hpp"
#include "numeric/median.hpp"
#include "numeric/outlier_clipping.hpp"
#include "numeric/period_band.hpp"
#include "numeric/toeplitz.hpp"
#include "support/refusals.hpp"
#include "wavelet/filter_choice.hpp"
#include "wavelet/fisz_haar.hpp"
#include "wavelet/pyramid.hpp"
#include "wavelet/wave_high_pass.hpp"
#include "wavelet/wave_packet.hpp"
#include "wavelet/wavelet_filter.hpp"

namespace libfile {
namespace {

using test_support::fatal_error_text;
using cfloat = std::complex<float>;

constexpr int kLimit = 1 << 30;
constexpr int kBeyondLimit[] = {kLimit + 1, INT_MAX};

// Everything a call may read or write: a few values each, so that a refusal
// must come before any array is used, and it can be seen to change nothing.
struct Tiny {
  std::vector<float> x = {3, 1, 4, 1, 5, 9, 2, 6}, y = {2, 7, 1, 8, 2, 8, 1, 8};
  std::vector<float> z = {1, 4, 1, 4, 2, 1, 3, 5}, w = {1, 7, 3, 2, 0, 5, 0, 8};
  std::vector<std::int32_t> ids = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<int> statuses = {-5, -5, -5, -5, -5, -5, -5, -5};
  std::vector<double> u = {1, 2, 3, 4}, v = {5, 6, 7, 8}, s = {9, 8, 7, 6}, t = {5, 4, 3, 2};
  std::vector<cfloat> c = {{1, 2}, {3, 4}}, e = {{5, 6}, {7, 8}};
  float scalar = 42.0f;
  double re = 0.25, im = 0.5;
  int status = -5, count = -5;
  bool operator==(const Tiny&) const = default;
};

struct LimitCase {
  const char* routine;
  // What the routine says when it refuses a value above the limit.
  const char* beyond;
  // The routine called with `n` as its length, order or count.
  std::function<void(Tiny&, int n)> call;
};

constexpr const char* kAbove = "is above 2^30";
constexpr const char* kNotPowerOfTwo = "is not a power of two";

const std::vector<LimitCase>& limit_cases() {
  static const std::vector<LimitCase> cases = {
      {"LTREND", kAbove, [](Tiny& a, int n) { LTREND(a.x, n); }},
      {"FASTF", kNotPowerOfTwo, [](Tiny& a, int n) { FASTF(a.x, a.y, n); }},
      {"CHOLESKY", kAbove, [](Tiny& a, int n) { CHOLESKY(n, 0.0f, a.c, a.e, a.status); }},
      {"cholesky_batch", kAbove,
       [](Tiny& a, int n) { cholesky_batch(n, 0.0f, a.x, a.y, a.z, a.w, a.statuses); }},
      {"TREEUP", kAbove, [](Tiny& a, int n) { TREEUP(a.x, n); }},
      {"DOWN", kAbove, [](Tiny& a, int n) { DOWN(a.x, n); }},
      {"UP", kAbove, [](Tiny& a, int n) { UP(a.x, n); }},
      {"MTREEUP", kAbove, [](Tiny& a, int n) { MTREEUP(a.x, a.ids, n); }},
      {"MDOWN", kAbove, [](Tiny& a, int n) { MDOWN(a.x, a.ids, n); }},
      {"MUP", kAbove, [](Tiny& a, int n) { MUP(a.x, a.ids, n); }},
      {"MTREEUP8", kAbove, [](Tiny& a, int n) { MTREEUP8(a.u, a.ids, n); }},
      {"MDOWN8", kAbove, [](Tiny& a, int n) { MDOWN8(a.u, a.ids, n); }},
      {"MUP8", kAbove, [](Tiny& a, int n) { MUP8(a.u, a.ids, n); }},
      {"MEDIAN", kAbove, [](Tiny& a, int n) { MEDIAN(n, a.x, a.scalar); }},
      {"LEVINSON", kAbove, [](Tiny& a, int n) { LEVINSON(n, 1.0f, a.c, a.scalar, a.e, a.status); }},
      {"CAUCHY", kAbove, [](Tiny& a, int n) { CAUCHY(n, a.u, a.v); }},
      {"QSCALE", kAbove, [](Tiny& a, int n) { QSCALE(n, a.u, 1e-16, 1e300, 1e-300, 2.0); }},
      {"POLYEV", kAbove, [](Tiny& a, int n) { POLYEV(n, 0.5, 0.5, a.u, a.v, a.s, a.t, a.re, a.im); }},
      {"ERREV", kAbove, [](Tiny& a, int n) { ERREV(n, a.u, a.v, 1.0, 1.0, 1e-16, 1e-16); }},
      // The work area holds no polynomial (see the fixture below).
      {"NOSHFT", kAbove, [](Tiny&, int n) { NOSHFT(n); }},
      {"FXSHFT", kAbove, [](Tiny& a, int n) { FXSHFT(n, a.re, a.im, a.status); }},
      {"VRSHFT", kAbove, [](Tiny& a, int n) { VRSHFT(n, a.re, a.im, a.status); }},
      {"PWT", kAbove, [](Tiny& a, int n) { PWT(a.x, n, 1); }},
      {"WT1", kAbove, [](Tiny& a, int n) { WT1(a.x, n, -1); }},
      {"WTN", kAbove,
       [](Tiny& a, int n) {
         const int dims[] = {2};
         WTN(a.x, dims, n, 4, 1);
       }},
      // The second dimension is refused before the first is transformed.
      {"WTN", kAbove,
       [](Tiny& a, int n) {
         const int dims[] = {8, n};
         WTN(a.x, dims, 2, 2, 1);
       }},
      {"HAAR", kNotPowerOfTwo, [](Tiny& a, int n) { HAAR(a.x, n, 1); }},
      {"FISZ_HAAR", kNotPowerOfTwo, [](Tiny& a, int n) { FISZ_HAAR(a.x, n, 1); }},
      {"FORD", kNotPowerOfTwo, [](Tiny& a, int n) { FORD(a.x, n, n, 3, 1, 3, a.count); }},
      {"FINDWORD", kNotPowerOfTwo, [](Tiny& a, int n) { FINDWORD(a.x, n, n, 3, a.status, a.count); }},
      {"WAVEHIGHPASS", "is outside 1..2^30", [](Tiny& a, int n) { WAVEHIGHPASS(a.x, n, 4, 1.5f); }},
      {"ORTWAVEPACKET1", "is outside 2..2^30",
       [](Tiny& a, int n) { ORTWAVEPACKET1(a.x, n, 4, 1, 2, 2, 1, a.y, a.count); }},
      {"ORTWAVEPACKET2", "is outside 2..2^30",
       [](Tiny& a, int n) { ORTWAVEPACKET2(a.x, n, 4, 1, 2, 2, 1, a.y, a.count); }},
      {"ORTWAVEPACKET4", "is outside 2..2^30",
       [](Tiny& a, int n) { ORTWAVEPACKET4(a.x, n, 4, 1, 2, 2, 1, a.y, a.count); }},
      {"ORTWAVEPACKET8", "is outside 2..2^30",
       [](Tiny& a, int n) { ORTWAVEPACKET8(a.x, n, 4, 1, 2, 2, 1, a.y, a.count); }},
      // The row dimension of the band array.
      {"ORTWAVEPACKET1", kAbove, [](Tiny& a, int n) { ORTWAVEPACKET1(a.x, 2, 4, 1, 1, n, 1, a.y, a.count); }},
      {"ORTWAVEPACKET8", kAbove, [](Tiny& a, int n) { ORTWAVEPACKET8(a.x, 2, 4, 1, 1, n, 1, a.y, a.count); }},
  };
  return cases;
}

class LengthLimitTest : public testing::Test {
 protected:
  // The root finder's stage routines must find no polynomial in the work
  // area, or a step count within the limit would run: a degree-0 call of
  // CPOLY leaves the area without one.
  void SetUp() override {
    const double one[] = {1.0};
    double zero_re[1], zero_im[1];
    int fail = 0;
    CPOLY(one, one, 0, zero_re, zero_im, fail);
  }
};

TEST_F(LengthLimitTest, AboveTheLimitIsRefusedNamingTheRoutineBeforeAnythingChanges) {
  for (const LimitCase& c : limit_cases()) {
    for (const int n : kBeyondLimit) {
      SCOPED_TRACE(std::string(c.routine) + " with " + std::to_string(n));
      Tiny arrays;
      const std::string text = fatal_error_text([&] { c.call(arrays, n); });
      EXPECT_NE(text.find(std::string(c.routine) + ": "), std::string::npos) << text;
      EXPECT_NE(text.find(c.beyond), std::string::npos) << text;
      EXPECT_EQ(arrays, Tiny{});
    }
  }
}

TEST_F(LengthLimitTest, TheLimitItselfPassesOnToTheShortArrayRefusal) {
  for (const LimitCase& c : limit_cases()) {
    SCOPED_TRACE(c.routine);
    Tiny arrays;
    const std::string text = fatal_error_text([&] { c.call(arrays, kLimit); });
    EXPECT_NE(text.find(std::string(c.routine) + ": "), std::string::npos) << text;
    EXPECT_EQ(text.find(c.beyond), std::string::npos) << text;
  }
}

TEST_F(LengthLimitTest, TheRefusalStatesNameValueAndLimit) {
  Tiny arrays;
  EXPECT_EQ(fatal_error_text([&] { MEDIAN(INT_MAX, arrays.x, arrays.scalar); }),
            "Fatal error: MEDIAN: n = 2147483647 is above 2^30");
  const int dims[] = {4, kLimit + 1};
  EXPECT_EQ(fatal_error_text([&] { WTN(arrays.x, dims, 2, 2, 1); }),
            "Fatal error: WTN: dims(2) = 1073741825 is above 2^30");
}

// The programs' band zeroing and clipping take no arrays' lengths to check
// against, so the limit itself leaves them with nothing to do.
TEST_F(LengthLimitTest, ProgramHelpersRefuseAboveTheLimitOnly) {
  Tiny arrays;
  for (const int n : kBeyondLimit) {
    test_support::expect_fatal_naming("zero_bands", [&] { zero_bands(arrays.x, arrays.y, n, {}); });
    test_support::expect_fatal_naming("clip_outliers", [&] { clip_outliers({}, n, 1, ClipCount::exact); });
  }
  EXPECT_NO_THROW(zero_bands(arrays.x, arrays.y, kLimit, {}));
  EXPECT_NO_THROW(clip_outliers({}, kLimit, 1, ClipCount::exact));
  EXPECT_EQ(arrays, Tiny{});
}

// Routines with limits of their own far below 2^30 keep them at INT_MAX.
TEST_F(LengthLimitTest, SmallOwnLimitsHoldAtTheLargestInt) {
  Tiny arrays;
  int status = 0;
  TOEPLITZ(INT_MAX, {1.0f, 0.0f}, arrays.c, arrays.e, arrays.c, arrays.e, status);
  EXPECT_EQ(status, 1);
  int fail = 0;
  EXPECT_EQ(test_support::stop_text([&] { CPOLY(arrays.u, arrays.v, INT_MAX, arrays.s, arrays.t, fail); }),
            "The power value is too big !");
  EXPECT_EQ(arrays, Tiny{});
}

}  // namespace
}  // namespace libfile
