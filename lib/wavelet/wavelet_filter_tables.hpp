// The constant low-pass tables of the wavelet filters.
#pragma once

#include <array>
#include <span>

namespace libfile {

// The filter codes that have a table: 4 to 20 (even), the extremal-phase
// filters of that length; 108 to 120 (even), the least-asymmetric filters of
// length code - 100. In the order in which PWTSET compares them.
inline constexpr std::array<int, 16> kWaveletFilterCodes = {4,  6,   8,   10,  12,  14,  16,  18,
                                                            20, 108, 110, 112, 114, 116, 118, 120};

// The low-pass coefficients of a filter code, coefficient 1 first, as stored in
// single precision; empty for a code without a table.
std::span<const float> wavelet_filter_table(int code);

}  // namespace libfile
