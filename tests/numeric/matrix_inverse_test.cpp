/*
 * Checks INVRSM, which inverts an n by n single-precision matrix in place in column-by-column
 * storage, and MATRINV, which writes the inverse into a second array and leaves its input alone.
 * Small helpers turn row-written literals into column storage and measure the residual of A X
 * against the identity, scaled by the norms. On a degenerate matrix INVRSM prints one console
 * line, returns in its order argument the count of steps it completed, and leaves the matrix and
 * column record partly transformed. MATRINV then delivers that same partly transformed copy. Every
 * call runs under a ConsoleCapture so its console output can be compared exactly.
 */
#include "numeric/matrix_inverse.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "runtime/console.hpp"
#include "runtime/termination.hpp"
#include "support/console_capture.hpp"
#include "support/refusals.hpp"

namespace {

using test_support::ConsoleCapture;
using test_support::fatal_error_text;

using libfile::INVRSM;
using libfile::MATRINV;

// The exact line INVRSM prints when a pivot step finds no usable element, and also for a negative
// order; MATRINV passes it through as well.
const std::string kDegenerate = " ATTENSION: MATRIX DEGENERATES !\n";

// Column by column, from rows written out row by row.
std::vector<float> by_columns(int n, const std::vector<float>& rows) {
  // The result is sized from rows, so rows must hold n*n values; element (i, j) moves from i*n + j
  // to i + j*n, e.g. n = 2, rows {2, 1, 0, 4}: the 1 at (1, 2) lands in a[2].
  std::vector<float> a(rows.size());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      a[static_cast<std::size_t>(i + j * n)] = rows[static_cast<std::size_t>(i * n + j)];
  return a;
}

// Largest absolute row sum, read through column storage and summed in double.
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
  // Dividing by |A| |X| n eps makes the bound independent of the matrix's scale and order; the
  // tests accept at most 4.
  return worst / (infinity_norm(n, a) * infinity_norm(n, x) * n * std::numeric_limits<float>::epsilon());
}

TEST(Invrsm, RandomMatricesTimesTheirInverseGiveTheIdentity) {
  // A fixed seed makes every order draw the same matrices on each run, so a pass means none of
  // them turned out degenerate.
  std::mt19937 rng(1107);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int n : {1, 2, 3, 4, 7, 10, 16, 25, 40}) {
    std::vector<float> a(static_cast<std::size_t>(n * n));
    for (float& e : a) e = u(rng);
    std::vector<float> x = a;
    // Prefilled with -1 so that the check below proves INVRSM wrote every entry; after a full
    // inversion entry j holds j + 1.
    std::vector<int> columns(static_cast<std::size_t>(n), -1);
    // Passed by reference; an unchanged value means all n steps completed.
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
  // Every inverse here is exact in binary floating point, so the comparison below is bit for bit;
  // e.g. the upper triangle [[2, 1], [0, 4]] gives -1 / (2 * 4) = -0.125 above the diagonal.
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
  // These values are not exact in single precision, so the elements are compared with
  // EXPECT_FLOAT_EQ rather than EXPECT_EQ.
  const std::vector<float> partial_rows = {0.6f, -0.2f, 0.2f, -0.2f, 0.4f, -0.4f, 0.0f, 0.0f, 0.0f};
  std::vector<float> a = by_columns(3, rows);
  std::vector<int> columns(3);
  int order = 3;
  const ConsoleCapture console;
  INVRSM(a, order, columns);
  // Two steps succeeded before the zero third row stopped the third one.
  EXPECT_EQ(order, 2);
  EXPECT_EQ(console.output(), kDegenerate);
  // The record still shows the interchanges of the two completed steps, since the undoing that a
  // full inversion performs never ran.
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
  // Row 1 {0, 3, -3} ties columns 2 and 3 and the record shows column 2 chosen; {-3, 3, 0} ties
  // columns 1 and 2 and column 1 stays in place; {1, -2, 2} again takes column 2.
  const Case cases[] = {
      {{0.0f, 3.0f, -3.0f}, {2, 1, 3}},
      {{-3.0f, 3.0f, 0.0f}, {1, 2, 3}},
      {{1.0f, -2.0f, 2.0f}, {2, 1, 3}},
  };
  for (const Case& c : cases) {
    std::vector<float> rows(9, 0.0f);
    std::copy(c.first_row.begin(), c.first_row.end(), rows.begin());
    // Element (3, 1) keeps the matrix from having a zero column, while row 2 stays zero so step 2
    // fails and only step 1's choice is recorded.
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
  // Order 0 returns silently with order 0; negative orders print the degenerate line and also
  // leave order 0; in every case a and columns are untouched.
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
  // a8 has fewer than 3 * 3 elements and c2 fewer than 3 entries; both calls are refused with a
  // FatalError.
  EXPECT_THROW(INVRSM(a8, order, c3), libfile::FatalError);
  EXPECT_THROW(INVRSM(a9, order, c2), libfile::FatalError);
}

// A random matrix with a dominant diagonal: well conditioned, its inverse of
// the order of 1/4.
std::vector<float> well_conditioned(int n, std::mt19937& rng) {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> a(static_cast<std::size_t>(n * n));
  for (float& e : a) e = u(rng);
  // Each diagonal element is pushed by plus or minus 4, so its magnitude lies between 3 and 5, one
  // extra draw per row.
  for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(i + i * n)] += u(rng) < 0.0f ? -4.0f : 4.0f;
  return a;
}

