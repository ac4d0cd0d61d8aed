// The 15-character general numeric field with 6 significant digits that every
// result file uses.
//
// The value is rounded to 6 significant digits, to nearest from its exact
// binary value, ties to even. A magnitude that rounds into [0.1, 1e6) is
// written in fixed form in 11 columns followed by four blanks
// ("    1.23457    "); zero, of either sign, as "    0.00000    ";
// every other value as a mantissa 0.dddddd with a two-digit exponent
// ("   0.123457E+07"). Infinities are written "       Infinity" and
// "      -Infinity", not-a-numbers "            NaN".
#pragma once

#include <cstddef>
#include <string>

namespace libfile {

inline constexpr std::size_t kNumericFieldWidth = 15;

// Writes the field for `x` into out[0..14] (no terminating null).
void format_numeric_field(float x, char* out);

// Appends the field for `x` to `record`.
void append_numeric_field(std::string& record, float x);

}  // namespace libfile
