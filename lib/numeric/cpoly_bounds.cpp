#include "numeric/cpoly_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "numeric/length_limit.hpp"
#include "runtime/checked_math.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

constexpr int kNewtonStepLimit = 100;

// pt(1) x^(k-1) + ... + pt(k) by Horner's rule.
double horner(std::span<const double> pt, double x) {
  double f = pt[0];
  for (std::size_t i = 1; i < pt.size(); ++i) f = f * x + pt[i];
  return f;
}

// Chops x by tenths while the polynomial stays positive (or not a number) at
// the chopped point; stops when that point is no longer positive and finite
// (an infinite x would never shrink).
double chop(std::span<const double> pt, double x) {
  for (;;) {
    const double trial = 0.1 * x;
    const double f = horner(pt, trial);
    if (f <= 0.0 || !(trial > 0.0) || std::isinf(trial)) return x;
    x = trial;
  }
}

// Newton steps from x towards the root; the quotient by (x - root) comes
// from the partial sums of Horner's rule kept in w.
double refine(std::span<const double> pt, std::span<double> w, double x) {
  const std::size_t k = pt.size();
  for (int step = 0; step < kNewtonStepLimit; ++step) {
    w[0] = pt[0];
    for (std::size_t i = 1; i < k; ++i) w[i] = w[i - 1] * x + pt[i];
    const double f = w[k - 1];
    const double df = horner(w.first(k - 1), x);
    const double dx = f / df;
    x = x - dx;
    if (std::abs(dx / x) <= 0.005) break;
  }
  return x;
}

}  // namespace

double CAUCHY(int k, std::span<double> pt, std::span<double> w) {
  refuse_beyond_length_limit("CAUCHY", "k", k);
  if (k < 2) throw FatalError("Fatal error: CAUCHY: count " + std::to_string(k) + " is below 2");
  const auto count = static_cast<std::size_t>(k);
  if (pt.size() < count || w.size() < count) {
    throw FatalError("Fatal error: CAUCHY: arrays shorter than the count " + std::to_string(k));
  }
  // pt(1..k) and the degree m = k - 1, 1-based in the formulas: pt(i) is pt[i - 1].
  const int m = k - 1;
  pt[count - 1] = -pt[count - 1];
  const double constant = std::abs(pt[count - 1]);
  double x = std::exp((checked_log(constant) - checked_log(pt[0])) / m);
  if (pt[count - 2] != 0.0) {
    const double newton_from_origin = constant / pt[count - 2];
    if (newton_from_origin < x) x = newton_from_origin;
  }
  const std::span<const double> poly = pt.first(count);
  x = chop(poly, x);
  return refine(poly, w.first(count), x);
}

double QSCALE(int k, std::span<const double> pt, double eta, double infin, double smalno, double base) {
  refuse_beyond_length_limit("QSCALE", "k", k);
  if (k < 0 || pt.size() < static_cast<std::size_t>(std::max(k, 0))) {
    throw FatalError("Fatal error: QSCALE: count " + std::to_string(k) + " is negative or exceeds the array");
  }
  const double hi = checked_sqrt(infin);
  const double lo = smalno / eta;
  double max = 0.0;
  double min = infin;
  for (const double x : pt.first(static_cast<std::size_t>(k))) {
    if (x > max) max = x;
    if (x != 0.0 && x < min) min = x;
  }
  if (min >= lo && max <= hi) return 1.0;
  const double x = lo / min;
  double sc;
  if (x > 1.0) {
    sc = x;
    if (infin / sc > max) sc = 1.0;
  } else {
    sc = 1.0 / (checked_sqrt(max) * checked_sqrt(min));
  }
  const double exponent = std::trunc(checked_log(sc) / checked_log(base) + 0.5);
  return std::pow(base, exponent);
}

}  // namespace libfile
