#include "numeric/invspmatr.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "numeric/length_limit.hpp"
#include "numeric/matrix_inverse.hpp"
#include "numeric/single_mantissa.hpp"
#include "numeric/single_precision_pi.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

using cfloat = std::complex<float>;

// An n x n real matrix stored by columns; element (a, b) counted from 1.
class Square {
 public:
  explicit Square(int n) : n_(n), v_(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0f) {}
  float& operator()(int a, int b) { return v_[index(a, b)]; }
  float operator()(int a, int b) const { return v_[index(a, b)]; }
  std::span<float> values() { return v_; }
  std::span<const float> values() const { return v_; }

 private:
  std::size_t index(int a, int b) const {
    return static_cast<std::size_t>(a - 1) + static_cast<std::size_t>(b - 1) * static_cast<std::size_t>(n_);
  }
  int n_;
  std::vector<float> v_;
};

// One matrix per lag: R_m at index m, A_k and B_k at index k - 1.
using Filters = std::vector<Square>;

void check_arguments(int k, int n, int l, std::size_t data_size, std::size_t result_size) {
  std::string problem;
  if (k < 1) {
    problem = "order " + std::to_string(k) + " is below 1";
  } else if (n < 1) {
    problem = "channel count " + std::to_string(n) + " is below 1";
  } else if (l < 0) {
    problem = "sample count " + std::to_string(l) + " is negative";
  } else if (data_size / static_cast<std::size_t>(n) < static_cast<std::size_t>(l) ||
             result_size / static_cast<std::size_t>(n) < static_cast<std::size_t>(n)) {
    problem = "arrays too short for " + std::to_string(n) + " channels";
  }
  if (!problem.empty()) throw FatalError("Fatal error: INVSPMATR: " + problem);
}

// sum / l, the sum rounded to single precision first. A sum beyond the single
// range keeps its exponent, so that a covariance within the range is not lost
// to the overflow of its sum.
float covariance(double sum, int l) {
  const float rounded = static_cast<float>(sum);
  if (!std::isinf(rounded) || std::isinf(sum)) return rounded / static_cast<float>(l);
  return static_cast<float>(single_mantissa(sum) / static_cast<float>(l));
}

// One n x n matrix per lag m = 0..k, by columns: the sums
// S_m(i, j) = sum_{t=m+1..l} x(i, t) x(j, t-m), carried in double.
using LaggedSums = std::vector<std::vector<double>>;

LaggedSums lagged_sums(int k, int n, int l, std::span<const float> data) {
  const auto channels = static_cast<std::size_t>(n);
  auto x = [&](int i, int t) {
    return data[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(t - 1) * channels];
  };
  LaggedSums sums;
  for (int m = 0; m <= k; ++m) {
    std::vector<double> sm;
    sm.reserve(channels * channels);
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= n; ++i) {
        double s = 0.0;
        for (int t = m + 1; t <= l; ++t) s += static_cast<double>(x(i, t)) * x(j, t - m);
        sm.push_back(s);
      }
    }
    sums.push_back(std::move(sm));
  }
  return sums;
}

// The even exponent s by which the covariances are scaled, 2^-s: the least
// that brings the largest magnitude below 2^120, or 0 when it lies below
// already. The largest covariance bounds the error covariances, so they and
// their inverses stay well within the single range. Scaling the data by
// 2^(-s/2) is exact, and scales the result by 2^s.
int covariance_scale_exponent(const LaggedSums& sums, int l) {
  constexpr int kLargestExponent = 119;
  double largest = 0.0;
  for (const std::vector<double>& sm : sums) {
    for (const double s : sm) largest = std::max(largest, std::abs(s));
  }
  largest /= l;
  if (!std::isfinite(largest) || largest < std::ldexp(1.0, kLargestExponent + 1)) return 0;
  return 2 * ((std::ilogb(largest) - kLargestExponent + 1) / 2);
}

