/*
 * Tests the heap sorts from numeric/heap_sort.hpp. TREEUP sorts float keys ascending, while
 * MTREEUP and MTREEUP8 sort float and double keys and carry an int32 companion array along with
 * them. positions() fills the companion with 1-based positions, so after a sort companion[i] - 1
 * is the original index of keys[i]. The expected companions are exact, which pins down how ties
 * are reordered by this unstable sort. Counts that run past an array throw FatalError and leave
 * the keys as they were.
 */
#include "numeric/heap_sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "runtime/termination.hpp"

namespace libfile {
namespace {

using Companion = std::vector<std::int32_t>;

Companion positions(std::size_t n) {
  Companion c(n);
  // Positions start at 1, so the companion entry minus one indexes the original array.
  for (std::size_t i = 0; i < n; ++i) c[i] = static_cast<std::int32_t>(i + 1);
  return c;
}

struct CompanionCase {
  std::vector<float> keys;
  std::vector<float> sorted;
  Companion companion;
};

// The sort is not stable: equal keys change places and the companion shows it.
TEST(HeapSortTest, CompanionFollowsTheKeysInTheHeapOrder) {
  // {3, 1, 2} gives the companion {2, 3, 1}: key 1 came from position 2, key 2 from position 3,
  // key 3 from position 1. {2, 2, 2} gives the same companion, so equal keys move.
  const CompanionCase cases[] = {
      {{3, 1, 2}, {1, 2, 3}, {2, 3, 1}},
      {{2, 2, 2}, {2, 2, 2}, {2, 3, 1}},
      {{1, 1}, {1, 1}, {2, 1}},
      {{5, 3, 5, 1}, {1, 3, 5, 5}, {4, 2, 3, 1}},
  };
  for (const CompanionCase& c : cases) {
    const int n = static_cast<int>(c.keys.size());
    std::vector<float> keys = c.keys;
    Companion companion = positions(keys.size());
    MTREEUP(keys, companion, n);
    EXPECT_EQ(keys, c.sorted);
    EXPECT_EQ(companion, c.companion);

    // Double keys take the same comparisons as the float keys here, so the same companion is
    // expected.
    std::vector<double> keys8(c.keys.begin(), c.keys.end());
    Companion companion8 = positions(keys.size());
    MTREEUP8(keys8, companion8, n);
    EXPECT_EQ(companion8, c.companion);

    std::vector<float> alone = c.keys;
    TREEUP(alone, n);
    EXPECT_EQ(alone, c.sorted);
  }
}

TEST(HeapSortTest, SortsRandomKeysAndKeepsEachCompanionWithItsKey) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> value(-20, 20);
  for (const int n : {2, 3, 7, 64, 1000}) {
    std::vector<float> original(static_cast<std::size_t>(n));
    for (float& v : original) v = static_cast<float>(value(rng));
    std::vector<float> keys = original;
    Companion companion = positions(keys.size());
    MTREEUP(keys, companion, n);
    std::vector<float> expected = original;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected) << "n = " << n;
    // With 41 possible values and up to 1000 keys there are many ties, so the check is that each
    // key still matches the original at its companion position, not a fixed order.
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], original[companion[i] - 1]);
  }
}

TEST(HeapSortTest, ShortCountsAndSortedInputLeaveTheKeysAsTheyAre) {
  // Counts of 1 or less leave both arrays alone, even though three elements are available.
  for (const int n : {-3, 0, 1}) {
    std::vector<float> keys = {9, 4, 1};
    Companion companion = {1, 2, 3};
    MTREEUP(keys, companion, n);
    EXPECT_EQ(keys, (std::vector<float>{9, 4, 1}));
    EXPECT_EQ(companion, (Companion{1, 2, 3}));
  }
  std::vector<float> sorted = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  TREEUP(sorted, 9);
  EXPECT_EQ(sorted, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(HeapSortTest, DoubleKeysAreOrderedBeyondSinglePrecision) {
  // The keys differ by about 1e-12, far below float resolution near 1, so the ASSERT confirms that
  // keys 0 and 1 are equal in float; a correct order then needs double comparisons throughout.
  std::vector<double> keys = {1.0 + 3e-12, 1.0, 1.0 + 1e-12, 1.0 + 2e-12};
  ASSERT_EQ(static_cast<float>(keys[0]), static_cast<float>(keys[1]));
  Companion companion = positions(keys.size());
  MTREEUP8(keys, companion, 4);
  EXPECT_EQ(keys, (std::vector<double>{1.0, 1.0 + 1e-12, 1.0 + 2e-12, 1.0 + 3e-12}));
  EXPECT_EQ(companion, (Companion{2, 3, 4, 1}));
}

TEST(HeapSortTest, SiftDownTakesTheLeftChildOfEqualOnes) {
  std::vector<float> keys = {1, 3, 3};
  Companion companion = {1, 2, 3};
  // The two children of the root are equal; the root swaps with the left one (position 2), and the
  // companion follows with {2, 1, 3}.
  MDOWN(keys, companion, 3);
  EXPECT_EQ(keys, (std::vector<float>{3, 1, 3}));
  EXPECT_EQ(companion, (Companion{2, 1, 3}));

  std::vector<float> heap = {5, 4, 9};
  UP(heap, 3);
  EXPECT_EQ(heap, (std::vector<float>{9, 4, 5}));
}

TEST(HeapSortTest, NotANumberKeysEndTheSortWithEveryKeyKept) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN keys make comparisons false, so only the multiset is checked: three NaNs and the five
  // numbers kept, in any order.
  std::vector<float> keys = {3, nan, 1, nan, 2, 5, nan, 4};
  TREEUP(keys, static_cast<int>(keys.size()));
  EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](float v) { return std::isnan(v); }), 3);
  std::vector<float> numbers;
  std::copy_if(keys.begin(), keys.end(), std::back_inserter(numbers), [](float v) { return !std::isnan(v); });
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<float>{1, 2, 3, 4, 5}));
}

TEST(HeapSortTest, CountsPastTheArrayAreRefused) {
  std::vector<float> keys = {2, 1};
  // The companion holds one entry, so the MTREEUP and MTREEUP8 calls with count 2 are refused even
  // though the keys have two.
  Companion companion = {1};
  std::vector<double> keys8 = {2, 1};
  EXPECT_THROW(TREEUP(keys, 3), FatalError);
  EXPECT_THROW(MTREEUP(keys, companion, 2), FatalError);
  EXPECT_THROW(MTREEUP8(keys8, companion, 2), FatalError);
  EXPECT_THROW(DOWN(keys, 3), FatalError);
  EXPECT_THROW(UP(keys, 3), FatalError);
  EXPECT_EQ(keys, (std::vector<float>{2, 1}));
}

}  // namespace
}  // namespace libfile
