#include "numeric/ortsmooth.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "numeric/length_limit.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

using Vector = std::vector<double>;

// (x - centre) / range with the centre and length of the range of x; all 0
// when the abscissae are all equal. Where the sum or the difference of the
// extremes overflows, every abscissa is halved first: the quotients are those
// the unlimited range would give.
Vector scaled_abscissae(std::span<const double> x) {
  double low = x[0], high = x[0];
  for (const double v : x) {
    if (v < low) low = v;
    if (v > high) high = v;
  }
  const double half = std::isfinite(low + high) && std::isfinite(high - low) ? 1.0 : 0.5;
  low *= half;
  high *= half;
  const double centre = (low + high) * 0.5;
  const double range = high - low;
  Vector u;
  u.reserve(x.size());
  for (const double v : x) u.push_back(range == 0.0 ? 0.0 : (v * half - centre) / range);
  return u;
}

// The power of two that brings the largest ordinate to [1, 2) when it lies
// outside 2^-512..2^512, where sums of products with the basis could leave the
// range of double (at most 2^1023, for subnormal ordinates); 1 otherwise (and
// for ordinates all zero or not finite).
double ordinate_scale(std::span<const double> y) {
  double largest = 0.0;
  for (const double v : y) largest = std::max(largest, std::abs(v));
  constexpr double kLow = 0x1p-512, kHigh = 0x1p512;
  if (!std::isfinite(largest) || largest == 0.0 || (largest >= kLow && largest <= kHigh)) return 1.0;
  return std::ldexp(1.0, std::min(-std::ilogb(largest), 1023));
}

double dot(const Vector& a, const Vector& b) {
  double s = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

// One modified Gram-Schmidt pass: removes from w its components along the
// orthonormal vectors basis[first..].
void project_out(Vector& w, const std::vector<Vector>& basis, std::size_t first) {
  for (std::size_t j = first; j < basis.size(); ++j) {
    const double g = dot(w, basis[j]);
    for (std::size_t i = 0; i < w.size(); ++i) w[i] -= g * basis[j][i];
  }
}

// An orthonormal basis of the polynomials of degree at most `degree` over the
// points u: the constant, then each vector u * q(k-1) orthogonalised by the
// three-term recurrence (the last two vectors) and once more against all of
// them. When that second pass removes half or more of what the first left,
// the first left only rounding: u * q(k-1) lies in the span already built,
// the polynomials over these points are exhausted (as many vectors as
// distinct abscissae) and the basis ends.
std::vector<Vector> orthonormal_polynomials(std::size_t degree, const Vector& u) {
  std::vector<Vector> basis;
  basis.emplace_back(u.size(), 1.0 / std::sqrt(static_cast<double>(u.size())));
  while (basis.size() <= degree) {
    Vector w(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) w[i] = u[i] * basis.back()[i];
    project_out(w, basis, basis.size() - std::min<std::size_t>(basis.size(), 2));
    const double recurrence_norm = std::sqrt(dot(w, w));
    project_out(w, basis, 0);
    const double norm = std::sqrt(dot(w, w));
    if (norm <= 0.5 * recurrence_norm) break;
    for (double& v : w) v /= norm;
    basis.push_back(std::move(w));
  }
  return basis;
}

// The projection of y on the orthonormal basis.
Vector projection(const std::vector<Vector>& basis, const Vector& y) {
  Vector s(y.size(), 0.0);
  for (const Vector& q : basis) {
    const double c = dot(y, q);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] += c * q[i];
  }
  return s;
}

// The mean of y over each set of equal abscissae, in the order of the points:
// the projection on the polynomials of degree n - 1 or more.
Vector means_over_equal_abscissae(std::span<const double> x, const Vector& y) {
  std::vector<std::size_t> order(x.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
  Vector s(y.size());
  for (std::size_t first = 0; first < order.size();) {
    std::size_t last = first + 1;
    double sum = y[order[first]];
    for (; last < order.size() && x[order[last]] == x[order[first]]; ++last) sum += y[order[last]];
    const double mean = sum / static_cast<double>(last - first);
    for (std::size_t k = first; k < last; ++k) s[order[k]] = mean;
    first = last;
  }
  return s;
}

bool all_finite(std::span<const double> x) {
  return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

Vector fitted_values(int p, std::span<const double> x, const Vector& y) {
  const std::size_t points = x.size();
  if (p < 0) return Vector(points, 0.0);
  if (p >= 1 && !all_finite(x)) return Vector(points, std::numeric_limits<double>::quiet_NaN());
  const auto degree = static_cast<std::size_t>(p);
  if (degree + 1 >= points) return means_over_equal_abscissae(x, y);
  return projection(orthonormal_polynomials(degree, scaled_abscissae(x)), y);
}

}  // namespace

void ORTSMOOTH(int n, int p, std::span<const double> x, std::span<const double> y, std::span<double> s) {
  refuse_beyond_length_limit("ORTSMOOTH", "point count", n);
  refuse_beyond_length_limit("ORTSMOOTH", "degree", p);
  if (n < 1) return;
  const auto points = static_cast<std::size_t>(n);
  if (x.size() < points || y.size() < points || s.size() < points) {
    throw FatalError("Fatal error: ORTSMOOTH: arrays too short for " + std::to_string(n) + " points");
  }
  // Exact power-of-two scaling of the ordinates, undone on the fitted values.
  const double scale = ordinate_scale(y.first(points));
  Vector ordinates;
  ordinates.reserve(points);
  for (const double v : y.first(points)) ordinates.push_back(v * scale);
  const Vector fitted = fitted_values(p, x.first(points), ordinates);
  for (std::size_t i = 0; i < points; ++i) s[i] = fitted[i] / scale;
}

}  // namespace libfile
