// Least-squares polynomial smoothing over orthogonalised monomials.
#pragma once

#include <span>

namespace libfile {

// Replaces n points (x, y) by the values at x of the least-squares polynomial
// of degree p. The abscissae are centred on the middle of their range and
// divided by its length; the monomials of the result are orthogonalised over
// the points by classical Gram-Schmidt and the ordinates projected on them.
// n: the points, at most 2^30; n < 1 writes nothing.
// p: the degree, at most 2^30; p < 0 makes every fitted value 0, p = 0 the
//    mean of y.
// x, y: n values each, in any order (in); s: n fitted values (out).
// No status: equal abscissae with p >= 1, or p + 1 above the number of
// distinct abscissae, give not-a-numbers or rounding noise without a message.
// Double precision throughout. Abscissae whose extremes' sum or difference
// overflows are halved first, and ordinates whose largest magnitude lies
// outside 2^-512..2^512 are scaled by a power of two (undone on s): both exact,
// so that the result is that of the unlimited range wherever it is in range.
// A count above 2^30 and arrays too short for n are refused with FatalError.
void ORTSMOOTH(int n, int p, std::span<const double> x, std::span<const double> y, std::span<double> s);

}  // namespace libfile
