// The cosine taper of both ends of an interval.
#pragma once

#include <span>
#include <vector>

namespace ulvane {

// The ramp of m values rising from 0 to 1: W(i) = (1 - cos((i-1) c)) / 2 with
// c = pi / (m - 1) rounded to single precision. A ramp of one value (m = 1,
// where c would be 0/0) is {0}: the end samples are zeroed as for every longer
// ramp. m <= 0 gives no ramp.
std::vector<float> make_ramp(int m);

// Multiplies a(i), b(i), a(n+1-i), b(n+1-i) by w(i), i = 1..w.size(), in that
// order. Needs 2 * w.size() <= n <= a.size(), b.size().
void SMOOCOS(std::span<const float> w, int n, std::span<float> a, std::span<float> b);

}  // namespace ulvane
