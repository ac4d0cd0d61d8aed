#include "numeric/cpoly.hpp"

#include <array>
#include <cmath>
#include <string>

#include "numeric/cpoly_arithmetic.hpp"
#include "numeric/cpoly_bounds.hpp"
#include "numeric/cpoly_evaluation.hpp"
#include "numeric/cpoly_refinement.hpp"
#include "numeric/length_limit.hpp"
#include "runtime/checked_math.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

constexpr int kCapacity = 100;
constexpr int kMaxDegree = kCapacity - 1;

using Coefficients = std::array<double, kCapacity>;

// The work area shared by the stage routines. Arrays are indexed from 0 here
// and from 1 in the comments: p(i) is pr[i - 1], pi[i - 1].
struct RootFinderArea {
  Coefficients pr{}, pi{};      // p(1..nn): the current polynomial, scaled, then deflated
  Coefficients hr{}, hi{};      // h(1..nn-1): the H polynomial
  Coefficients qpr{}, qpi{};    // partial sums of the last evaluation of P
  Coefficients qhr{}, qhi{};    // partial sums of the last evaluation of H
  Coefficients shr{}, shi{};    // saved H; also the moduli and the work array of CAUCHY
  double sr = 0.0, si = 0.0;    // shift s
  double tr = 0.0, ti = 0.0;    // correction t = -P(s)/H(s)
  double pvr = 0.0, pvi = 0.0;  // P(s)
  double are = 0.0;             // error bound of one addition
  double mre = 0.0;             // error bound of one multiplication
  double eta = 0.0;             // precision
  double infin = 0.0;           // largest number
  int nn = 0;                   // coefficient count: current degree + 1
  double relstp = 0.0;          // the last relative step |t|/|s| of VRSHFT; 0 at every CPOLY call
};
RootFinderArea g_area;

// The direction of the next shift, turned by 94 degrees before every use.
struct ShiftDirection {
  double xx = 0.70710678;
  double yy = -0.70710678;
  void turn() {
    constexpr double kCos = -0.069756474;
    constexpr double kSin = 0.99756405;
    const double next_xx = kCos * xx - kSin * yy;
    yy = kSin * xx + kCos * yy;
    xx = next_xx;
  }
};

RootFinderArea& area_with_polynomial(const char* routine) {
  if (g_area.nn < 2 || g_area.nn > kCapacity) {
    throw FatalError(std::string("Fatal error: ") + routine +
                     ": the work area holds no polynomial of degree 1 or more");
  }
  return g_area;
}

std::span<double> first(Coefficients& a, int count) { return std::span<double>(a.data(), count); }

// P at s: partial sums into qp, value into P(s).
void evaluate_p(RootFinderArea& g) {
  POLYEV(g.nn, g.sr, g.si, first(g.pr, g.nn), first(g.pi, g.nn), first(g.qpr, g.nn), first(g.qpi, g.nn),
         g.pvr, g.pvi);
}

void save_h(RootFinderArea& g) {
  for (int i = 0; i < g.nn - 1; ++i) {
    g.shr[i] = g.hr[i];
    g.shi[i] = g.hi[i];
  }
}

void restore_h(RootFinderArea& g) {
  for (int i = 0; i < g.nn - 1; ++i) {
    g.hr[i] = g.shr[i];
    g.hi[i] = g.shi[i];
  }
}

void store_moduli(RootFinderArea& g) {
  for (int i = 0; i < g.nn; ++i) g.shr[i] = CMOD(g.pr[i], g.pi[i]);
}

// Scales p so that its coefficient moduli lie in a safe range; false when a
// coefficient is infinite afterwards (given so, or overflowed by the factor
// when the moduli span more than the double range), which the shifts cannot
// work with.
bool scale_coefficients(RootFinderArea& g, double smalno, double base) {
  store_moduli(g);
  const double factor = QSCALE(g.nn, first(g.shr, g.nn), g.eta, g.infin, smalno, base);
  if (factor != 1.0) {
    for (int i = 0; i < g.nn; ++i) {
      g.pr[i] = factor * g.pr[i];
      g.pi[i] = factor * g.pi[i];
    }
  }
  for (int i = 0; i < g.nn; ++i) {
    if (std::isinf(g.pr[i]) || std::isinf(g.pi[i])) return false;
  }
  return true;
}

// Up to two passes of stage 1 and nine shifts on the circle of the Cauchy
// bound; true when one of them converged to the zero (zr, zi).
bool find_one_zero(RootFinderArea& g, ShiftDirection& direction, double& zr, double& zi) {
  store_moduli(g);
  const double bound = CAUCHY(g.nn, first(g.shr, g.nn), first(g.shi, g.nn));
  for (int pass = 1; pass <= 2; ++pass) {
    NOSHFT(5);
    for (int shift = 1; shift <= 9; ++shift) {
      direction.turn();
      g.sr = bound * direction.xx;
      g.si = bound * direction.yy;
      int converged = 0;
      FXSHFT(10 * shift, zr, zi, converged);
      if (converged != 0) return true;
    }
  }
  return false;
}

