// First differences, a cleaning of real intervals before their transform.
#pragma once

#include <span>

namespace ulvane {

// x(i) := x(i+1) - x(i) for i = 1..n-1, then x(n) := 0. Needs 1 <= n <= x.size().
void DIFFER(std::span<float> x, int n);

}  // namespace ulvane
