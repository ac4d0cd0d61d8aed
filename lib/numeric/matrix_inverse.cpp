#include "numeric/matrix_inverse.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "numeric/length_limit.hpp"
#include "numeric/single_mantissa.hpp"
#include "runtime/console.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

// Element (i, j), both counted from 1, of an n x n matrix stored by columns.
template <class Element>
class ColumnMajor {
 public:
  ColumnMajor(std::span<Element> a, int n) : a_(a), n_(static_cast<std::size_t>(n)) {}
  Element& operator()(int i, int j) const {
    return a_[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * n_];
  }

 private:
  std::span<Element> a_;
  std::size_t n_;
};

std::size_t square(int n) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n); }

// The elimination in single precision. It notes when a stored value leaves
// the normal single range: a pivot that is not finite, or a value that
// overflows or is rounded to a subnormal or to zero. Ratios to the pivot, where
// rows of far apart scales show first, are always watched; the updates of the
// other columns only for a matrix with elements beyond 2^-60..2^60, since the
// watch costs their loop its speed. Overflows elsewhere leave values that are
// not finite in the result.
class SingleStore {
 public:
  using Element = float;
  explicit SingleStore(bool watch_updates) : watch_updates_(watch_updates) {}
  double reciprocal(float pivot) {
    left_range_ |= !std::isfinite(pivot);
    return 1.0 / pivot;
  }
  // A ratio of the pivot column.
  float operator()(double x) {
    left_range_ |= leaves_range(x);
    return static_cast<float>(x);
  }
  // target(i) := target(i) - f pivot(i), i = 1..n.
  void subtract(float* target, const float* pivot, double f, int n) {
    if (!watch_updates_) {
      for (int i = 0; i < n; ++i) target[i] = static_cast<float>(target[i] - f * pivot[i]);
      return;
    }
    bool left = false;
    for (int i = 0; i < n; ++i) {
      const double x = target[i] - f * pivot[i];
      target[i] = static_cast<float>(x);
      left |= leaves_range(x);
    }
    left_range_ |= left;
  }
  bool left_range() const { return left_range_; }

 private:
  // The smallest magnitude that rounds to an infinity in single precision.
  static constexpr double kRoundsToInfinity = 0x1.ffffffp127;
  static bool leaves_range(double x) {
    const double magnitude = std::abs(x);
    return (magnitude >= kRoundsToInfinity) | ((magnitude < std::numeric_limits<float>::min()) & (x != 0.0));
  }
  bool watch_updates_;
  bool left_range_ = false;
};

// True when a non-zero element lies outside 2^-60..2^60.
bool has_extreme_elements(std::span<const float> a) {
  return std::any_of(a.begin(), a.end(), [](float x) {
    const float magnitude = std::abs(x);
    return magnitude != 0.0f && (magnitude < 0x1p-60f || magnitude > 0x1p60f);
  });
}

// The same roundings to single precision with the exponent of double: the
// elimination as it would run on a single range without limits.
struct WideStore {
  using Element = double;
  static double reciprocal(double pivot) { return 1.0 / pivot; }
  double operator()(double x) const { return single_mantissa(x); }
  static void subtract(double* target, const double* pivot, double f, int n) {
    for (int i = 0; i < n; ++i) target[i] = single_mantissa(target[i] - f * pivot[i]);
  }
};

// The column J >= k with the largest |A(k, J)|, the leftmost among equals; 0
// when every one of them is zero.
template <class Element>
int pivot_column(const ColumnMajor<Element>& a, int n, int k) {
  Element largest = 0;
  int column = 0;
  for (int j = k; j <= n; ++j) {
    const Element magnitude = std::abs(a(k, j));
    if (magnitude > largest) {
      largest = magnitude;
      column = j;
    }
  }
  return column;
}

template <class Element>
void swap_columns(const ColumnMajor<Element>& a, int n, int j1, int j2) {
  for (int i = 1; i <= n; ++i) std::swap(a(i, j1), a(i, j2));
}

template <class Element>
void swap_rows(const ColumnMajor<Element>& a, int n, int i1, int i2) {
  for (int j = 1; j <= n; ++j) std::swap(a(i1, j), a(i2, j));
}

