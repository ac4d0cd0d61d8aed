#include "numeric/matrix_inverse.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "runtime/console.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

// Element (i, j), both counted from 1, of an n x n matrix stored by columns.
class ColumnMajor {
 public:
  ColumnMajor(std::span<float> a, int n) : a_(a), n_(static_cast<std::size_t>(n)) {}
  float& operator()(int i, int j) const {
    return a_[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * n_];
  }

 private:
  std::span<float> a_;
  std::size_t n_;
};

std::size_t square(int n) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n); }

// The column J >= k with the largest |A(k, J)|, the leftmost among equals; 0
// when every one of them is zero.
int pivot_column(const ColumnMajor& a, int n, int k) {
  float largest = 0.0f;
  int column = 0;
  for (int j = k; j <= n; ++j) {
    const float magnitude = std::abs(a(k, j));
    if (magnitude > largest) {
      largest = magnitude;
      column = j;
    }
  }
  return column;
}

void swap_columns(const ColumnMajor& a, int n, int j1, int j2) {
  for (int i = 1; i <= n; ++i) std::swap(a(i, j1), a(i, j2));
}

void swap_rows(const ColumnMajor& a, int n, int i1, int i2) {
  for (int j = 1; j <= n; ++j) std::swap(a(i1, j), a(i2, j));
}

// One Gauss-Jordan step on the pivot A(k, k).
void eliminate(const ColumnMajor& a, int n, int k) {
  const double reciprocal = 1.0 / a(k, k);
  a(k, k) = 1.0f;
  for (int i = 1; i <= n; ++i) a(i, k) = static_cast<float>(a(i, k) * reciprocal);
  for (int j = 1; j <= n; ++j) {
    if (j == k) continue;
    const double f = a(k, j);
    a(k, j) = 0.0f;
    for (int i = 1; i <= n; ++i) a(i, j) = static_cast<float>(a(i, j) - f * a(i, k));
  }
}

// Undoes the column interchanges on the rows; columns becomes the identity.
void restore_rows(const ColumnMajor& a, int n, std::span<int> columns) {
  for (int k = 1; k <= n; ++k) {
    if (columns[k - 1] == k) continue;
    int j = k + 1;
    while (columns[j - 1] != k) ++j;
    swap_rows(a, n, k, j);
    std::swap(columns[k - 1], columns[j - 1]);
  }
}

// The number of steps completed.
int gauss_jordan(const ColumnMajor& a, int n, std::span<int> columns) {
  for (int j = 1; j <= n; ++j) columns[j - 1] = j;
  for (int k = 1; k <= n; ++k) {
    const int p = pivot_column(a, n, k);
    if (p == 0) return k - 1;
    if (p != k) {
      swap_columns(a, n, k, p);
      std::swap(columns[k - 1], columns[p - 1]);
    }
    eliminate(a, n, k);
  }
  restore_rows(a, n, columns);
  return n;
}

}  // namespace

void INVRSM(std::span<float> a, int& n, std::span<int> columns) {
  const int order = n;
  if (order == 0) return;
  if (order > 0 && (a.size() < square(order) || columns.size() < static_cast<std::size_t>(order))) {
    throw FatalError("Fatal error: INVRSM: arrays too short for order " + std::to_string(order));
  }
  n = order > 0 ? gauss_jordan(ColumnMajor(a, order), order, columns) : 0;
  if (n != order) console().record({"ATTENSION: MATRIX DEGENERATES !"});
}

void MATRINV(int n, std::span<const float> a, std::span<float> inverse) {
  const std::size_t size = n > 0 ? square(n) : 0;
  if (a.size() < size || inverse.size() < size) {
    throw FatalError("Fatal error: MATRINV: arrays too short for order " + std::to_string(n));
  }
  std::vector<float> work(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(size));
  std::vector<int> columns(static_cast<std::size_t>(std::max(n, 0)));
  int order = n;
  INVRSM(work, order, columns);
  std::copy(work.begin(), work.end(), inverse.begin());
}

}  // namespace libfile
