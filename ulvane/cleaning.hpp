// Cleaning of a real interval before its transform.
#pragma once

#include <span>

namespace ulvane {

// x(i) := x(i+1) - x(i) for i = 1..n-1, then x(n) := 0. Needs 1 <= n <= x.size().
void DIFFER(std::span<float> x, int n);

// One clipping pass: removes the mean of x and cuts values beyond three
// standard deviations to the threshold. Mean and sums in double; x stored in
// single. A not-a-number in x ends the run (MathDomainError) at the square root.
// x must not be empty.
void clip_pass(std::span<float> x);

// The four clipping passes, each cleaning x and then y.
void clip_outliers(std::span<float> x, std::span<float> y);

}  // namespace ulvane
