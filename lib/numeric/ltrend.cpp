#include "numeric/ltrend.hpp"

#include <string>

#include "numeric/length_limit.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

// n times the slope of the least-squares line, from S1 = sum i x(i) and the
// mean a; n >= 2.
double slope_times_length(double r, double s1, double a) {
  return 12.0 * r * (s1 / (r * (r + 1.0)) - 0.5 * a) / (r - 1.0);
}

}  // namespace

void LTREND(std::span<float> x, int n) {
  if (n <= 0) return;
  refuse_beyond_length_limit("LTREND", "n", n);
  if (x.size() < static_cast<std::size_t>(n)) {
    throw FatalError("Fatal error: LTREND: array shorter than the length " + std::to_string(n));
  }
  const double r = n;
  double s0 = 0.0, s1 = 0.0;
  for (int i = 1; i <= n; ++i) {
    s0 += x[i - 1];
    s1 += i * static_cast<double>(x[i - 1]);
  }
  const double a = s0 / r;
  const double b = n > 1 ? slope_times_length(r, s1, a) : 0.0;
  const double c = a - (r + 1.0) * b / (2.0 * r);
  for (int i = 1; i <= n; ++i) {
    x[i - 1] = static_cast<float>((x[i - 1] - c) - i * b / r);
  }
}

}  // namespace libfile
