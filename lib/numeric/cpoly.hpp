// All zeros of a complex polynomial of degree up to 99, in double precision,
// by the three-stage complex-shift method: a few unshifted steps, fixed-shift
// steps from a shift on the circle of the Cauchy lower bound, then a
// variable-shift iteration that converges to one zero; the polynomial is then
// deflated and the search starts again.
//
// The stage routines share one private work area (the current polynomial p,
// the H polynomial, the partial sums of the last evaluations of P and H, the
// saved H, the shift s, the correction t = -P(s)/H(s), P(s) and the error
// bounds), which every call of CPOLY rewrites. None of them is reentrant.
#pragma once

#include <span>

namespace libfile {

// opr, opi: real and imaginary parts of the degree + 1 coefficients, highest
//   power first (read only).
// degree: above 99 stops the program with "The power value is too big !"
//   before anything is read or written; below 0 sets fail to 1.
// zeror, zeroi (out): the zeros in the order found: the zeros at the origin
//   first, then one per deflation; degree values each. When all are found,
//   each zero other than those at the origin is checked on the given
//   polynomial (its backward error, see numeric/cpoly_refinement.hpp); zeros
//   that pass keep the bits the method gave them, the others are refined
//   together by Aberth-Ehrlich steps on the given polynomial.
// fail (out): 0, or 1 when the leading coefficient is exactly zero (nothing
//   written), when a zero is not found after two passes of nine shifts (the
//   zeros found before it are written, the other positions are not), or when
//   some zero still fails the check after the refinement (all written).
// Arrays shorter than the degree asks for are refused with FatalError.
void CPOLY(std::span<const double> opr, std::span<const double> opi, int degree, std::span<double> zeror,
           std::span<double> zeroi, int& fail);

// The stage routines below work on the polynomial in the work area and refuse
// (FatalError) a step count l above 2^30, or to run while the area holds fewer
// than two coefficients.

// Stage 1: H := P'/degree, then l unshifted steps.
void NOSHFT(int l);

// Stage 2: at most l fixed-shift steps from the shift in the work area; once
// the weak convergence test passes twice in a row, stage 3 is tried from
// z = s + t, and it is tried again after the last step. converged (out): 1
// when stage 3 found a zero, returned in (zr, zi).
void FXSHFT(int l, double& zr, double& zi, int& converged);

// Stage 3: at most l variable-shift steps from (zr, zi). converged (out): 1
// when |P(s)| is within 20 times the rounding-error bound of its evaluation;
// (zr, zi) is then that s, and stays as it came otherwise.
void VRSHFT(int l, double& zr, double& zi, int& converged);

// Evaluates H at s and sets t := -P(s)/H(s); flag (out): 1 when H(s) is
// essentially zero (t := 0 then), else 0.
void CALCT(int& flag);

// The next H polynomial from the partial sums of P and H at s; flag as CALCT
// left it.
void NEXTH(int flag);

}  // namespace libfile
