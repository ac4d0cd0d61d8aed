// Complex division, complex modulus and the machine constants of the
// polynomial root finder (CPOLY), in double precision.
#pragma once

namespace libfile {

// The fixed constants of the root finder: precision 2^-55, largest number
// 2^127, smallest number 2^-127, base 2. They are constants of this library,
// not the limits of the arithmetic in use.
void MCON(double& eta, double& infiny, double& smalno, double& base);

// c := a / b. A divisor with both parts exactly zero gives
// (2^127, 2^127); otherwise Smith's division by the larger part of b.
void CDIVID(double ar, double ai, double br, double bi, double& cr, double& ci);

// |x + iy| without overflow of the squares: the larger part times
// sqrt(1 + ratio^2); equal parts give |x| * sqrt(2). A not-a-number part ends
// the program with MathDomainError (square root of a not-a-number).
double CMOD(double x, double y);

}  // namespace libfile
