// Haar-Fisz variance-stabilising transform of a non-negative series.
#pragma once

#include <span>

namespace libfile {

// In place on a(1..n), n a power of two of at least 2 (any other length, or an
// array shorter than n, is refused with FatalError).
// Direction 1 (forward): the Haar split in mean form (pair means and
// half-differences) down to the series mean, every detail divided by the square
// root of its mean (a mean of zero or not a number drops the detail), then the
// rebuild into a series of n values in time order. A negative sample (-0.0 is
// not) ends the program after a console dialogue naming the first one; the
// series is then unchanged.
// Direction -1 (inverse): the split without normalising, the details multiplied
// back level by level from the coarsest, the rebuild, and every negative or
// not-a-number result clipped to 0. Any other direction: unchanged.
// Every operation in double from single-precision operands, rounded to single
// at each store.
void FISZ_HAAR(std::span<float> a, int n, int direction);

}  // namespace libfile
