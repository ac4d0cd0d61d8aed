#include "estimates.hpp"

#include <cmath>
#include <limits>

#include "numeric/single_precision_pi.hpp"
#include "runtime/checked_math.hpp"

namespace pendrix {

namespace {

// |c + i q|^2 rounded to single; kept in double when that rounding would
// overflow or fall below the normal range, so that large and small finite
// spectra still give a full-precision coherence and phase.
double squared_magnitude(float c, float q) {
  const double m2 = static_cast<double>(c) * c + static_cast<double>(q) * q;
  const float rounded = static_cast<float>(m2);
  const bool overflows = std::isinf(rounded) && std::isfinite(m2);
  const bool underflows = m2 > 0.0 && rounded < std::numeric_limits<float>::min();
  return overflows || underflows ? m2 : rounded;
}

// The angle of (cs, sn), from -pi/2 to 3pi/2.
float phase(float cs, float sn) {
  const float fi = static_cast<float>(std::atan(static_cast<double>(sn) / cs));
  if ((fi >= 0.0f && sn < 0.0f) || (fi <= 0.0f && cs < 0.0f)) {
    return static_cast<float>(static_cast<double>(fi) + libfile::kPiSingle);
  }
  return fi;
}

}  // namespace

BinEstimate estimate_bin(float sxx, float syy, float c, float q, bool input_is_x) {
  BinEstimate e;
  const float d = input_is_x ? sxx : syy;
  float hr = 0.0f, hi = 0.0f;
  if (d > 0.0f) {
    hr = c / d;
    hi = q / d;
  }
  const double m2 = squared_magnitude(c, q);
  const double mag = libfile::checked_sqrt(m2);
  const double product = static_cast<double>(sxx) * syy;
  e.gamma2 = product > 0.0 ? static_cast<float>(m2 / product) : 0.0f;
  if (mag > 0.0) {
    e.sin = static_cast<float>(q / mag);
    e.cos = static_cast<float>(c / mag);
  }
  e.fi = phase(e.cos, e.sin);
  e.amp =
      static_cast<float>(libfile::checked_sqrt(static_cast<double>(hr) * hr + static_cast<double>(hi) * hi));
  return e;
}

}  // namespace pendrix
