#include "numeric/matrix_inverse.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "runtime/console.hpp"
#include "runtime/termination.hpp"
#include "support/console_capture.hpp"

namespace {

using test_support::ConsoleCapture;

using libfile::INVRSM;
using libfile::MATRINV;

const std::string kDegenerate = " ATTENSION: MATRIX DEGENERATES !\n";

// Column by column, from rows written out row by row.
std::vector<float> by_columns(int n, const std::vector<float>& rows) {
  std::vector<float> a(rows.size());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      a[static_cast<std::size_t>(i + j * n)] = rows[static_cast<std::size_t>(i * n + j)];
  return a;
}

double infinity_norm(int n, const std::vector<float>& a) {
  double norm = 0.0;
  for (int i = 0; i < n; ++i) {
    double row = 0.0;
    for (int j = 0; j < n; ++j) row += std::abs(a[static_cast<std::size_t>(i + j * n)]);
    norm = std::max(norm, row);
  }
  return norm;
}

// max |A X - I| / (|A| |X| n eps), eps that of single precision.
double scaled_identity_residual(int n, const std::vector<float>& a, const std::vector<float>& x) {
  double worst = 0.0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double s = i == j ? -1.0 : 0.0;
      for (int k = 0; k < n; ++k)
        s += static_cast<double>(a[static_cast<std::size_t>(i + k * n)]) *
             x[static_cast<std::size_t>(k + j * n)];
      worst = std::max(worst, std::abs(s));
    }
  }
  return worst / (infinity_norm(n, a) * infinity_norm(n, x) * n * std::numeric_limits<float>::epsilon());
}

TEST(Invrsm, RandomMatricesTimesTheirInverseGiveTheIdentity) {
  std::mt19937 rng(1107);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int n : {1, 2, 3, 4, 7, 10, 16, 25, 40}) {
    std::vector<float> a(static_cast<std::size_t>(n * n));
    for (float& e : a) e = u(rng);
    std::vector<float> x = a;
    std::vector<int> columns(static_cast<std::size_t>(n), -1);
    int order = n;
    const ConsoleCapture console;
    INVRSM(x, order, columns);
    EXPECT_EQ(order, n);
    EXPECT_EQ(console.output(), "");
    for (int j = 0; j < n; ++j) EXPECT_EQ(columns[static_cast<std::size_t>(j)], j + 1) << "order " << n;
    EXPECT_LE(scaled_identity_residual(n, a, x), 4.0) << "order " << n;
  }
}

TEST(Invrsm, SmallCasesExactly) {
  struct Case {
    const char* name;
    int n;
    std::vector<float> rows, inverse_rows;
  };
  const Case cases[] = {
      {"1 x 1", 1, {4.0f}, {0.25f}},
      {"exchange", 2, {0.0f, 1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f, 0.0f}},
      {"permuted diagonal",
       3,
       {0.0f, 0.0f, 2.0f, 4.0f, 0.0f, 0.0f, 0.0f, -8.0f, 0.0f},
       {0.0f, 0.25f, 0.0f, 0.0f, 0.0f, -0.125f, 0.5f, 0.0f, 0.0f}},
      {"upper triangle", 2, {2.0f, 1.0f, 0.0f, 4.0f}, {0.5f, -0.125f, 0.0f, 0.25f}},
  };
  for (const Case& c : cases) {
    std::vector<float> a = by_columns(c.n, c.rows);
    std::vector<int> columns(static_cast<std::size_t>(c.n));
    int order = c.n;
    const ConsoleCapture console;
    INVRSM(a, order, columns);
    EXPECT_EQ(order, c.n) << c.name;
    EXPECT_EQ(a, by_columns(c.n, c.inverse_rows)) << c.name;
    EXPECT_EQ(console.output(), "") << c.name;
    // Every interchange is undone on the rows.
    std::vector<int> identity(static_cast<std::size_t>(c.n));
    std::iota(identity.begin(), identity.end(), 1);
    EXPECT_EQ(columns, identity) << c.name;
  }
}

// Row 3 is zero; the pivots of rows 1 and 2 lie right of the diagonal.
// After two steps the columns stay interchanged and the rows are not restored.
TEST(Invrsm, DegenerateMatrixLeavesThePartlyTransformedState) {
  const std::vector<float> rows = {0.0f, 2.0f, 1.0f, 1.0f, 1.0f, 3.0f, 0.0f, 0.0f, 0.0f};
  const std::vector<float> partial_rows = {0.6f, -0.2f, 0.2f, -0.2f, 0.4f, -0.4f, 0.0f, 0.0f, 0.0f};
  std::vector<float> a = by_columns(3, rows);
  std::vector<int> columns(3);
  int order = 3;
  const ConsoleCapture console;
  INVRSM(a, order, columns);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(console.output(), kDegenerate);
  EXPECT_EQ(columns, (std::vector<int>{2, 3, 1}));
  const std::vector<float> expected = by_columns(3, partial_rows);
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_FLOAT_EQ(a[i], expected[i]) << "element " << i;
}

