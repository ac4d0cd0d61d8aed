// The lower bound on the moduli of the zeros and the scale factor of the
// coefficients, for the polynomial root finder (CPOLY). Double precision.
#pragma once

#include <span>

namespace libfile {

// Lower bound on the moduli of the zeros of a polynomial whose k coefficient
// moduli are pt(1..k): the positive root of
//   pt(1) x^(k-1) + ... + pt(k-1) x - pt(k),
// from the smaller of the k-1-th root of pt(k)/pt(1) and pt(k)/pt(k-1), chopped
// by tenths while the polynomial stays positive, then refined by Newton steps
// until the relative step is at most 0.005.
// pt (in/out): pt(k) is negated on return. w: work array of k values.
// 2 <= k <= 2^30 and both arrays at least k long, else FatalError. pt(1) or pt(k) zero
// ends the program with MathDomainError (logarithm of zero). With
// not-a-number data the chop stops when the trial point reaches zero and the
// Newton refinement after 100 steps; the result is then the last iterate.
double CAUCHY(int k, std::span<double> pt, std::span<double> w);

// Scale factor, a power of `base`, that brings the k coefficient moduli pt
// into the range [smalno/eta, sqrt(infin)] where that can be done; 1.0 when
// they already lie in it (zeros are passed over). 0 <= k <= 2^30 and pt at
// least k long, else FatalError.
double QSCALE(int k, std::span<const double> pt, double eta, double infin, double smalno, double base);

}  // namespace libfile