// p := the quotient left by the last evaluation of P, one degree lower.
void deflate(RootFinderArea& g) {
  --g.nn;
  for (int i = 0; i < g.nn; ++i) {
    g.pr[i] = g.qpr[i];
    g.pi[i] = g.qpi[i];
  }
}

void require_lengths(std::span<const double> opr, std::span<const double> opi, int degree,
                     std::span<double> zeror, std::span<double> zeroi) {
  const auto count = static_cast<std::size_t>(degree);
  if (opr.size() < count + 1 || opi.size() < count + 1 || zeror.size() < count || zeroi.size() < count) {
    throw FatalError("Fatal error: CPOLY: arrays too short for degree " + std::to_string(degree));
  }
}

}  // namespace

void CPOLY(std::span<const double> opr, std::span<const double> opi, int degree, std::span<double> zeror,
           std::span<double> zeroi, int& fail) {
  if (degree > kMaxDegree) stop("The power value is too big !");
  if (degree < 0) {
    fail = 1;
    return;
  }
  require_lengths(opr, opi, degree, zeror, zeroi);
  RootFinderArea& g = g_area;
  double smalno, base;
  MCON(g.eta, g.infin, smalno, base);
  g.are = g.eta;
  g.mre = 2.8284271247461903 * g.eta;
  g.relstp = 0.0;
  ShiftDirection direction;
  fail = 0;
  // Zero positions are 1-based in the comments: position j is zeror[j - 1].
  int nn = degree + 1;
  if (opr[0] == 0.0 && opi[0] == 0.0) {
    fail = 1;
    return;
  }
  while (opr[nn - 1] == 0.0 && opi[nn - 1] == 0.0) {  // a zero at the origin, at position degree - nn + 2
    zeror[degree - nn + 1] = 0.0;
    zeroi[degree - nn + 1] = 0.0;
    --nn;
  }
  const int nonzero_count = nn;  // coefficients left when the zeros at the origin are taken off
  g.nn = nn;
  for (int i = 0; i < nn; ++i) {
    g.pr[i] = opr[i];
    g.pi[i] = opi[i];
  }
  if (!scale_coefficients(g, smalno, base)) {
    fail = 1;
    return;
  }
  while (g.nn > 2) {
    double zr = 0.0, zi = 0.0;
    if (!find_one_zero(g, direction, zr, zi)) {
      fail = 1;
      return;
    }
    zeror[degree - g.nn + 1] = zr;
    zeroi[degree - g.nn + 1] = zi;
    deflate(g);
  }
  if (g.nn == 2) CDIVID(-g.pr[1], -g.pi[1], g.pr[0], g.pi[0], zeror[degree - 1], zeroi[degree - 1]);
  // The method ends here. Deflation can cost the later zeros their accuracy,
  // so each zero is checked on the given polynomial (without its zeros at the
  // origin, which are exact) and the failing ones are refined together.
  if (nonzero_count < 2) return;
  const auto count = static_cast<std::size_t>(nonzero_count);
  const auto origin = static_cast<std::size_t>(degree) + 1 - count;  // zeros at the origin
  if (!check_and_refine_zeros(opr.first(count), opi.first(count), zeror.subspan(origin, count - 1),
                              zeroi.subspan(origin, count - 1))) {
    fail = 1;
  }
}

void NOSHFT(int l) {
  refuse_beyond_length_limit("NOSHFT", "l", l);
  RootFinderArea& g = area_with_polynomial("NOSHFT");
  // h(i) is hr[i - 1]; n = nn, m = n - 1 as in the formulas.
  const int n = g.nn;
  const int m = n - 1;
  for (int i = 1; i <= m; ++i) {
    const double factor = n - i;
    g.hr[i - 1] = factor * g.pr[i - 1] / m;
    g.hi[i - 1] = factor * g.pi[i - 1] / m;
  }
  for (int step = 0; step < l; ++step) {
    if (CMOD(g.hr[m - 1], g.hi[m - 1]) <= g.eta * 10.0 * CMOD(g.pr[m - 1], g.pi[m - 1])) {
      for (int j = m; j >= 2; --j) {
        g.hr[j - 1] = g.hr[j - 2];
        g.hi[j - 1] = g.hi[j - 2];
      }
      g.hr[0] = 0.0;
      g.hi[0] = 0.0;
    } else {
      CDIVID(-g.pr[n - 1], -g.pi[n - 1], g.hr[m - 1], g.hi[m - 1], g.tr, g.ti);
      for (int j = m; j >= 2; --j) {
        const double t1 = g.hr[j - 2];
        const double t2 = g.hi[j - 2];
        g.hr[j - 1] = g.tr * t1 - g.ti * t2 + g.pr[j - 1];
        g.hi[j - 1] = g.tr * t2 + g.ti * t1 + g.pi[j - 1];
      }
      g.hr[0] = g.pr[0];
      g.hi[0] = g.pi[0];
    }
  }
}

