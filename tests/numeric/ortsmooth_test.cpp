/*
 * Checks ORTSMOOTH(n, p, x, y, s), which the tests treat as writing into s the least-squares fit
 * of a degree-p polynomial to the n points (x, y). The wrapper smooth() prefills s with -999 so
 * that any entry left unwritten shows up. The tolerance() helper scales with the point count and
 * the largest ordinate. An independent long double Householder fit serves as the reference for
 * degrees up to 30. The cases cover exact reproduction of polynomials, orthogonal residuals,
 * invariance under reordering, shifting and scaling of x, degenerate degrees, bit-exact
 * power-of-two scaling, abscissae near overflow, and refused counts and short arrays.
 */
#include "numeric/ortsmooth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/termination.hpp"
#include "support/refusals.hpp"

namespace {

using libfile::ORTSMOOTH;

// Machine epsilon of double (2^-52), the unit of relative rounding that every tolerance here
// multiplies.
constexpr double kEps = std::numeric_limits<double>::epsilon();

// Draws come from the caller's generator, so each call advances it, and a fixed seed gives the
// same point sets on every run.
std::vector<double> random_abscissae(int n, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-3.0, 7.0);
  std::vector<double> x;
  for (int i = 0; i < n; ++i) x.push_back(u(rng));
  return x;
}

// The count passed is x.size(), so y must be at least as long as x.
std::vector<double> smooth(int p, const std::vector<double>& x, const std::vector<double>& y) {
  std::vector<double> s(x.size(), -999.0);
  ORTSMOOTH(static_cast<int>(x.size()), p, x, y, s);
  return s;
}

// Returns 0 for an empty vector.
double max_abs(const std::vector<double>& v) {
  double m = 0.0;
  for (const double e : v) m = std::max(m, std::abs(e));
  return m;
}

// Rounding is relative to the size of the ordinates and grows with the points.
double tolerance(const std::vector<double>& y) {
  // Example: four ordinates with largest magnitude 9 give 8 * 4 * 9 * eps = 288 eps, about
  // 6.4e-14. All-zero ordinates give 0, so EXPECT_NEAR then demands exact equality.
  return 8.0 * static_cast<double>(y.size()) * kEps * max_abs(y);
}

// The least-squares fitted values computed independently: Householder QR in
// long double of the Chebyshev basis on the abscissae mapped to [-1, 1], the
// ordinates projected by Q Q^T. Needs at least p + 1 distinct abscissae.
std::vector<double> long_double_least_squares_fit(int p, const std::vector<double>& x,
                                                  const std::vector<double>& y) {
  // p + 1 basis columns, one for each Chebyshev polynomial of degree 0 to p.
  const std::size_t n = x.size(), columns = static_cast<std::size_t>(p) + 1;
  const auto [low, high] = std::minmax_element(x.begin(), x.end());
  std::vector<std::vector<long double>> a(columns, std::vector<long double>(n));  // a[k][i]
  for (std::size_t i = 0; i < n; ++i) {
    // Maps the smallest abscissa to -1 and the largest to 1; for x in [-3, 7], t = (2x - 4) / 10,
    // so x = 2 gives 0.
    const long double t = (2.0L * x[i] - (static_cast<long double>(*low) + *high)) / (*high - *low);
    a[0][i] = 1.0L;
    if (columns > 1) a[1][i] = t;
    // The Chebyshev recurrence T_k = 2 t T_{k-1} - T_{k-2}; on [-1, 1] these columns stay bounded
    // by 1 and far better conditioned than raw powers of x.
    for (std::size_t k = 2; k < columns; ++k) a[k][i] = 2.0L * t * a[k - 1][i] - a[k - 2][i];
  }
  std::vector<std::vector<long double>> reflectors;
  // Applies the reflection I - 2 v v^T to rows k..n-1 of b; v has unit length and is zero above
  // row k, so earlier rows are untouched.
  const auto reflect = [n](const std::vector<long double>& v, std::vector<long double>& b, std::size_t k) {
    long double d = 0.0L;
    for (std::size_t i = k; i < n; ++i) d += v[i] * b[i];
    for (std::size_t i = k; i < n; ++i) b[i] -= 2.0L * d * v[i];
  };
  for (std::size_t k = 0; k < columns; ++k) {
    std::vector<long double> v(n, 0.0L);
    long double norm = 0.0L;
    for (std::size_t i = k; i < n; ++i) norm += a[k][i] * a[k][i];
    norm = std::sqrt(norm);
    for (std::size_t i = k; i < n; ++i) v[i] = a[k][i];
    // Adding the norm with the sign of the diagonal entry avoids cancellation in v[k].
    v[k] += a[k][k] < 0.0L ? -norm : norm;
    long double length = 0.0L;
    for (std::size_t i = k; i < n; ++i) length += v[i] * v[i];
    length = std::sqrt(length);
    for (std::size_t i = k; i < n; ++i) v[i] /= length;
    // Reflects column k and the later columns, leaving column k zero below row k.
    for (std::size_t j = k; j < columns; ++j) reflect(v, a[j], k);
    reflectors.push_back(std::move(v));
  }
  std::vector<long double> z(y.begin(), y.end());
  // After this loop z holds Q^T y.
  for (std::size_t k = 0; k < columns; ++k) reflect(reflectors[k], z, k);
  // Keeping only the first p + 1 components of Q^T y keeps the part of y that lies in the span of
  // the basis.
  for (std::size_t i = columns; i < n; ++i) z[i] = 0.0L;
  // Householder reflectors are their own transposes, so applying them in reverse order multiplies
  // by Q, giving Q Q^T y.
  for (std::size_t k = columns; k-- > 0;) reflect(reflectors[k], z, k);
  return std::vector<double>(z.begin(), z.end());
}