// The column record of a matrix that fails at step 2 shows the pivot chosen
// at step 1 among equal magnitudes.
TEST(Invrsm, EqualMagnitudesTakeTheLeftmostColumn) {
  struct Case {
    std::vector<float> first_row;
    std::vector<int> columns;
  };
  const Case cases[] = {
      {{0.0f, 3.0f, -3.0f}, {2, 1, 3}},
      {{-3.0f, 3.0f, 0.0f}, {1, 2, 3}},
      {{1.0f, -2.0f, 2.0f}, {2, 1, 3}},
  };
  for (const Case& c : cases) {
    std::vector<float> rows(9, 0.0f);
    std::copy(c.first_row.begin(), c.first_row.end(), rows.begin());
    rows[6] = 5.0f;
    std::vector<float> a = by_columns(3, rows);
    std::vector<int> columns(3);
    int order = 3;
    const ConsoleCapture console;
    INVRSM(a, order, columns);
    EXPECT_EQ(order, 1);
    EXPECT_EQ(columns, c.columns);
  }
}

TEST(Invrsm, OrdersOfZeroAndBelow) {
  struct Case {
    int n;
    int order_after;
    std::string output;
  };
  for (const Case& c : {Case{0, 0, ""}, Case{-1, 0, kDegenerate}, Case{-7, 0, kDegenerate}}) {
    std::vector<float> a = {9.0f};
    std::vector<int> columns = {-1};
    int order = c.n;
    const ConsoleCapture console;
    INVRSM(a, order, columns);
    EXPECT_EQ(order, c.order_after) << c.n;
    EXPECT_EQ(console.output(), c.output) << c.n;
    EXPECT_EQ(a[0], 9.0f) << c.n;
    EXPECT_EQ(columns[0], -1) << c.n;
  }
}

TEST(Invrsm, ZeroOneByOneMatrixIsDegenerate) {
  std::vector<float> a = {0.0f};
  std::vector<int> columns(1);
  int order = 1;
  const ConsoleCapture console;
  INVRSM(a, order, columns);
  EXPECT_EQ(order, 0);
  EXPECT_EQ(console.output(), kDegenerate);
}

TEST(Invrsm, ShortArraysAreRefused) {
  std::vector<float> a8(8), a9(9);
  std::vector<int> c2(2), c3(3);
  int order = 3;
  EXPECT_THROW(INVRSM(a8, order, c3), libfile::FatalError);
  EXPECT_THROW(INVRSM(a9, order, c2), libfile::FatalError);
}

TEST(Matrinv, LeavesItsInputAndDeliversTheInverse) {
  const std::vector<float> a = by_columns(3, {4.0f, 1.0f, 0.0f, 1.0f, 3.0f, 1.0f, 0.0f, 1.0f, 2.0f});
  const std::vector<float> original = a;
  std::vector<float> inverse(9, -1.0f);
  const ConsoleCapture console;
  MATRINV(3, a, inverse);
  EXPECT_EQ(a, original);
  EXPECT_LE(scaled_identity_residual(3, a, inverse), 4.0);
  EXPECT_EQ(console.output(), "");
}

TEST(Matrinv, SameArrayForInputAndOutput) {
  std::vector<float> a = by_columns(2, {0.0f, 2.0f, 4.0f, 1.0f});
  MATRINV(2, a, a);
  EXPECT_EQ(a, by_columns(2, {-0.125f, 0.25f, 0.5f, 0.0f}));
}

TEST(Matrinv, DegenerateMatrixDeliversThePartlyTransformedCopy) {
  const std::vector<float> a = by_columns(3, {0.0f, 2.0f, 1.0f, 1.0f, 1.0f, 3.0f, 0.0f, 0.0f, 0.0f});
  const std::vector<float> original = a;
  std::vector<float> copy = a, inverse(9, -1.0f);
  std::vector<int> columns(3);
  int steps = 3;
  int order = 3;
  const ConsoleCapture console;
  INVRSM(copy, steps, columns);
  MATRINV(order, a, inverse);
  EXPECT_EQ(order, 3);
  EXPECT_EQ(a, original);
  EXPECT_EQ(inverse, copy);
  EXPECT_EQ(console.output(), kDegenerate + kDegenerate);
}

}  // namespace
