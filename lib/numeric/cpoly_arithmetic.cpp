/*
 * Supplies the root finder's fixed constants, Smith complex division and an overflow-avoiding
 * modulus; CDIVID takes its zero-divisor result from MCON's largest number.
 */
#include "numeric/cpoly_arithmetic.hpp"

#include <cmath>

#include "runtime/checked_math.hpp"

namespace libfile {

void MCON(double& eta, double& infiny, double& smalno, double& base) {
  eta = 0x1p-55;
  infiny = 0x1p127;
  smalno = 0x1p-127;
  base = 2.0;
}

void CDIVID(double ar, double ai, double br, double bi, double& cr, double& ci) {
  if (br == 0.0 && bi == 0.0) {
    double eta, smalno, base;
    MCON(eta, cr, smalno, base);
    ci = cr;
    return;
  }
  // Dividing by the larger part of b keeps |r| <= 1. For example, b = (1, 2) gives r = 0.5 and den
  // = 2.5.
  if (std::abs(br) < std::abs(bi)) {
    const double r = br / bi;
    const double den = bi + r * br;
    cr = (ar * r + ai) / den;
    ci = (ai * r - ar) / den;
  } else {
    const double r = bi / br;
    const double den = br + r * bi;
    cr = (ar + ai * r) / den;
    ci = (ai - ar * r) / den;
  }
}

double CMOD(double x, double y) {
  const double u = std::abs(x);
  const double v = std::abs(y);
  if (u > v) {
    const double ratio = v / u;
    return u * checked_sqrt(1.0 + ratio * ratio);
  }
  // This also covers x = y = 0, which returns 0 where the ratio would be 0/0.
  if (u == v) return u * 1.4142135623730951;
  const double ratio = u / v;
  return v * checked_sqrt(1.0 + ratio * ratio);
}

}  // namespace libfile