// The fitted values must equal the ordinates when these come from a polynomial of degree at most
// p, including when p exceeds the polynomial's degree.
TEST(Ortsmooth, PolynomialOrdinatesAreReturnedUnchanged) {
  struct Case {
    std::vector<double> coefficients;  // c0 + c1 x + ...
    int p;
  };
  const Case cases[] = {
      {{4.5}, 0},
      {{-1.0, 2.0}, 1},
      {{2.0, -1.0, 0.5, 0.25}, 3},
      {{2.0, -1.0, 0.5, 0.25}, 5},
      {{1.0, 0.0, -0.3}, 6},
  };
  std::mt19937 rng(1109);
  for (const Case& c : cases) {
    const std::vector<double> x = random_abscissae(25, rng);
    std::vector<double> y;
    for (const double xi : x) {
      double v = 0.0;
      // Horner's rule from the highest coefficient down; {-1, 2} gives 2 x - 1.
      for (auto it = c.coefficients.rbegin(); it != c.coefficients.rend(); ++it) v = v * xi + *it;
      y.push_back(v);
    }
    const std::vector<double> s = smooth(c.p, x, y);
    // The tolerance is relative to the largest ordinate of the case.
    for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(s[i], y[i], tolerance(y)) << "degree " << c.p;
  }
}

// The residual of a least-squares fit is orthogonal to every monomial of
// degree up to p.
TEST(Ortsmooth, ResidualIsOrthogonalToTheMonomials) {
  std::mt19937 rng(2109);
  std::normal_distribution<double> noise;
  for (int p : {1, 2, 4}) {
    const std::vector<double> x = random_abscissae(40, rng);
    std::vector<double> y;
    for (const double xi : x) y.push_back(std::sin(xi) + noise(rng));
    const std::vector<double> s = smooth(p, x, y);
    for (int k = 0; k <= p; ++k) {
      double product = 0.0, scale = 0.0;
      for (std::size_t i = 0; i < x.size(); ++i) {
        // Powers of (x - 2) / 10 span the same space as powers of x but stay within [-0.5, 0.5] on
        // [-3, 7], so the products do not swamp the scale.
        const double monomial = std::pow((x[i] - 2.0) / 10.0, k);
        product += (y[i] - s[i]) * monomial;
        // The sum of term magnitudes bounds the rounding of the dot product, so the tolerance
        // follows its size.
        scale += std::abs(y[i] * monomial);
      }
      EXPECT_NEAR(product, 0.0, 8.0 * static_cast<double>(x.size()) * kEps * scale)
          << "p " << p << ", k " << k;
    }
  }
}

