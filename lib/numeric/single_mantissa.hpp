// Rounding to single precision without the limits of the single range.
#pragma once

#include <cmath>
#include <limits>

namespace libfile {

// x rounded to the 24-bit mantissa of single precision and carried in double.
// Within the normal single range this is the value a float stores. Beyond it,
// where a float would overflow or lose bits to underflow, the mantissa is
// rounded alike and the exponent kept, so that scaling x by a power of two
// scales the result exactly. Zeros, infinities and not-a-numbers pass through.
inline double single_mantissa(double x) {
  const float stored = static_cast<float>(x);
  if (std::abs(x) >= std::numeric_limits<float>::min() && std::isfinite(stored)) return stored;
  if (x == 0.0 || !std::isfinite(x)) return stored;
  const int exponent = std::ilogb(x);
  return std::ldexp(static_cast<double>(static_cast<float>(std::ldexp(x, -exponent))), exponent);
}

}  // namespace libfile
