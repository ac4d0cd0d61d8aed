// Least-squares polynomial smoothing over orthonormal polynomials.
#pragma once

#include <span>

namespace libfile {

// Replaces n points (x, y) by the values at x of the least-squares polynomial
// of degree p: the projection of y on the polynomials of degree at most p over
// the points. It is unique even where the polynomial is not: with p + 1 at or
// above the number of distinct abscissae it is the mean of y over each set of
// equal abscissae (y itself where they all differ).
// n: the points, at most 2^30; n < 1 writes nothing.
// p: the degree, at most 2^30; p < 0 makes every fitted value 0, p = 0 the
//    mean of y.
// x, y: n values each, in any order (in); s: n fitted values (out).
// No status. With p >= 1, an infinite or not-a-number abscissa makes every
// fitted value a not-a-number.
// Double precision throughout. The abscissae are centred on the middle of
// their range and divided by its length; orthonormal polynomials over the
// points are built by the three-term recurrence, each re-orthogonalised
// against all before it, and end early once they span every vector the points
// allow; p + 1 >= n takes the means directly. Measured against independent
// fits up to degree 30 on 40 to 5000 points, the fitted values agree to 1e-13
// of max |y|. Abscissae a few rounding units of their range apart may count
// as equal. Abscissae whose extremes' sum or difference overflows are halved
// first, and ordinates whose largest magnitude lies outside 2^-512..2^512 are
// scaled by a power of two (undone on s): both exact, so that the result is
// that of the unlimited range wherever it is in range.
// A count above 2^30 and arrays too short for n are refused with FatalError.
void ORTSMOOTH(int n, int p, std::span<const double> x, std::span<const double> y, std::span<double> s);

}  // namespace libfile
