// Square root and logarithm that end the program on a domain error, as the
// platform's mathematical functions do.
#pragma once

namespace libfile {

// sqrt(x); throws MathDomainError for x < 0 or x not a number.
double checked_sqrt(double x);

// log(x); throws MathDomainError for x <= 0 or x not a number.
double checked_log(double x);

}  // namespace libfile