// Degrees up to 30 on point sets of a few hundred points: evenly spaced,
// random, and 41 distinct abscissae each repeated about six times.
TEST(Ortsmooth, HighDegreesMatchAnIndependentLeastSquaresFit) {
  std::mt19937 rng(4109);
  std::normal_distribution<double> noise;
  std::vector<std::pair<std::vector<double>, std::vector<double>>> sets(3);
  // Set 0: x = 1..200 with integer ordinates (7 i mod 13) - 6 in [-6, 6], a sawtooth.
  for (int i = 1; i <= 200; ++i) {
    sets[0].first.push_back(i);
    sets[0].second.push_back((7 * i) % 13 - 6);
  }
  sets[1].first = random_abscissae(300, rng);
  for (const double xi : sets[1].first) sets[1].second.push_back(std::sin(xi) + 0.3 * noise(rng));
  std::uniform_int_distribution<int> integer(0, 40);
  for (int i = 0; i < 250; ++i) {
    // Integer abscissae 1000..1040 lie far from zero; 41 distinct values are enough for the
    // reference fit at degree 30, which needs 31.
    sets[2].first.push_back(1000.0 + integer(rng));
    sets[2].second.push_back(1e3 * (std::cos(sets[2].first.back() / 3.0) + noise(rng)));
  }
  for (std::size_t set = 0; set < sets.size(); ++set) {
    const auto& [x, y] = sets[set];
    for (int p = 1; p <= 30; ++p) {
      const std::vector<double> s = smooth(p, x, y), reference = long_double_least_squares_fit(p, x, y);
      for (std::size_t i = 0; i < x.size(); ++i) {
        // ASSERT stops at the first mismatch instead of reporting thousands of points.
        ASSERT_NEAR(s[i], reference[i], 1e-12 * max_abs(y))
            << "set " << set << ", p " << p << ", point " << i;
      }
    }
  }
}

// Degree n - 2 on n evenly spaced points: the residual is a multiple of the
// one vector orthogonal to all polynomials of degree n - 2 there, with
// components (-1)^i C(n - 1, i).
TEST(Ortsmooth, DegreeOneBelowThePointCountLeavesOneDirectionOut) {
  std::mt19937 rng(5109);
  std::normal_distribution<double> noise;
  // n = 3 fits a straight line through three points.
  for (const int n : {3, 12, 31, 41}) {
    std::vector<double> x, y;
    std::vector<long double> orthogonal;
    long double binomial = 1.0L;
    for (int i = 0; i < n; ++i) {
      x.push_back(-2.0 + 0.5 * i);
      y.push_back(noise(rng));
      orthogonal.push_back(i % 2 == 0 ? binomial : -binomial);
      // Steps C(n - 1, i) to C(n - 1, i + 1) by the factor (n - 1 - i) / (i + 1); n = 3 gives 1,
      // 2, 1, so the vector is (1, -2, 1).
      binomial = binomial * (n - 1 - i) / (i + 1);
    }
    long double along = 0.0L, squared = 0.0L;
    for (int i = 0; i < n; ++i) {
      // along / squared is the coefficient of the projection of y onto that vector; the fit is y
      // minus this projection.
      along += y[i] * orthogonal[i];
      squared += orthogonal[i] * orthogonal[i];
    }
    const std::vector<double> s = smooth(n - 2, x, y);
    for (int i = 0; i < n; ++i) {
      const auto expected = static_cast<double>(y[i] - along / squared * orthogonal[i]);
      EXPECT_NEAR(s[i], expected, tolerance(y)) << "n " << n << ", point " << i;
    }
  }
}

TEST(Ortsmooth, StraightLineIsTheLeastSquaresLine) {
  const std::vector<double> x = {0.0, 1.0, 2.0, 3.0}, y = {1.0, 3.0, 2.0, 5.0};
  // Slope 1.1 and intercept 1.1 by the normal equations.
  const std::vector<double> s = smooth(1, x, y);
  // Expected fitted values 1.1, 2.2, 3.3, 4.4.
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(s[i], 1.1 + 1.1 * x[i], tolerance(y));
}

TEST(Ortsmooth, ResultDoesNotDependOnOrderShiftOrScaleOfTheAbscissae) {
  std::mt19937 rng(3109);
  std::normal_distribution<double> noise;
  const int p = 3;
  const std::vector<double> x = random_abscissae(30, rng);
  std::vector<double> y;
  for (const double xi : x) y.push_back(std::cos(xi) + 0.2 * noise(rng));
  const std::vector<double> reference = smooth(p, x, y);

  std::vector<std::size_t> order(x.size());
  std::iota(order.begin(), order.end(), 0);
  // Shuffles with the same generator, after its earlier draws.
  std::shuffle(order.begin(), order.end(), rng);
  std::vector<double> xp, yp;
  for (const std::size_t i : order) {
    xp.push_back(x[i]);
    yp.push_back(y[i]);
  }
  const std::vector<double> permuted = smooth(p, xp, yp);
  // Position k of the permuted input holds the original point order[k].
  for (std::size_t k = 0; k < order.size(); ++k) EXPECT_NEAR(permuted[k], reference[order[k]], tolerance(y));

  for (const auto& [shift, factor] :
       {std::pair{100.0, 1.0}, {-5.0, 1.0}, {0.0, 1000.0}, {0.0, 1e-3}, {7.0, 0.25}}) {
    std::vector<double> xt;
    for (const double xi : x) xt.push_back((xi + shift) * factor);
    const std::vector<double> s = smooth(p, xt, y);
    for (std::size_t i = 0; i < x.size(); ++i) {
      EXPECT_NEAR(s[i], reference[i], tolerance(y)) << "shift " << shift << ", factor " << factor;
    }
  }
}