// R_m(i, j) = (2^-s / l) S_m(i, j): the scaled sum rounded to single, then
// divided by l and rounded again.
Filters lagged_covariances(int n, int l, const LaggedSums& sums, int scale_exponent) {
  Filters r;
  for (const std::vector<double>& sm : sums) {
    Square rm(n);
    std::transform(sm.begin(), sm.end(), rm.values().begin(),
                   [&](double s) { return covariance(std::ldexp(s, -scale_exponent), l); });
    r.push_back(std::move(rm));
  }
  return r;
}

// Delta = R_p + sum_{k=1..p-1} A_k R_{p-k}, each lag's sum added in double.
Square partial_covariance(int n, int p, const Filters& r, const Filters& a) {
  Square delta = r[static_cast<std::size_t>(p)];
  for (int k = 1; k < p; ++k) {
    const Square& ak = a[static_cast<std::size_t>(k - 1)];
    const Square& rpk = r[static_cast<std::size_t>(p - k)];
    for (int row = 1; row <= n; ++row) {
      for (int col = 1; col <= n; ++col) {
        double s = delta(row, col);
        for (int c = 1; c <= n; ++c) s += static_cast<double>(ak(row, c)) * rpk(c, col);
        delta(row, col) = static_cast<float>(s);
      }
    }
  }
  return delta;
}

Square inverse(int n, const Square& m) {
  Square result(n);
  MATRINV(n, m.values(), result.values());
  return result;
}

// -Delta U^-1 when transposed is false, -Delta^T V^-1 when it is true.
Square reflection(int n, const Square& delta, bool transposed, const Square& inv) {
  Square result(n);
  for (int row = 1; row <= n; ++row) {
    for (int col = 1; col <= n; ++col) {
      double s = 0.0;
      for (int c = 1; c <= n; ++c) {
        const float d = transposed ? delta(c, row) : delta(row, c);
        s += static_cast<double>(d) * inv(c, col);
      }
      result(row, col) = static_cast<float>(-s);
    }
  }
  return result;
}

// target := target + left * right, the sum in double.
void add_product(int n, Square& target, const Square& left, const Square& right) {
  for (int row = 1; row <= n; ++row) {
    for (int col = 1; col <= n; ++col) {
      double s = target(row, col);
      for (int c = 1; c <= n; ++c) s += static_cast<double>(left(row, c)) * right(c, col);
      target(row, col) = static_cast<float>(s);
    }
  }
}

// A_k += A_p B°_{p-k} and B_k += B_p A°_{p-k}, k = 1..p-1, from the filters of
// order p - 1.
void raise_filters(int n, int p, Filters& a, Filters& b) {
  const Filters a_old = a, b_old = b;
  const Square& ap = a[static_cast<std::size_t>(p - 1)];
  const Square& bp = b[static_cast<std::size_t>(p - 1)];
  for (int k = 1; k < p; ++k) {
    add_product(n, a[static_cast<std::size_t>(k - 1)], ap, b_old[static_cast<std::size_t>(p - k - 1)]);
    add_product(n, b[static_cast<std::size_t>(k - 1)], bp, a_old[static_cast<std::size_t>(p - k - 1)]);
  }
}

// V += A_p Delta^T and U += B_p Delta.
void update_error_covariances(int n, Square& v, Square& u, const Square& ap, const Square& bp,
                              const Square& delta) {
  for (int row = 1; row <= n; ++row) {
    for (int col = 1; col <= n; ++col) {
      double sv = v(row, col), su = u(row, col);
      for (int c = 1; c <= n; ++c) {
        sv += static_cast<double>(ap(row, c)) * delta(col, c);
        su += static_cast<double>(bp(row, c)) * delta(c, col);
      }
      v(row, col) = static_cast<float>(sv);
      u(row, col) = static_cast<float>(su);
    }
  }
}

