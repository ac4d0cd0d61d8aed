/*
 * Solves a complex linear system in place from a packed lower triangle held in a. factorise
 * overwrites a with unit-lower factors and real pivots. forward_substitute and back_substitute
 * then turn b into the solution. CHOLESKY first checks the order and the array lengths, then runs
 * the three steps in that order. The reciprocal pivot passes from a column's diagonal step to that
 * column's lower entries through g_state.
 */
#include "numeric/cholesky.hpp"

#include <string>

#include "numeric/length_limit.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

// The reciprocal of the last pivot, between the steps of one call.
struct CholeskyState {
  float reciprocal_pivot = 0.0f;
};
// Shared by every call; factorise sets it at each diagonal before the lower entries of the same
// column read it.
CholeskyState g_state;

using cfloat = std::complex<float>;

// G(i, j), i >= j, 1-based: the value stored at position j + i(i-1)/2.
inline cfloat& g(std::span<cfloat> a, int i, int j) {
  const auto row = static_cast<std::size_t>(i);
  // Example: G(3, 2) sits at index 1 + 3 = 4, after row 1 (one entry) and row 2 (two entries).
  return a[static_cast<std::size_t>(j - 1) + row * (row - 1) / 2];
}

// Returns false when the factorisation failed (istat = -1).
bool factorise(int n, float eps, std::span<cfloat> a, int& istat) {
  for (int j = 1; j <= n; ++j) {
    // Taken from the diagonal as passed in, before the i == j step below overwrites it.
    const float threshold = static_cast<float>(std::abs(static_cast<double>(eps) * g(a, j, j).real()));
    for (int i = j; i <= n; ++i) {
      double cr = g(a, i, j).real(), ci = g(a, i, j).imag();
      for (int l = j - 1; l >= 1; --l) {
        const double d = g(a, l, l).real();
        const double pr = g(a, i, l).real() * d, pi = g(a, i, l).imag() * d;
        const double qr = g(a, j, l).real(), qi = -static_cast<double>(g(a, j, l).imag());
        cr -= pr * qr - pi * qi;
        ci -= pr * qi + pi * qr;
      }
      if (i == j) {
        // Written negated so that a NaN pivot also fails; a is then left partly factorised and b
        // is not touched.
        if (!(cr >= kSmallestPivot)) {
          istat = -1;
          return false;
        }
        // Only the first column whose pivot is no more than eps times its original diagonal is
        // kept; later weak pivots leave istat as it is.
        if (!(cr > threshold) && istat <= 0) istat = j;
        g(a, j, j) = cfloat(static_cast<float>(cr), 0.0f);
        g_state.reciprocal_pivot = static_cast<float>(1.0 / cr);
      } else {
        const double r = g_state.reciprocal_pivot;
        g(a, i, j) = cfloat(static_cast<float>(cr * r), static_cast<float>(ci * r));
      }
    }
  }
  return true;
}

// conj(W) y = b.
void forward_substitute(int n, std::span<cfloat> a, std::span<cfloat> b) {
  for (int j = 2; j <= n; ++j) {
    double sr = b[j - 1].real(), si = b[j - 1].imag();
    for (int l = j - 1; l >= 1; --l) {
      const double gr = g(a, j, l).real(), gi = -static_cast<double>(g(a, j, l).imag());
      const double br = b[l - 1].real(), bi = b[l - 1].imag();
      sr -= gr * br - gi * bi;
      si -= gr * bi + gi * br;
    }
    b[j - 1] = cfloat(static_cast<float>(sr), static_cast<float>(si));
  }
}

// W^T x = D^-1 y.
void back_substitute(int n, std::span<cfloat> a, std::span<cfloat> b) {
  for (int j = n; j >= 1; --j) {
    const double d = g(a, j, j).real();
    double sr = b[j - 1].real() / d, si = b[j - 1].imag() / d;
    for (int l = j + 1; l <= n; ++l) {
      const double gr = g(a, l, j).real(), gi = g(a, l, j).imag();
      const double br = b[l - 1].real(), bi = b[l - 1].imag();
      sr -= gr * br - gi * bi;
      si -= gr * bi + gi * br;
    }
    b[j - 1] = cfloat(static_cast<float>(sr), static_cast<float>(si));
  }
}

}  // namespace

void CHOLESKY(int n, float eps, std::span<cfloat> a, std::span<cfloat> b, int& istat) {
  refuse_beyond_length_limit("CHOLESKY", "n", n);
  if (n < 1) throw FatalError("Fatal error: CHOLESKY: order " + std::to_string(n) + " is below 1");
  if (a.size() < packed_size(n) || b.size() < static_cast<std::size_t>(n)) {
    throw FatalError("Fatal error: CHOLESKY: arrays too short for order " + std::to_string(n));
  }
  // A positive istat after the call still comes with a solution in b; only -1 means b was not
  // solved.
  istat = 0;
  if (!factorise(n, eps, a, istat)) return;
  forward_substitute(n, a, b);
  back_substitute(n, a, b);
}

}  // namespace libfile
