// The estimates of one frequency bin from its smoothed spectra.
#pragma once

namespace pendrix {

struct BinEstimate {
  float gamma2 = 0.0f;  // squared coherence
  float amp = 0.0f;     // amplitude of the transfer function
  float cos = 1.0f;     // cosine and sine of its phase
  float sin = 0.0f;
  float fi = 0.0f;  // phase in radians, from -pi/2 to 3pi/2
};

// sxx, syy: the smoothed auto-spectra; c, q: the real and imaginary parts of the
// cross-spectrum of the output with the input. The transfer function is
// (c + i q) / input auto-spectrum, 0 where that is not positive; the
// coherence is (c^2 + q^2) / (sxx syy), 0 where the product is not positive;
// a zero cross-spectrum has Cos = 1 and Sin = 0. A not-a-number that reaches a
// square root ends the run (MathDomainError).
BinEstimate estimate_bin(float sxx, float syy, float c, float q, bool input_is_x);

}  // namespace pendrix
