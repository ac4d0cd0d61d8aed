// Horner evaluation of a complex polynomial and the bound on its rounding
// error, for the polynomial root finder (CPOLY). Double precision.
//
// Coefficients run from the highest power down: c(1) z^(k-1) + ... + c(k).
#pragma once

#include <span>

namespace libfile {

// Evaluates the polynomial with the k coefficients (cr, ci) at s = (sr, si):
// q(i) receives the i-th partial sum of Horner's rule, (vr, vi) the value
// (equal to q(k)). 1 <= k <= 2^30 and every array at least k long, else
// FatalError.
void POLYEV(int k, double sr, double si, std::span<const double> cr, std::span<const double> ci,
            std::span<double> qr, std::span<double> qi, double& vr, double& vi);

// Bound on the rounding error of the Horner evaluation that left the partial
// sums (qr, qi) of k coefficients: ms is |s|, mp the modulus of the computed
// value, are and mre the error bounds of one addition and one multiplication.
// 1 <= k <= 2^30 and both arrays at least k long, else FatalError.
double ERREV(int k, std::span<const double> qr, std::span<const double> qi, double ms, double mp, double are,
             double mre);

}  // namespace libfile
