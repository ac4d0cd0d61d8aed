// The filter area before any PWTSET call: a program of its own, so that no
// earlier call has loaded a filter.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/termination.hpp"
#include "wavelet/pyramid.hpp"
#include "wavelet/wavelet_filter.hpp"

namespace libfile {
namespace {

TEST(FilterAreaStartTest, TransformsBeforeAnyFilterIsLoadedAreRefused) {
  const std::vector<float> x = {1, -2, 3, 0.5f, 2, 0, -1, 4};
  std::vector<float> a = x;
  EXPECT_THROW(PWT(a, 8, 1), FatalError);
  EXPECT_THROW(WT1(a, 8, -1), FatalError);
  EXPECT_EQ(a, x);
  PWT(a, 3, 1);  // below 4 values there is no step to take
  EXPECT_EQ(a, x);
}

}  // namespace
}  // namespace libfile
