/*
 * Checks CPOLY and the routines declared alongside it. CPOLY takes a polynomial's coefficients as
 * separate real and imaginary arrays, highest power first, writes degree zeros into two output
 * arrays and sets a fail flag. Small cases fix the zeros and the order they are found in, and
 * degenerate or oversized calls check what is left unwritten. Random families check each found
 * zero by its residual against the rounding scale of evaluating P, and each known zero by a
 * tolerance from its condition number. The stage routines are called after a CPOLY call, because
 * they read the work area it leaves.
 */
#include "numeric/cpoly.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "numeric/cpoly_arithmetic.hpp"
#include "numeric/cpoly_bounds.hpp"
#include "numeric/cpoly_evaluation.hpp"
#include "runtime/termination.hpp"
#include "support/refusals.hpp"

namespace {

using test_support::stop_text;

using libfile::CPOLY;
using cd = std::complex<double>;
using Poly = std::vector<cd>;  // coefficients, highest power first

// Output arrays start filled with 99, so any position CPOLY did not write still reads 99 + 99i.
constexpr double kUnwritten = 99.0;

struct Result {
  std::vector<cd> zeros;  // every output position, kUnwritten where not written
  int fail = -1;
};

Result solve(const Poly& a, int degree) {
  std::vector<double> re, im;
  for (const cd& c : a) {
    re.push_back(c.real());
    im.push_back(c.imag());
  }
  // A negative degree gives empty output arrays rather than a negative size.
  const auto size = static_cast<std::size_t>(std::max(degree, 0));
  std::vector<double> zr(size, kUnwritten), zi(size, kUnwritten);
  Result r;
  CPOLY(re, im, degree, zr, zi, r.fail);
  for (std::size_t i = 0; i < size; ++i) r.zeros.emplace_back(zr[i], zi[i]);
  return r;
}

// The degree is one less than the coefficient count, since a holds the constant term too.
Result solve(const Poly& a) { return solve(a, static_cast<int>(a.size()) - 1); }

Poly from_zeros(const std::vector<cd>& zeros, cd leading = 1.0) {
  Poly a{leading};
  for (const cd& z : zeros) {
    a.push_back(0.0);
    // Multiplies by (z - zk) from the back so a[i - 1] still holds the old coefficient; from {1}
    // and zero 2: {1, 0}, then a[1] = 0 - 2 * 1, giving z - 2.
    for (std::size_t i = a.size() - 1; i >= 1; --i) a[i] -= z * a[i - 1];
  }
  return a;
}

cd evaluate(const Poly& a, cd z) {
  cd v = 0.0;
  // Horner's rule with the highest power first.
  for (const cd& c : a) v = v * z + c;
  return v;
}

// Sum of |a(i)| |z|^(d-i): the scale of the rounding error of P(z).
double magnitude(const Poly& a, cd z) {
  double m = 0.0;
  // Horner on the moduli, so the result bounds every term's magnitude in evaluating P(z).
  for (const cd& c : a) m = m * std::abs(z) + std::abs(c);
  return m;
}

cd derivative(const Poly& a, cd z) {
  cd v = 0.0, dv = 0.0;
  for (const cd& c : a) {
    // dv takes the old v before v advances, so it accumulates P'(z) alongside P(z).
    dv = dv * z + v;
    v = v * z + c;
  }
  return dv;
}

// Matches found zeros to known ones, closest pairs (relative to each known
// zero's tolerance) first; true when every known zero gets a found one
// within its tolerance.
::testing::AssertionResult matches(const std::vector<cd>& found, const std::vector<cd>& known,
                                   const std::vector<double>& tolerance) {
  if (found.size() != known.size()) return ::testing::AssertionFailure() << "count differs";
  struct Pair {
    double ratio;
    std::size_t k, f;
  };
  std::vector<Pair> pairs;
  for (std::size_t k = 0; k < known.size(); ++k) {
    for (std::size_t f = 0; f < found.size(); ++f) {
      pairs.push_back({std::abs(found[f] - known[k]) / tolerance[k], k, f});
    }
  }
  // Sorted by ratio, the first unused pair above 1 leaves every remaining pair above 1 too, so
  // some known zero cannot be matched within tolerance.
  std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.ratio < y.ratio; });
  std::vector<bool> known_used(known.size()), found_used(found.size());
  for (const Pair& p : pairs) {
    if (known_used[p.k] || found_used[p.f]) continue;
    if (p.ratio > 1.0) {
      return ::testing::AssertionFailure()
             << "zero " << known[p.k] << " matched by " << found[p.f] << " at "
             << std::abs(found[p.f] - known[p.k]) << ", tolerance " << tolerance[p.k];
    }
    // With equal counts and every pair listed, the greedy pass ends with each known zero used
    // once.
    known_used[p.k] = found_used[p.f] = true;
  }
  return ::testing::AssertionSuccess();
}