TEST(Ortsmooth, DegreeZeroGivesTheMean) {
  // Mean (1 + 2 + 4 + 9) / 4 = 4. The second abscissa set has every value equal, and the mean must
  // still come out.
  const std::vector<double> y = {1.0, 2.0, 4.0, 9.0};
  for (const std::vector<double>& x :
       {std::vector<double>{0.5, -1.0, 3.0, 2.0}, std::vector<double>(4, 2.5)}) {
    const std::vector<double> s = smooth(0, x, y);
    for (const double v : s) EXPECT_NEAR(v, 4.0, tolerance(y));
  }
}

TEST(Ortsmooth, NegativeDegreeGivesZeros) {
  const std::vector<double> x = {0.5, -1.0, 3.0}, y = {1.0, 2.0, 4.0};
  // Exact comparison: every entry must be overwritten from -999 with 0.
  for (int p : {-1, -4}) EXPECT_EQ(smooth(p, x, y), std::vector<double>(3, 0.0)) << p;
}

// Where the degree reaches the number of distinct abscissae, the polynomials
// over the points are every vector that is constant over equal abscissae: the
// fit is the mean of y over each set of equal abscissae, y itself where they
// all differ.
TEST(Ortsmooth, DegreeAtOrAboveTheDistinctAbscissaeGivesTheMeansOverEqualAbscissae) {
  struct Case {
    std::vector<double> x, y;
    int p;
  };
  std::vector<double> eight_repeated, forty_ordinates;
  for (int i = 0; i < 40; ++i) {
    eight_repeated.push_back(static_cast<double>(i % 8));
    forty_ordinates.push_back(std::sin(1.7 * i) * 10.0);
  }
  // In every case p + 1 is at least the number of distinct abscissae. Here -0.0 and 0.0 compare
  // equal and form one group, giving means 1.5 and 7.5. The eight repeated values form eight
  // groups, so p = 7 already reaches them.
  const Case cases[] = {
      {{1, 2, 3, 4, 5}, {1, 3, 2, 5, 4}, 5},
      {{1, 2, 3, 4, 5}, {1, 3, 2, 5, 4}, 4},
      {{0, 1, 2}, {1, -2, 4}, 3},
      {{0, 1, 2, 1, 0, 2, 2}, {1, -2, 4, 3, 0.5, 1, 2}, 2},
      {{0, 1, 2, 1, 0, 2, 2}, {1, -2, 4, 3, 0.5, 1, 2}, 3},
      {{0, 1, 2, 1, 0, 2, 2}, {1, -2, 4, 3, 0.5, 1, 2}, 30},
      {{-0.0, 0.0, 1, 1}, {1, 2, 6, 9}, 1},
      {std::vector<double>(6, 2.5), {1, 2, 3, 4, 5, 9}, 1},
      {std::vector<double>(6, 2.5), {1, 2, 3, 4, 5, 9}, 4},
      {std::vector<double>(6, 2.5), {1, 2, 3, 4, 5, 9}, 7},
      {{2.0}, {1.5}, 1},
      {{1e300, 1e300}, {1, 4}, 1},
      {eight_repeated, forty_ordinates, 7},
      {eight_repeated, forty_ordinates, 8},
      {eight_repeated, forty_ordinates, 30},
      {eight_repeated, forty_ordinates, 40},
  };
  for (const Case& c : cases) {
    const std::vector<double> s = smooth(c.p, c.x, c.y);
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      double sum = 0.0, count = 0.0;
      for (std::size_t j = 0; j < c.x.size(); ++j) {
        // Groups by ==, so -0.0 joins 0.0.
        if (c.x[j] == c.x[i]) {
          sum += c.y[j];
          count += 1.0;
        }
      }
      EXPECT_NEAR(s[i], sum / count, tolerance(c.y))
          << "n " << c.x.size() << ", p " << c.p << ", point " << i;
    }
  }
}

