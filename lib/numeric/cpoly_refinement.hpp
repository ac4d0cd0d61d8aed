// The check of the zeros that the polynomial root finder (CPOLY) found, on
// the polynomial it was given, and the simultaneous refinement of the zeros
// that fail it. Double precision.
//
// Coefficients run from the highest power down: c(1) z^(k-1) + ... + c(k).
#pragma once

#include <span>

namespace libfile {

// Backward error of z as a zero of the polynomial with the k coefficients
// (cr, ci), 1 <= k <= 100 and c(1) not zero: |P(z)| / (|c(1)| |z|^(k-1) +
// ... + |c(k)|), both sums by Horner's rule in double; where plain Horner's
// rule would overflow or underflow, a binary exponent carried apart keeps the
// sums in range. Other counts, arrays of unequal length or c(1) zero are
// refused with FatalError. NaN when z is not finite.
double polynomial_backward_error(std::span<const double> cr, std::span<const double> ci, double zr,
                                 double zi);

// The largest backward error that the check accepts for a zero of a
// polynomial of the given degree (see the definition for the reasoning).
double zero_check_limit(int degree);

// Checks every zero (zr(j), zi(j)), j = 1..k-1, on the polynomial with the k
// coefficients (cr, ci), k >= 2, c(1) and c(k) not zero. Zeros within
// zero_check_limit(k - 1) keep their bits. When some fail, the failing ones
// are refined together by Aberth-Ehrlich steps (the zeros that pass hold
// still and keep the moving ones away from them) until each passes or 100
// sweeps have run; a zero that still fails keeps the value, refined or
// given, of smaller backward error. Distinct start values are needed: a zero
// equal to another may stay where it is. Returns true when every zero passes in
// the end. No memory is allocated; k outside 2..100, arrays of the wrong
// length or c(1) or c(k) zero are refused with FatalError.
bool check_and_refine_zeros(std::span<const double> cr, std::span<const double> ci, std::span<double> zr,
                            std::span<double> zi);

}  // namespace libfile