// Scaling row i of a regular matrix by 2^e(i) scales column i of its inverse
// by 2^-e(i), bit for bit, however far the rows' scales lie apart, as long as
// the matrix and its inverse stay in the normal range; the whole matrix
// scaled by 2^k gives the inverse scaled by 2^-k.
TEST(Matrinv, PowerOfTwoScalingOfTheRowsScalesTheInverseExactly) {
  struct Case {
    const char* name;
    std::function<int(int row, std::mt19937&)> exponent;
  };
  const Case cases[] = {
      {"rows 2^-120..2^120", [](int, std::mt19937& rng) { return static_cast<int>(rng() % 241) - 120; }},
      {"whole matrix 2^-120", [](int, std::mt19937&) { return -120; }},
      {"whole matrix 2^120", [](int, std::mt19937&) { return 120; }},
      {"alternate rows 2^100 and 2^-100", [](int row, std::mt19937&) { return row % 2 == 0 ? 100 : -100; }},
  };
  for (const Case& c : cases) {
    // Reseeded for each case so every case starts from the same random stream.
    std::mt19937 rng(1107);
    for (int trial = 0; trial < 40; ++trial) {
      // Orders cycle through 2 to 12.
      const int n = 2 + trial % 11;
      const std::vector<float> a = well_conditioned(n, rng);
      std::vector<int> e(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) e[static_cast<std::size_t>(i)] = c.exponent(i, rng);
      std::vector<float> scaled = a;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          float& x = scaled[static_cast<std::size_t>(i + j * n)];
          // ldexp scales by 2^e without rounding while the result stays normal; entries below 5
          // scaled by at most 2^120 stay far below the float maximum near 2^128.
          x = std::ldexp(x, e[static_cast<std::size_t>(i)]);
        }
      std::vector<float> inverse(a.size()), scaled_inverse(a.size());
      const ConsoleCapture console;
      MATRINV(n, a, inverse);
      MATRINV(n, scaled, scaled_inverse);
      ASSERT_EQ(console.output(), "") << c.name << ", order " << n;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          const std::size_t at = static_cast<std::size_t>(i + j * n);
          // Scaling row j of A by d(j) multiplies the inverse by the reciprocal diagonal on the
          // right, which scales column j by 2^-e(j); hence the exponent of the column index j.
          ASSERT_EQ(scaled_inverse[at], std::ldexp(inverse[at], -e[static_cast<std::size_t>(j)]))
              << c.name << ", order " << n << ", element (" << i + 1 << ", " << j + 1 << ")";
        }
    }
  }
}

// Rows 2^200 apart: the ratios to the first pivot leave the single range,
// the inverse does not.
TEST(Invrsm, RowsOfFarApartScalesGiveTheirInverse) {
  struct Case {
    const char* name;
    std::vector<float> rows, inverse_rows;
  };
  // Hexadecimal float literals: exactly 2^100 and 2^-100.
  const float big = 0x1p100f, small = 0x1p-100f;
  // Large row first: determinant big * 2 small - big * small = 1, so the inverse is the adjugate,
  // {2 small, -big, -small, big}, exact in single precision.
  const Case cases[] = {
      {"large row first", {big, big, small, 2 * small}, {2 * small, -big, -small, big}},
      {"small row first", {small, small, big, 2 * big}, {2 * big, -small, -big, small}},
  };
  for (const Case& c : cases) {
    std::vector<float> a = by_columns(2, c.rows);
    std::vector<int> columns(2);
    int order = 2;
    const ConsoleCapture console;
    INVRSM(a, order, columns);
    EXPECT_EQ(order, 2) << c.name;
    EXPECT_EQ(a, by_columns(2, c.inverse_rows)) << c.name;
    EXPECT_EQ(console.output(), "") << c.name;
    // No interchange was needed, so the record is the identity order.
    EXPECT_EQ(columns, (std::vector<int>{1, 2})) << c.name;
  }
}

