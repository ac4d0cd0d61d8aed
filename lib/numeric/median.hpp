// Median of a single-precision array.
#pragma once

#include <span>

namespace libfile {

// n: the number of values, 1..2^30 (any other n is refused with FatalError, as
//    is an array shorter than n).
// values: n values (in, not changed); a copy is sorted with TREEUP.
// median (out): the middle value for odd n; for even n the mean of the two
//    middle values, summed in double and rounded to single.
void MEDIAN(int n, std::span<const float> values, float& median);

}  // namespace libfile