void FXSHFT(int l, double& zr, double& zi, int& converged) {
  refuse_beyond_length_limit("FXSHFT", "l", l);
  RootFinderArea& g = area_with_polynomial("FXSHFT");
  evaluate_p(g);
  bool testing = true;
  bool passed_once = false;
  int flag = 0;
  CALCT(flag);
  for (int j = 1; j <= l; ++j) {
    const double old_tr = g.tr;
    const double old_ti = g.ti;
    NEXTH(flag);
    CALCT(flag);
    zr = g.sr + g.tr;
    zi = g.si + g.ti;
    if (flag != 0 || !testing || j == l) continue;
    // The weak test passes unless the change of t is at least half |z|.
    if (CMOD(g.tr - old_tr, g.ti - old_ti) >= 0.5 * CMOD(zr, zi)) {
      passed_once = false;
      continue;
    }
    if (!passed_once) {
      passed_once = true;
      continue;
    }
    save_h(g);
    const double saved_sr = g.sr;
    const double saved_si = g.si;
    VRSHFT(10, zr, zi, converged);
    if (converged != 0) return;
    testing = false;
    restore_h(g);
    g.sr = saved_sr;
    g.si = saved_si;
    evaluate_p(g);
    CALCT(flag);
  }
  VRSHFT(10, zr, zi, converged);
}

void VRSHFT(int l, double& zr, double& zi, int& converged) {
  refuse_beyond_length_limit("VRSHFT", "l", l);
  RootFinderArea& g = area_with_polynomial("VRSHFT");
  converged = 0;
  bool cluster_step_done = false;
  double omp = 0.0;
  g.sr = zr;
  g.si = zi;
  for (int i = 1; i <= l; ++i) {
    evaluate_p(g);
    const double mp = CMOD(g.pvr, g.pvi);
    const double ms = CMOD(g.sr, g.si);
    if (!(mp > 20.0 * ERREV(g.nn, first(g.qpr, g.nn), first(g.qpi, g.nn), ms, mp, g.are, g.mre))) {
      converged = 1;
      zr = g.sr;
      zi = g.si;
      return;
    }
    if (i == 1) {
      omp = mp;
    } else if (cluster_step_done || mp < omp || g.relstp >= 0.05) {
      if (mp * 0.1 > omp) return;
      omp = mp;
    } else {
      // Stalled, most likely near a cluster of zeros: one step off the line.
      cluster_step_done = true;
      const double tp = g.relstp < g.eta ? g.eta : g.relstp;
      const double q = checked_sqrt(tp);
      const double next_sr = g.sr * (q + 1.0) - g.si * q;
      g.si = g.sr * q + g.si * (q + 1.0);
      g.sr = next_sr;
      evaluate_p(g);
      int flag = 0;
      for (int j = 0; j < 5; ++j) {
        CALCT(flag);
        NEXTH(flag);
      }
      omp = g.infin;
    }
    int flag = 0;
    CALCT(flag);
    NEXTH(flag);
    CALCT(flag);
    if (flag == 0) {
      g.relstp = CMOD(g.tr, g.ti) / CMOD(g.sr, g.si);
      g.sr = g.sr + g.tr;
      g.si = g.si + g.ti;
    }
  }
}

void CALCT(int& flag) {
  RootFinderArea& g = area_with_polynomial("CALCT");
  const int m = g.nn - 1;
  double hvr, hvi;
  POLYEV(m, g.sr, g.si, first(g.hr, m), first(g.hi, m), first(g.qhr, m), first(g.qhi, m), hvr, hvi);
  flag = CMOD(hvr, hvi) <= g.are * 10.0 * CMOD(g.hr[m - 1], g.hi[m - 1]) ? 1 : 0;
  if (flag == 0) {
    CDIVID(-g.pvr, -g.pvi, hvr, hvi, g.tr, g.ti);
  } else {
    g.tr = 0.0;
    g.ti = 0.0;
  }
}

void NEXTH(int flag) {
  RootFinderArea& g = area_with_polynomial("NEXTH");
  // h(j) is hr[j - 1]; m = nn - 1 as in the formulas.
  const int m = g.nn - 1;
  if (flag == 0) {
    for (int j = 2; j <= m; ++j) {
      const double t1 = g.qhr[j - 2];
      const double t2 = g.qhi[j - 2];
      g.hr[j - 1] = g.tr * t1 - g.ti * t2 + g.qpr[j - 1];
      g.hi[j - 1] = g.tr * t2 + g.ti * t1 + g.qpi[j - 1];
    }
    g.hr[0] = g.qpr[0];
    g.hi[0] = g.qpi[0];
  } else {
    for (int j = 2; j <= m; ++j) {
      g.hr[j - 1] = g.qhr[j - 2];
      g.hi[j - 1] = g.qhi[j - 2];
    }
    g.hr[0] = 0.0;
    g.hi[0] = 0.0;
  }
}

}  // namespace libfile
