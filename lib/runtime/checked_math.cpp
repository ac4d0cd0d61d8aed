/*
 * Guards sqrt and log: a domain error throws MathDomainError rather than giving a not-a-number.
 */
#include "runtime/checked_math.hpp"

#include <cmath>

#include "runtime/termination.hpp"

namespace libfile {

double checked_sqrt(double x) {
  // Negated so that a not-a-number, which fails every comparison, is refused too.
  if (!(x >= 0.0)) {
    throw MathDomainError("Fatal error: square root of a negative number or of a not-a-number");
  }
  return std::sqrt(x);
}

double checked_log(double x) {
  if (!(x > 0.0)) {
    throw MathDomainError("Fatal error: logarithm of zero, of a negative number or of a not-a-number");
  }
  return std::log(x);
}

}  // namespace libfile