// A(w) = I + sum_k A_k E(k), E(k) = exp(-i k w) with k w formed in double and
// both parts stored in single; the element stored in single after every lag.
std::vector<cfloat> filter_at_frequency(int n, int k, float omega, const Filters& a) {
  std::vector<cfloat> phase;
  for (int lag = 1; lag <= k; ++lag) {
    const double angle = lag * static_cast<double>(omega);
    phase.emplace_back(static_cast<float>(std::cos(angle)), static_cast<float>(-std::sin(angle)));
  }
  std::vector<cfloat> aw(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  for (int col = 1; col <= n; ++col) {
    for (int row = 1; row <= n; ++row) {
      cfloat e(row == col ? 1.0f : 0.0f, 0.0f);
      for (int lag = 1; lag <= k; ++lag) {
        const double c = a[static_cast<std::size_t>(lag - 1)](row, col);
        const cfloat ph = phase[static_cast<std::size_t>(lag - 1)];
        e = cfloat(static_cast<float>(e.real() + c * ph.real()),
                   static_cast<float>(e.imag() + c * ph.imag()));
      }
      aw[static_cast<std::size_t>(row - 1) +
         static_cast<std::size_t>(col - 1) * static_cast<std::size_t>(n)] = e;
    }
  }
  return aw;
}

// result = 2 pi A(w)^H V^-1 A(w): the upper triangle summed in double, the
// lower triangle its conjugate.
void hermitian_form(int n, const std::vector<cfloat>& aw, const Square& vinv, std::span<cfloat> result) {
  auto at = [n](int row, int col) {
    return static_cast<std::size_t>(row - 1) +
           static_cast<std::size_t>(col - 1) * static_cast<std::size_t>(n);
  };
  for (int ra = 1; ra <= n; ++ra) {
    for (int rb = ra; rb <= n; ++rb) {
      double sr = 0.0, si = 0.0;
      for (int c = 1; c <= n; ++c) {
        const double cr = aw[at(c, ra)].real(), ci = aw[at(c, ra)].imag();
        for (int d = 1; d <= n; ++d) {
          const double dr = aw[at(d, rb)].real(), di = aw[at(d, rb)].imag();
          const double w = vinv(c, d);
          sr += w * (cr * dr + ci * di);
          si += w * (cr * di - ci * dr);
        }
      }
      result[at(ra, rb)] = cfloat(static_cast<float>(sr), static_cast<float>(si));
      if (rb != ra) result[at(rb, ra)] = std::conj(result[at(ra, rb)]);
    }
  }
  for (cfloat& e : result.first(at(n, n) + 1)) e = cfloat(e.real() * kTwoPiSingle, e.imag() * kTwoPiSingle);
}

// The result of covariances scaled by 2^-s, times 2^-s: exact where it is in
// the normal range.
void undo_covariance_scale(int scale_exponent, std::span<cfloat> result) {
  for (cfloat& x : result) {
    x = cfloat(std::ldexp(x.real(), -scale_exponent), std::ldexp(x.imag(), -scale_exponent));
  }
}

}  // namespace

void INVSPMATR(int k, int n, int l, std::span<const float> data, float omega, std::span<cfloat> result) {
  // A not-a-number passes this check and spoils every element of the result.
  if (omega <= 0.0f || omega >= kPiSingle) stop("Wrong frequency value !");
  refuse_beyond_length_limit("INVSPMATR", "order", k);
  refuse_beyond_length_limit("INVSPMATR", "channel count", n);
  refuse_beyond_length_limit("INVSPMATR", "sample count", l);
  check_arguments(k, n, l, data.size(), result.size());
  const LaggedSums sums = lagged_sums(k, n, l, data);
  const int scale_exponent = covariance_scale_exponent(sums, l);
  const Filters r = lagged_covariances(n, l, sums, scale_exponent);
  Square v = r[0], u = r[0];
  Filters a, b;
  for (int p = 1; p <= k; ++p) {
    const Square delta = partial_covariance(n, p, r, a);
    const Square vinv = inverse(n, v);
    const Square uinv = inverse(n, u);
    a.push_back(reflection(n, delta, false, uinv));
    b.push_back(reflection(n, delta, true, vinv));
    if (p >= 2) raise_filters(n, p, a, b);
    update_error_covariances(n, v, u, a.back(), b.back(), delta);
  }
  const Square vinv = inverse(n, v);
  inverse(n, u);
  hermitian_form(n, filter_at_frequency(n, k, omega, a), vinv, result);
  if (scale_exponent != 0) {
    undo_covariance_scale(scale_exponent,
                          result.first(static_cast<std::size_t>(n) * static_cast<std::size_t>(n)));
  }
}

}  // namespace libfile
