#include "numeric/ortsmooth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "numeric/length_limit.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

// Vectors over the n points, one per power; row k - 1 of a table holds k.
using Table = std::vector<std::vector<double>>;

// (x - centre) / range with the centre and length of the range of x. Where
// the sum or the difference of the extremes overflows, every abscissa is
// halved first: the quotients are those the unlimited range would give.
std::vector<double> scaled_abscissae(std::span<const double> x) {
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
  std::vector<double> u;
  u.reserve(x.size());
  for (const double v : x) u.push_back((v * half - centre) / range);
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

// m(k, i) = u(i)^(k-1), k = 1..degree+1, with m(1, i) = 1 exactly.
Table monomials(int degree, const std::vector<double>& u) {
  Table m;
  // A 64-bit power: degree + 1 does not overflow at the largest degree.
  for (std::int64_t power = 0; power <= degree; ++power) {
    std::vector<double> row;
    row.reserve(u.size());
    for (const double v : u) row.push_back(power == 0 ? 1.0 : std::pow(v, static_cast<double>(power)));
    m.push_back(std::move(row));
  }
  return m;
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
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
  x = x.first(points);
  y = y.first(points);
  // Exact power-of-two scaling of the ordinates, undone on the fitted values.
  const double scale = ordinate_scale(y);
  std::vector<double> ordinates;
  ordinates.reserve(points);
  for (const double v : y) ordinates.push_back(v * scale);
  const Table m = monomials(p, scaled_abscissae(x));
  Table q;
  std::vector<double> norm, coefficient;
  for (const std::vector<double>& mk : m) {
    // Classical Gram-Schmidt: every projection is that of the monomial itself.
    std::vector<double> w = mk;
    for (std::size_t j = 0; j < q.size(); ++j) {
      const double g = -(dot(mk, q[j]) / norm[j]);
      for (std::size_t i = 0; i < points; ++i) w[i] += g * q[j][i];
    }
    norm.push_back(dot(w, w));
    coefficient.push_back(dot(ordinates, w) / norm.back());
    q.push_back(std::move(w));
  }
  for (std::size_t i = 0; i < points; ++i) {
    double fitted = 0.0;
    for (std::size_t k = 0; k < q.size(); ++k) fitted += coefficient[k] * q[k][i];
    s[i] = fitted / scale;
  }
}

}  // namespace libfile
