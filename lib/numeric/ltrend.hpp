// Removal of the least-squares straight line.
#pragma once

#include <span>

namespace libfile {

// Subtracts from x(i), i = 1..n, the line a + b*i fitted by least squares.
// x: at least n values (in/out). n <= 0 leaves x as it is; for n = 1 the line
// is the sample itself, so x(1) becomes 0 (a not-a-number when x(1) is not
// finite); n above 2^30, or an array shorter than n, is refused with
// FatalError. Sums and coefficients in double.
void LTREND(std::span<float> x, int n);

}  // namespace libfile