TEST(Ortsmooth, NoPointWritesNothing) {
  const std::vector<double> x = {1.0}, y = {2.0};
  for (int n : {0, -3}) {
    std::vector<double> s = {-999.0};
    // A count of zero or below must leave s untouched.
    ORTSMOOTH(n, 1, x, y, s);
    EXPECT_EQ(s[0], -999.0) << n;
  }
}

// Scaling the ordinates by 2^k scales the fitted values by 2^k and scaling the
// abscissae leaves them as they are, bit for bit, for every k that keeps the
// data in the normal range of double.
TEST(Ortsmooth, PowerOfTwoScalingOverTheWholeRange) {
  const int n = 40, p = 3;
  std::vector<double> x, y;
  for (int i = 0; i < n; ++i) {
    // Abscissae stay in [1, 1.8], so ldexp by 2^-1022 through 2^1023 neither overflows nor falls
    // below the normal range.
    x.push_back(1.0 + 0.02 * i + 0.003 * std::sin(i));  // in [1, 1.8]
    y.push_back(std::cos(0.3 * i) + 0.1 * i);           // |y| in [0.05, 4.9]
  }
  const std::vector<double> reference = smooth(p, x, y);
  for (int k = -1021; k <= 1021; ++k) {
    std::vector<double> scaled;
    for (const double v : y) scaled.push_back(std::ldexp(v, k));
    const std::vector<double> s = smooth(p, x, scaled);
    // ldexp scales exactly by 2^k, so ASSERT_EQ demands identical bits.
    for (int i = 0; i < n; ++i) ASSERT_EQ(s[i], std::ldexp(reference[i], k)) << "ordinates 2^" << k;
  }
  for (int k = -1022; k <= 1023; ++k) {
    std::vector<double> scaled;
    for (const double v : x) scaled.push_back(std::ldexp(v, k));
    // The whole result must match the unscaled reference exactly.
    ASSERT_EQ(smooth(p, scaled, y), reference) << "abscissae 2^" << k;
  }
}

// Extremes whose sum or difference overflows: a straight line through two
// points is returned exactly.
TEST(Ortsmooth, RangeOfTheAbscissaeBeyondDouble) {
  // The largest finite double.
  const double most = std::numeric_limits<double>::max();
  for (const std::vector<double>& x : {std::vector<double>{-1e308, 1e308}, std::vector<double>{most, -most},
                                       std::vector<double>{0x1p1023, 0x1.8p1023}}) {
    EXPECT_EQ(smooth(1, x, {1.0, 3.0}), (std::vector<double>{1.0, 3.0})) << x[0] << ", " << x[1];
  }
  // Three symmetric points: the least-squares line through (-1, 1), (0, 5), (1, 3) is 3 + x.
  const std::vector<double> y = {1.0, 5.0, 3.0}, line = {2.0, 3.0, 4.0};
  for (const double end : {1e308, most}) {
    const std::vector<double> s = smooth(1, {-end, 0.0, end}, y);
    for (std::size_t i = 0; i < y.size(); ++i)
      EXPECT_NEAR(s[i], line[i], tolerance(y)) << end << ", point " << i;
  }
}

TEST(Ortsmooth, CountsAboveTheLengthLimitAreRefused) {
  const std::vector<double> x = {1.0, 2.0}, y = {1.0, 3.0};
  // (1 << 30) + 1 is just above the limit; INT_MAX is the largest count expressible.
  for (const int big : {(1 << 30) + 1, INT_MAX}) {
    std::vector<double> s = {-999.0, -999.0};
    EXPECT_EQ(test_support::fatal_error_text([&] { ORTSMOOTH(big, 1, x, y, s); }),
              "Fatal error: ORTSMOOTH: point count = " + std::to_string(big) + " is above 2^30");
    EXPECT_EQ(test_support::fatal_error_text([&] { ORTSMOOTH(2, big, x, y, s); }),
              "Fatal error: ORTSMOOTH: degree = " + std::to_string(big) + " is above 2^30");
    // s stays unchanged after either refusal.
    EXPECT_EQ(s, (std::vector<double>{-999.0, -999.0}));
  }
}

TEST(Ortsmooth, ShortArraysAreRefused) {
  // Each call makes one of x, y and s shorter than the count 3, in turn.
  const std::vector<double> three(3, 1.0), two = {1.0, 2.0};
  std::vector<double> s3(3), s2(2);
  EXPECT_THROW(ORTSMOOTH(3, 1, two, three, s3), libfile::FatalError);
  EXPECT_THROW(ORTSMOOTH(3, 1, three, two, s3), libfile::FatalError);
  EXPECT_THROW(ORTSMOOTH(3, 1, three, three, s2), libfile::FatalError);
}

}  // namespace
