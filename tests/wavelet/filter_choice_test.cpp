#include "wavelet/filter_choice.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "runtime/termination.hpp"
#include "support/random_values.hpp"
#include "support/refusals.hpp"
#include "wavelet/filter_probe.hpp"

namespace libfile {
namespace {

using test_support::expect_fatal_naming;

using filter_probe::filter_fingerprint;
using filter_probe::fingerprint_of;
using test_support::random_floats;

int ford(const std::vector<float>& x, int m, int levels, int lowest, int highest) {
  int code = -1;
  FORD(x, m, static_cast<int>(x.size()), levels, lowest, highest, code);
  return code;
}

// Every entropy is 0: the first code of the scan stays.
TEST(FordTest, NothingCountedOrAllZeroKeepsTheHaarCode) {
  const std::vector<float> x = random_floats(64, 12);
  EXPECT_EQ(ford(x, 64, 0, 1, 6), 2);
  EXPECT_EQ(ford(x, 64, 6, 4, 3), 2);
  EXPECT_EQ(ford(std::vector<float>(64, 0.0f), 64, 6, 1, 6), 2);
  // One counted coefficient has the entropy 0 whatever its value.
  EXPECT_EQ(ford(x, 64, 6, 6, 6), 2);
  // FORD ends with the last filter of the scan loaded.
  EXPECT_EQ(filter_fingerprint(), fingerprint_of(120));
}

// Samples 1..M are zero and M+1..N a ramp. Only the first (N div 2^j) M / N
// coefficients of level j count; the Haar ones of them see only the zeros, so
// the Haar code wins with the entropy 0, while counting every coefficient it
// does not.
TEST(FordTest, ShortSignalCountsOnlyTheCoefficientsOfItsSamples) {
  std::vector<float> ramp(16, 0.0f);
  for (std::size_t i = 8; i < 16; ++i) ramp[i] = static_cast<float>(i - 7);
  for (const int levels : {1, 4}) {
    ASSERT_NE(ford(ramp, 16, levels, 1, levels), 2);
    EXPECT_EQ(ford(ramp, 8, levels, 1, levels), 2) << levels;
  }
  std::vector<float> tail(1024, 0.0f);
  for (std::size_t i = 1000; i < 1024; ++i) tail[i] = static_cast<float>((i * 7) % 5) - 2.0f;
  ASSERT_NE(ford(tail, 1024, 10, 1, 10), 2);
  EXPECT_EQ(ford(tail, 1000, 10, 1, 10), 2);
}

TEST(FordTest, LengthsOutsideTheLimitsAreRefused) {
  const std::vector<float> x(16, 1.0f);
  int code = 0;
  EXPECT_THROW(FORD(x, 12, 12, 3, 1, 3, code), FatalError);
  EXPECT_THROW(FORD(x, 1, 1, 3, 1, 3, code), FatalError);
  EXPECT_THROW(FORD(x, 0, 16, 3, 1, 3, code), FatalError);
  EXPECT_THROW(FORD(x, 17, 16, 3, 1, 3, code), FatalError);
  EXPECT_THROW(FORD(x, 16, 32, 3, 1, 3, code), FatalError);
}

struct Search {
  std::vector<float> signal;
  int first;
  int last;
  int loaded;  // the filter left in the area
};

// Small signals whose searches end in each of the ways, counted over 3 levels.
TEST(FindwordTest, EachEndingOfTheSearch) {
  const Search searches[] = {
      // Pass 1 finds nothing significant: both codes are its choice.
      {{-1, -3, 0, -2, -3, 3, 0, 2, 3, -3, 2, 3, 2, 1, -3, 0}, 114, 114, 114},
      // Pass 2 finds nothing significant: the last code is its choice.
      {{0, -1, -3, -3, -3, -3, 2, 1, 0, -1, 1, -1, 2, 0, -1, -1}, 2, 118, 118},
      // Pass 8 finds N - 1 significant coefficients with the code 4: the last
      // code is the first one, whatever that pass chose.
      {{3, -3, -3, 3, -1, 2, 2, 0}, 12, 12, 4},
      // Removing only the coefficients above the largest one that failed the
      // test, instead of it and every one as large as it, ends with 10.
      {{-3, 3, -3, -2, 1, 2, 1, 0}, 114, 18, 18},
  };
  for (const Search& s : searches) {
    const int n = static_cast<int>(s.signal.size());
    int first = 0, last = 0;
    FINDWORD(s.signal, n, n, 3, first, last);
    EXPECT_EQ(first, s.first);
    EXPECT_EQ(last, s.last);
    EXPECT_EQ(filter_fingerprint(), fingerprint_of(s.loaded)) << s.loaded;
  }
}

TEST(FindwordTest, TwoValuesAndConstantSignalsEndWithTheHaarCode) {
  const std::vector<std::vector<float>> signals = {{1, 3}, {5, 5, 5, 5, 5, 5, 5, 5}};
  for (const std::vector<float>& x : signals) {
    const int n = static_cast<int>(x.size());
    int first = 0, last = 0;
    FINDWORD(x, n, n, 3, first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
  }
}

TEST(FindwordTest, ShortSignalIsPaddedWithZerosNotRead) {
  std::vector<float> x = random_floats(1000, 21);
  x.resize(1024, 50.0f);
  int first = 0, last = 0, first_short = 0, last_short = 0;
  FINDWORD(std::span<const float>(x).first(1000), 1000, 1024, 10, first_short, last_short);
  FINDWORD(x, 1000, 1024, 10, first, last);
  EXPECT_EQ(first, first_short);
  EXPECT_EQ(last, last_short);
}

TEST(FindwordTest, LengthsOutsideTheLimitsAreRefused) {
  const std::vector<float> x(8, 1.0f);
  int first = 0, last = 0;
  EXPECT_THROW(FINDWORD(x, 6, 6, 3, first, last), FatalError);
  EXPECT_THROW(FINDWORD(x, 0, 8, 3, first, last), FatalError);
  EXPECT_THROW(FINDWORD(x, 9, 8, 3, first, last), FatalError);
  expect_fatal_naming("FINDWORD",
                      [&] { FINDWORD(x, 16, 16, 3, first, last); });  // a signal of 8 taken for 16
}

}  // namespace
}  // namespace libfile
