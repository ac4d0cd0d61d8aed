/*
 * Evaluates a complex polynomial by Horner's rule, keeping every partial sum, and turns those
 * partial sums into a bound on the rounding error of that evaluation. Each entry point first
 * checks its count and array lengths through require_count. ERREV reads the q arrays that POLYEV
 * filled, so POLYEV runs first on the same arrays.
 */
#include "numeric/cpoly_evaluation.hpp"

#include <algorithm>
#include <string>

#include "numeric/cpoly_arithmetic.hpp"
#include "numeric/length_limit.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

void require_count(const char* routine, int k, std::size_t shortest) {
  refuse_beyond_length_limit(routine, "k", k);
  if (k < 1)
    throw FatalError(std::string("Fatal error: ") + routine + ": count " + std::to_string(k) + " is below 1");
  if (shortest < static_cast<std::size_t>(k)) {
    throw FatalError(std::string("Fatal error: ") + routine + ": arrays shorter than the count " +
                     std::to_string(k));
  }
}

}  // namespace

void POLYEV(int k, double sr, double si, std::span<const double> cr, std::span<const double> ci,
            std::span<double> qr, std::span<double> qi, double& vr, double& vi) {
  require_count("POLYEV", k, std::min({cr.size(), ci.size(), qr.size(), qi.size()}));
  qr[0] = cr[0];
  qi[0] = ci[0];
  double pr = cr[0];
  double pi = ci[0];
  for (int i = 1; i < k; ++i) {
    // The new real part waits in next_re because the imaginary update on the next line still needs
    // the old pr.
    const double next_re = pr * sr - pi * si + cr[i];
    pi = pr * si + pi * sr + ci[i];
    pr = next_re;
    qr[i] = pr;
    qi[i] = pi;
  }
  vr = pr;
  vi = pi;
}

double ERREV(int k, std::span<const double> qr, std::span<const double> qi, double ms, double mp, double are,
             double mre) {
  require_count("ERREV", k, std::min(qr.size(), qi.size()));
  double e = CMOD(qr[0], qi[0]) * mre / (are + mre);
  // The loop starts again at q(1), so q(1) enters twice: once as the starting term, scaled by mre
  // / (are + mre), and once as the first term of the loop.
  for (int i = 0; i < k; ++i) e = e * ms + CMOD(qr[i], qi[i]);
  return e * (are + mre) - mp * mre;
}

}  // namespace libfile