TEST(Cpoly, SmallPolynomialsGiveTheirZerosInTheOrderFound) {
  struct Case {
    const char* name;
    Poly a;
    std::vector<cd> zeros;  // in the order found
  };
  // Each case fixes the position of every zero, so a change in the order CPOLY finds zeros fails
  // here even when the set of zeros is right; the 1e306 case must give the same zeros as leading
  // coefficient 1.
  const Case cases[] = {
      {"z^3: zeros at the origin, nothing divided", {1.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
      {"z^2 + z: the origin first", {1.0, 1.0, 0.0}, {0.0, -1.0}},
      {"z - 2: one division", {1.0, -2.0}, {2.0}},
      {"2z^2 - 6z + 4: the smaller zero first", {2.0, -6.0, 4.0}, {1.0, 2.0}},
      {"(z - i)(z + 3): complex coefficients", from_zeros({cd(0, 1), -3.0}), {cd(0, 1), -3.0}},
      {"coefficients near overflow are scaled", from_zeros({4.0, 5.0, 6.0}, 1e306), {4.0, 5.0, 6.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = solve(c.a);
    EXPECT_EQ(r.fail, 0);
    ASSERT_EQ(r.zeros.size(), c.zeros.size());
    for (std::size_t i = 0; i < c.zeros.size(); ++i) {
      EXPECT_NEAR(r.zeros[i].real(), c.zeros[i].real(), 1e-12) << "position " << i + 1;
      EXPECT_NEAR(r.zeros[i].imag(), c.zeros[i].imag(), 1e-12) << "position " << i + 1;
    }
  }
}

TEST(Cpoly, DegenerateCallsSetTheFlagAndWriteNothing) {
  struct Case {
    const char* name;
    Poly a;
    int degree;
    int fail;
  };
  const Case cases[] = {
      {"degree 0, non-zero coefficient", {cd(3, 1)}, 0, 0},
      {"leading coefficient zero", {0.0, 1.0, 2.0}, 2, 1},
      {"leading coefficient zero, degree 1", {0.0, 5.0}, 1, 1},
      {"negative degree", {1.0}, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = solve(c.a, c.degree);
    EXPECT_EQ(r.fail, c.fail);
    // Every output position must still hold the sentinel; with degree 0 there are none.
    for (const cd& z : r.zeros) EXPECT_EQ(z, cd(kUnwritten, kUnwritten));
  }
}

TEST(Cpoly, DegreeAbove99StopsBeforeWritingAnything) {
  std::vector<double> re(101, 1.0), im(101, 0.0), zr(100, kUnwritten), zi(100, kUnwritten);
  int fail = -1;
  // Degree 100 is one above the largest accepted, which makes 99 the top degree.
  EXPECT_EQ(stop_text([&] { CPOLY(re, im, 100, zr, zi, fail); }), "The power value is too big !");
  // The flag and outputs stay as they were: the degree is checked before anything is written.
  EXPECT_EQ(fail, -1);
  EXPECT_TRUE(std::all_of(zr.begin(), zr.end(), [](double x) { return x == kUnwritten; }));
}

TEST(Cpoly, ShortArraysAreRefused) {
  std::vector<double> re(3, 1.0), im(3, 0.0), zr(1), zi(2);
  int fail = 0;
  // One zero slot for degree 2 is refused; so is degree 3 with three coefficients and two output
  // slots, here the same array passed twice.
  EXPECT_THROW(CPOLY(re, im, 2, zr, zi, fail), libfile::FatalError);
  EXPECT_THROW(CPOLY(re, im, 3, zi, zi, fail), libfile::FatalError);
}

TEST(Cpoly, NotANumberEndsWithADomainError) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN coefficient raises MathDomainError rather than setting the flag.
  EXPECT_THROW(solve({1.0, cd(nan, 0.0), 1.0}), libfile::MathDomainError);
}

TEST(Cpoly, TenthRootsOfUnity) {
  Poly a(11, 0.0);
  a[0] = 1.0;
  // z^10 - 1, whose zeros are e^(2 pi i k / 10) for k = 0 to 9.
  a[10] = -1.0;
  const Result r = solve(a);
  EXPECT_EQ(r.fail, 0);
  std::vector<cd> known;
  for (int k = 0; k < 10; ++k) known.push_back(std::polar(1.0, 2.0 * M_PI * k / 10.0));
  EXPECT_TRUE(matches(r.zeros, known, std::vector<double>(10, 1e-13)));
}

// Multiple zeros are found to about the mu-th root of the precision.
TEST(Cpoly, MultipleZerosWithinARootOfThePrecision) {
  struct Case {
    const char* name;
    std::vector<cd> zeros;
    double tolerance;
  };
  const Case cases[] = {
      {"double zero", {1.0, 1.0, cd(0, -1)}, 1e-6},
      {"triple zero", {1.0, 1.0, 1.0, 2.0}, 1e-4},
      {"fourfold zero", {cd(0.5, 0.5), cd(0.5, 0.5), cd(0.5, 0.5), cd(0.5, 0.5), -3.0}, 1e-3},
      {"two double zeros", {cd(2, 1), cd(2, 1), cd(-1, 1), cd(-1, 1)}, 1e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = solve(from_zeros(c.zeros));
    EXPECT_EQ(r.fail, 0);
    EXPECT_TRUE(matches(r.zeros, c.zeros, std::vector<double>(c.zeros.size(), c.tolerance)));
  }
}

// Random zeros: each found zero leaves a residual within a small multiple of
// the rounding error of evaluating P, and each known zero is found within a
// tolerance scaled by its condition number, which grows as the zeros cluster.
// Zeros found out of modulus order make the deflation lose accuracy at high
// degrees when many zeros share one modulus, so that family stops at 40.
template <class Modulus>
void check_random_polynomials(std::uint64_t seed, int max_degree, Modulus modulus) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> angle(0.0, 2.0 * M_PI), unit(-1.0, 1.0);
  // 2^-53, the unit roundoff of double.
  constexpr double kEps = 0x1p-53;
  for (int degree = 1; degree <= max_degree; ++degree) {
    SCOPED_TRACE(::testing::Message() << "degree " << degree);
    std::vector<cd> known;
    for (int i = 0; i < degree; ++i) known.push_back(std::polar(modulus(rng), angle(rng)));
    // The real part lies in [1, 3), so the leading coefficient is never zero.
    const cd leading(unit(rng) + 2.0, unit(rng));
    const Poly a = from_zeros(known, leading);
    const Result r = solve(a);
    ASSERT_EQ(r.fail, 0);
    for (const cd& z : r.zeros) {
      // The residual bound is 100 times degree times unit roundoff times the magnitude sum; degree
      // 10 allows 1000 such roundoffs.
      EXPECT_LE(std::abs(evaluate(a, z)), 100.0 * degree * kEps * magnitude(a, z)) << "zero " << z;
    }
    std::vector<double> tolerance;
    for (const cd& z : known) {
      // Condition number of a simple zero: the magnitude sum over |P'(z)|; it grows as |P'|
      // shrinks near clustered zeros.
      const double condition = magnitude(a, z) / std::abs(derivative(a, z));
      tolerance.push_back(1000.0 * degree * kEps * condition);
    }
    EXPECT_TRUE(matches(r.zeros, known, tolerance));
  }
}

TEST(Cpoly, RandomZerosSpreadInModulusForEveryDegree) {
  std::uniform_real_distribution<double> log_modulus(-2.0, 2.0);
  // Moduli e^x with x in [-2, 2), about 0.135 to 7.39, for every degree from 1 to 99.
  check_random_polynomials(20261214, 99, [&](std::mt19937_64& rng) { return std::exp(log_modulus(rng)); });
}

TEST(Cpoly, RandomZerosCrowdedNearTheUnitCircle) {
  std::uniform_real_distribution<double> modulus(0.9, 1.1);
  // Moduli in [0.9, 1.1) crowd the zeros, so this family stops at degree 40.
  check_random_polynomials(7, 40, [&](std::mt19937_64& rng) { return modulus(rng); });
}

TEST(Cmod, ModulusWithoutOverflow) {
  struct Case {
    double x, y, expected;
  };
  // The 1e300 and 3e200 parts have squares beyond the double range, yet the modulus must come out
  // finite.
  const Case cases[] = {
      {3.0, 4.0, 5.0},       {-4.0, 3.0, 5.0}, {1.0, 1.0, 1.4142135623730951},
      {0.0, 0.0, 0.0},       {0.0, -2.5, 2.5}, {1e300, 1e300, 1.4142135623730951e300},
      {3e200, 4e200, 5e200},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(libfile::CMOD(c.x, c.y), c.expected) << c.x << ", " << c.y;
  }
  // For (1, 1) the result must equal sqrt(2) rounded to double exactly, where EXPECT_DOUBLE_EQ
  // above allows four ulps.
  EXPECT_EQ(libfile::CMOD(1.0, 1.0), 1.4142135623730951);
}

TEST(Cdivid, QuotientAndDivisionByZero) {
  struct Case {
    cd a, b;
  };
  const Case cases[] = {
      {cd(1, 2), cd(3, 4)}, {cd(1, 2), cd(0.5, -4)}, {cd(-7, 0), cd(0, 2)}, {cd(1e300, 1), cd(1e300, 1e300)}};
  for (const Case& c : cases) {
    double re, im;
    libfile::CDIVID(c.a.real(), c.a.imag(), c.b.real(), c.b.imag(), re, im);
    const cd expected = c.a / c.b;
    EXPECT_NEAR(re, expected.real(), 1e-15 * std::abs(expected)) << c.a << " / " << c.b;
    EXPECT_NEAR(im, expected.imag(), 1e-15 * std::abs(expected)) << c.a << " / " << c.b;
  }
  double re = 0.0, im = 0.0;
  libfile::CDIVID(1.0, 1.0, 0.0, 0.0, re, im);
  // Division by zero gives 2^127 in both parts, the same value as the infiny that MCON returns.
  EXPECT_EQ(re, 0x1p127);
  EXPECT_EQ(im, 0x1p127);
}

TEST(Mcon, FixedConstants) {
  double eta, infiny, smalno, base;
  libfile::MCON(eta, infiny, smalno, base);
  // eta is 2^-55, infiny 2^127 and smalno 2^-127; QSCALE below is called with these four values.
  EXPECT_EQ(eta, 2.7755575615628914e-17);
  EXPECT_EQ(infiny, 1.7014118346046923e+38);
  EXPECT_EQ(smalno, 5.877471754111438e-39);
  EXPECT_EQ(base, 2.0);
}

TEST(Polyev, PartialSumsAndValue) {
  // z^2 + 1 at i: partial sums 1, i, 0.
  const std::vector<double> cr{1.0, 0.0, 1.0}, ci{0.0, 0.0, 0.0};
  std::vector<double> qr(3), qi(3);
  double vr = 9.0, vi = 9.0;
  // The value returned equals the last partial sum, here 0 since i is a zero.
  libfile::POLYEV(3, 0.0, 1.0, cr, ci, qr, qi, vr, vi);
  EXPECT_EQ(qr, (std::vector<double>{1.0, 0.0, 0.0}));
  EXPECT_EQ(qi, (std::vector<double>{0.0, 1.0, 0.0}));
  EXPECT_EQ(vr, 0.0);
  EXPECT_EQ(vi, 0.0);
  // A count of 0 and a count above the array length of 3 are both refused.
  EXPECT_THROW(libfile::POLYEV(0, 0.0, 0.0, cr, ci, qr, qi, vr, vi), libfile::FatalError);
  EXPECT_THROW(libfile::POLYEV(4, 0.0, 0.0, cr, ci, qr, qi, vr, vi), libfile::FatalError);
}

TEST(Errev, FirstPartialSumCountsTwice) {
  // e = 1*1/2; then 0.5*1 + 1 = 1.5; 1.5*1 + 2 = 3.5; 3.5*(1 + 1) - 0.25*1.
  const std::vector<double> qr{1.0, 2.0}, qi{0.0, 0.0};
  EXPECT_EQ(libfile::ERREV(2, qr, qi, 1.0, 0.25, 1.0, 1.0), 6.75);
  // A count of 3 exceeds the two partial sums given.
  EXPECT_THROW(libfile::ERREV(3, qr, qi, 1.0, 0.0, 1.0, 1.0), libfile::FatalError);
}

TEST(Cauchy, LowerBoundOnTheModuliOfTheZeros) {
  struct Case {
    const char* name;
    std::vector<double> moduli;
    double expected;
  };
  std::vector<double> twentieth(21, 0.0);
  twentieth[0] = 1.0;
  twentieth[20] = 1e-6;
  const Case cases[] = {
      {"z^20 - 1e-6: the 20th root, one Newton step", twentieth, 0.5011872336272722},
      {"z^2 - 3z + 2: two Newton steps from 2/3", {1.0, 3.0, 2.0}, 0.5615543876413441},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // pt is a copy because CAUCHY leaves its last element negated; w is given the same length.
    std::vector<double> pt = c.moduli, w(pt.size());
    EXPECT_NEAR(libfile::CAUCHY(static_cast<int>(pt.size()), pt, w), c.expected, 1e-14);
    EXPECT_EQ(pt.back(), -c.moduli.back()) << "the constant term is left negated";
  }
}

TEST(Cauchy, RefusesCountsBelowTwoAndEndsOnNotANumber) {
  std::vector<double> pt{1.0, 2.0}, w(2);
  // Count 1 is below two, and 3 exceeds the two elements given.
  EXPECT_THROW(libfile::CAUCHY(1, pt, w), libfile::FatalError);
  EXPECT_THROW(libfile::CAUCHY(3, pt, w), libfile::FatalError);
  // A not-a-number inside: the chop and the Newton steps stop all the same.
  std::vector<double> odd{1.0, std::numeric_limits<double>::quiet_NaN(), 1.0}, w3(3);
  EXPECT_TRUE(std::isnan(libfile::CAUCHY(3, odd, w3)));
}

TEST(Qscale, PowerOfTheBaseOrOne) {
  struct Case {
    std::vector<double> moduli;
    double expected;
  };
  const Case cases[] = {
      {{1e30, 1.0}, 0x1p-49},  {{1.0, 1e-30}, 1.0},           {{1e-25, 1e-25}, 1.0},
      {{1e37, 1e-30}, 0x1p28}, {{1.0, 0.0, 3.0, 1e-10}, 1.0}, {{0.0, 0.0}, 1.0},
  };
  for (const Case& c : cases) {
    // Passes MCON's eta, infiny, smalno and base; each expected result is 1 or a power of two,
    // e.g. 2^-49 for moduli 1e30 and 1.
    EXPECT_EQ(libfile::QSCALE(static_cast<int>(c.moduli.size()), c.moduli, 0x1p-55, 0x1p127, 0x1p-127, 2.0),
              c.expected)
        << c.moduli.front() << ", " << c.moduli.back();
  }
}

TEST(StageRoutines, RefuseAnEmptyWorkArea) {
  solve({cd(2.0, 0.0)});  // degree 0 leaves one coefficient in the work area
  double zr = 0.0, zi = 0.0;
  int flag = 0;
  // These routines read the state that CPOLY leaves behind, so they run only after the solve call
  // above; with one coefficient there, each throws FatalError.
  EXPECT_THROW(libfile::NOSHFT(1), libfile::FatalError);
  EXPECT_THROW(libfile::FXSHFT(1, zr, zi, flag), libfile::FatalError);
  EXPECT_THROW(libfile::VRSHFT(1, zr, zi, flag), libfile::FatalError);
  EXPECT_THROW(libfile::CALCT(flag), libfile::FatalError);
  EXPECT_THROW(libfile::NEXTH(0), libfile::FatalError);
}

}  // namespace