// A singular matrix whose rows lie 2^200 apart is still reported degenerate at
// the step whose row is exactly zero.
TEST(Invrsm, SingularMatrixOfFarApartRowsIsDegenerate) {
  // Row 2 is row 1 times 2^200, so the matrix is singular; one step succeeds and the second row
  // becomes exactly zero.
  std::vector<float> a = by_columns(2, {0x1p-100f, 0x1p-100f, 0x1p100f, 0x1p100f});
  std::vector<int> columns(2);
  int order = 2;
  const ConsoleCapture console;
  INVRSM(a, order, columns);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(console.output(), kDegenerate);
}

TEST(Matrinv, OrdersAboveTheLengthLimitAreRefusedUntouched) {
  // (1 << 30) + 1 is the smallest order above the limit and INT_MAX the largest int.
  for (const int n : {(1 << 30) + 1, INT_MAX}) {
    std::vector<float> a = {3.0f}, inverse = {-1.0f};
    std::vector<int> columns = {-1};
    int order = n;
    const ConsoleCapture console;
    // The one-element arrays show that the order is checked and reported before any array length.
    EXPECT_EQ(fatal_error_text([&] { INVRSM(a, order, columns); }),
              "Fatal error: INVRSM: order = " + std::to_string(n) + " is above 2^30");
    EXPECT_EQ(fatal_error_text([&] { MATRINV(n, a, inverse); }),
              "Fatal error: MATRINV: order = " + std::to_string(n) + " is above 2^30");
    // Nothing was written: order, arrays and console all keep their values.
    EXPECT_EQ(order, n);
    EXPECT_EQ(a[0], 3.0f);
    EXPECT_EQ(inverse[0], -1.0f);
    EXPECT_EQ(columns[0], -1);
    EXPECT_EQ(console.output(), "");
  }
}

TEST(Matrinv, LeavesItsInputAndDeliversTheInverse) {
  const std::vector<float> a = by_columns(3, {4.0f, 1.0f, 0.0f, 1.0f, 3.0f, 1.0f, 0.0f, 1.0f, 2.0f});
  const std::vector<float> original = a;
  // Prefilled with -1 so the residual check can only pass if every element was written.
  std::vector<float> inverse(9, -1.0f);
  const ConsoleCapture console;
  MATRINV(3, a, inverse);
  EXPECT_EQ(a, original);
  EXPECT_LE(scaled_identity_residual(3, a, inverse), 4.0);
  EXPECT_EQ(console.output(), "");
}

TEST(Matrinv, SameArrayForInputAndOutput) {
  std::vector<float> a = by_columns(2, {0.0f, 2.0f, 4.0f, 1.0f});
  // Input and output may be the same array; [[0, 2], [4, 1]] has determinant -8, giving [[-0.125,
  // 0.25], [0.5, 0]].
  MATRINV(2, a, a);
  EXPECT_EQ(a, by_columns(2, {-0.125f, 0.25f, 0.5f, 0.0f}));
}

TEST(Matrinv, DegenerateMatrixDeliversThePartlyTransformedCopy) {
  const std::vector<float> a = by_columns(3, {0.0f, 2.0f, 1.0f, 1.0f, 1.0f, 3.0f, 0.0f, 0.0f, 0.0f});
  const std::vector<float> original = a;
  std::vector<float> copy = a, inverse(9, -1.0f);
  std::vector<int> columns(3);
  // INVRSM gets its own counter so that MATRINV's order can be checked separately: it stays 3 even
  // though its inner inversion stopped early.
  int steps = 3;
  int order = 3;
  const ConsoleCapture console;
  INVRSM(copy, steps, columns);
  MATRINV(order, a, inverse);
  EXPECT_EQ(order, 3);
  EXPECT_EQ(a, original);
  // MATRINV's output equals INVRSM's partly transformed copy element for element.
  EXPECT_EQ(inverse, copy);
  // One degenerate line per call, two in all.
  EXPECT_EQ(console.output(), kDegenerate + kDegenerate);
}

}  // namespace