// One Gauss-Jordan step on the pivot A(k, k).
template <class Store>
void eliminate(const ColumnMajor<typename Store::Element>& a, int n, int k, Store& store) {
  const double reciprocal = store.reciprocal(a(k, k));
  a(k, k) = 1;
  for (int i = 1; i <= n; ++i) a(i, k) = store(a(i, k) * reciprocal);
  for (int j = 1; j <= n; ++j) {
    if (j == k) continue;
    const double f = a(k, j);
    a(k, j) = 0;
    store.subtract(&a(1, j), &a(1, k), f, n);
  }
}

// Undoes the column interchanges on the rows; columns becomes the identity.
template <class Element>
void restore_rows(const ColumnMajor<Element>& a, int n, std::span<int> columns) {
  for (int k = 1; k <= n; ++k) {
    if (columns[k - 1] == k) continue;
    int j = k + 1;
    while (columns[j - 1] != k) ++j;
    swap_rows(a, n, k, j);
    std::swap(columns[k - 1], columns[j - 1]);
  }
}

// The number of steps completed.
template <class Store>
int gauss_jordan(const ColumnMajor<typename Store::Element>& a, int n, std::span<int> columns, Store& store) {
  for (int j = 1; j <= n; ++j) columns[j - 1] = j;
  for (int k = 1; k <= n; ++k) {
    const int p = pivot_column(a, n, k);
    if (p == 0) return k - 1;
    if (p != k) {
      swap_columns(a, n, k, p);
      std::swap(columns[k - 1], columns[p - 1]);
    }
    eliminate(a, n, k, store);
  }
  restore_rows(a, n, columns);
  return n;
}

bool all_finite(std::span<const float> a) {
  return std::all_of(a.begin(), a.end(), [](float x) { return std::isfinite(x); });
}

// Inverts the n x n matrix a (n >= 1) in place; returns the steps completed.
// When a finite matrix makes a watched value leave the single range (see
// SingleStore) or gives values that are not finite, the elimination is run
// again from the given matrix in double's range with the same roundings and
// its result rounded into a. Every other matrix keeps the single-precision
// run, whose bits the run in double would repeat.
int invert(std::span<float> a, int n, std::span<int> columns) {
  a = a.first(square(n));
  const std::vector<float> given(a.begin(), a.end());
  SingleStore single(has_extreme_elements(given));
  const int steps = gauss_jordan(ColumnMajor<float>(a, n), n, columns, single);
  if ((!single.left_range() && all_finite(a)) || !all_finite(given)) return steps;
  std::vector<double> wide(given.begin(), given.end());
  WideStore store;
  const int wide_steps = gauss_jordan(ColumnMajor<double>(wide, n), n, columns, store);
  std::transform(wide.begin(), wide.end(), a.begin(), [](double x) { return static_cast<float>(x); });
  return wide_steps;
}

// The steps completed on a matrix of the given order, inverted in place: none
// for an order below 1. Writes the console line when they fall short.
int inversion_steps(std::span<float> a, int order, std::span<int> columns) {
  const int steps = order > 0 ? invert(a, order, columns) : 0;
  if (steps != order) console().record({"ATTENSION: MATRIX DEGENERATES !"});
  return steps;
}

}  // namespace

void INVRSM(std::span<float> a, int& n, std::span<int> columns) {
  const int order = n;
  if (order == 0) return;
  refuse_beyond_length_limit("INVRSM", "order", order);
  if (order > 0 && (a.size() < square(order) || columns.size() < static_cast<std::size_t>(order))) {
    throw FatalError("Fatal error: INVRSM: arrays too short for order " + std::to_string(order));
  }
  n = inversion_steps(a, order, columns);
}

void MATRINV(int n, std::span<const float> a, std::span<float> inverse) {
  refuse_beyond_length_limit("MATRINV", "order", n);
  const std::size_t size = n > 0 ? square(n) : 0;
  if (a.size() < size || inverse.size() < size) {
    throw FatalError("Fatal error: MATRINV: arrays too short for order " + std::to_string(n));
  }
  std::vector<float> work(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(size));
  std::vector<int> columns(static_cast<std::size_t>(std::max(n, 0)));
  if (n != 0) inversion_steps(work, n, columns);
  std::copy(work.begin(), work.end(), inverse.begin());
}

}  // namespace libfile
