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
#include "numeric/cpoly_refinement.hpp"
#include "runtime/termination.hpp"
#include "support/refusals.hpp"

namespace {

using test_support::stop_text;

using libfile::CPOLY;
using cd = std::complex<double>;
using Poly = std::vector<cd>;  // coefficients, highest power first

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
  const auto size = static_cast<std::size_t>(std::max(degree, 0));
  std::vector<double> zr(size, kUnwritten), zi(size, kUnwritten);
  Result r;
  CPOLY(re, im, degree, zr, zi, r.fail);
  for (std::size_t i = 0; i < size; ++i) r.zeros.emplace_back(zr[i], zi[i]);
  return r;
}

Result solve(const Poly& a) { return solve(a, static_cast<int>(a.size()) - 1); }

Poly from_zeros(const std::vector<cd>& zeros, cd leading = 1.0) {
  Poly a{leading};
  for (const cd& z : zeros) {
    a.push_back(0.0);
    for (std::size_t i = a.size() - 1; i >= 1; --i) a[i] -= z * a[i - 1];
  }
  return a;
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
  std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.ratio < y.ratio; });
  std::vector<bool> known_used(known.size()), found_used(found.size());
  for (const Pair& p : pairs) {
    if (known_used[p.k] || found_used[p.f]) continue;
    if (p.ratio > 1.0) {
      return ::testing::AssertionFailure()
             << "zero " << known[p.k] << " matched by " << found[p.f] << " at "
             << std::abs(found[p.f] - known[p.k]) << ", tolerance " << tolerance[p.k];
    }
    known_used[p.k] = found_used[p.f] = true;
  }
  return ::testing::AssertionSuccess();
}

// The reference: Aberth-Ehrlich iteration in long double (64-bit mantissa),
// without a companion matrix, on the coefficients as given.
using ld = long double;
using cl = std::complex<long double>;

cl to_long(cd z) { return {z.real(), z.imag()}; }

// P(z), P'(z) and the sum |a(i)| |z|^(d-i) by Horner's rule in long double,
// whose range holds every power met in these tests.
struct LongEvaluation {
  cl value, derivative;
  ld sum;
  cl newton() const { return value / derivative; }
  ld backward_error() const { return std::abs(value) / sum; }
  ld condition() const { return sum / std::abs(derivative); }  // absolute, per unit of backward error
};

LongEvaluation evaluate_long(const Poly& a, cl z) {
  LongEvaluation e{0, 0, 0};
  for (const cd& c : a) {
    e.derivative = e.derivative * z + e.value;
    e.value = e.value * z + to_long(c);
    e.sum = e.sum * std::abs(z) + std::abs(to_long(c));
  }
  return e;
}

ld backward_error_long(const Poly& a, cd z) { return evaluate_long(a, to_long(z)).backward_error(); }

// Start values on the circles that the Newton polygon of the coefficient
// moduli gives (the upper convex hull of the points (k, log |a(d+1-k)|)).
std::vector<cl> newton_polygon_start(const Poly& a) {
  const int d = static_cast<int>(a.size()) - 1;
  std::vector<ld> logs(static_cast<std::size_t>(d) + 1);
  std::vector<int> hull;
  for (int k = 0; k <= d; ++k) {
    const ld m = std::abs(to_long(a[static_cast<std::size_t>(d - k)]));
    if (m == 0) continue;
    logs[static_cast<std::size_t>(k)] = std::log(m);
    while (hull.size() >= 2) {
      const int i = hull[hull.size() - 2], j = hull.back();
      const auto l = [&](int x) { return logs[static_cast<std::size_t>(x)]; };
      if ((l(j) - l(i)) * (k - i) > (l(k) - l(i)) * (j - i)) break;
      hull.pop_back();
    }
    hull.push_back(k);
  }
  std::vector<cl> z;
  for (std::size_t h = 1; h < hull.size(); ++h) {
    const int i = hull[h - 1], j = hull[h], count = j - i;
    const ld radius =
        std::exp((logs[static_cast<std::size_t>(i)] - logs[static_cast<std::size_t>(j)]) / count);
    for (int t = 0; t < count; ++t) {
      z.push_back(std::polar(radius, 2 * ld(M_PI) * t / count + 2 * ld(M_PI) * ld(h) / d + ld(0.4)));
    }
  }
  return z;
}

// Refines the d start values to the zeros of a and checks the result: every
// zero's backward error within a few units of the long double roundoff and
// the zeros apart by more than their own accuracy.
::testing::AssertionResult reference_zeros(const Poly& a, std::vector<cl>& z) {
  const std::size_t d = a.size() - 1;
  if (z.size() != d)
    return ::testing::AssertionFailure() << "start values: " << z.size() << " for degree " << d;
  const ld u = std::numeric_limits<ld>::epsilon() / 2;
  std::vector<bool> done(d);
  for (int sweep = 0; sweep < 500; ++sweep) {
    bool all_done = true;
    for (std::size_t i = 0; i < d; ++i) {
      if (done[i]) continue;
      const LongEvaluation e = evaluate_long(a, z[i]);
      cl repulsion = 0;
      for (std::size_t j = 0; j < d; ++j) {
        if (j != i) repulsion += ld(1) / (z[i] - z[j]);
      }
      const cl step = e.newton() / (ld(1) - e.newton() * repulsion);
      z[i] -= step;
      done[i] = std::abs(step) <= 4 * u * std::abs(z[i]) || e.backward_error() <= u;
      all_done = all_done && done[i];
    }
    if (all_done) break;
  }
  for (std::size_t i = 0; i < d; ++i) {
    const ld error = evaluate_long(a, z[i]).backward_error();
    if (!(error <= 4 * ld(d) * u)) {
      return ::testing::AssertionFailure() << "reference zero " << i << " has backward error " << error;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (!(std::abs(z[i] - z[j]) > 1e-12L * std::abs(z[i]))) {
        return ::testing::AssertionFailure() << "reference zeros " << j << " and " << i << " coincide";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Cpoly, SmallPolynomialsGiveTheirZerosInTheOrderFound) {
  struct Case {
    const char* name;
    Poly a;
    std::vector<cd> zeros;  // in the order found
  };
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
      {"moduli spanning more than the double range",
       {1e-30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1e300},
       20,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = solve(c.a, c.degree);
    EXPECT_EQ(r.fail, c.fail);
    for (const cd& z : r.zeros) EXPECT_EQ(z, cd(kUnwritten, kUnwritten));
  }
}

TEST(Cpoly, DegreeAbove99StopsBeforeWritingAnything) {
  std::vector<double> re(101, 1.0), im(101, 0.0), zr(100, kUnwritten), zi(100, kUnwritten);
  int fail = -1;
  EXPECT_EQ(stop_text([&] { CPOLY(re, im, 100, zr, zi, fail); }), "The power value is too big !");
  EXPECT_EQ(fail, -1);
  EXPECT_TRUE(std::all_of(zr.begin(), zr.end(), [](double x) { return x == kUnwritten; }));
}

TEST(Cpoly, ShortArraysAreRefused) {
  std::vector<double> re(3, 1.0), im(3, 0.0), zr(1), zi(2);
  int fail = 0;
  EXPECT_THROW(CPOLY(re, im, 2, zr, zi, fail), libfile::FatalError);
  EXPECT_THROW(CPOLY(re, im, 3, zi, zi, fail), libfile::FatalError);
}

TEST(Cpoly, NotANumberEndsWithADomainError) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(solve({1.0, cd(nan, 0.0), 1.0}), libfile::MathDomainError);
}

TEST(Cpoly, TenthRootsOfUnity) {
  Poly a(11, 0.0);
  a[0] = 1.0;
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

// Random polynomials against the long double reference, degree 1 to 99:
// every found zero within 10 d u of backward error (the check accepts 8 d u,
// measured in double) and every reference zero found once, within 1000 d u
// times its condition number sum |a(i)| |z|^(d-i) / |P'(z)|. Before the check
// on the given polynomial (commit 4cde06f) the crowded family had 65 zeros
// outside that tolerance (backward error up to 8.2e4 d u) and the family of
// random coefficients 223 (up to 3.1e7 d u); the spread family had all its
// zeros within the tolerance, one of them at 27 d u of backward error.
void check_against_reference(const Poly& a, std::vector<cl> start) {
  const int degree = static_cast<int>(a.size()) - 1;
  ASSERT_TRUE(reference_zeros(a, start));
  const Result r = solve(a);
  ASSERT_EQ(r.fail, 0);
  constexpr double kEps = 0x1p-53;
  for (const cd& z : r.zeros) {
    EXPECT_LE(backward_error_long(a, z), 10.0L * degree * kEps) << "zero " << z;
  }
  std::vector<cd> reference;
  std::vector<double> tolerance;
  for (const cl& z : start) {
    reference.emplace_back(static_cast<double>(z.real()), static_cast<double>(z.imag()));
    const double condition = static_cast<double>(evaluate_long(a, z).condition());
    tolerance.push_back(1000.0 * degree * kEps * condition);
  }
  EXPECT_TRUE(matches(r.zeros, reference, tolerance));
}

// Zeros at random angles with moduli from `modulus`, the reference started
// from them.
template <class Modulus>
void check_random_zeros(std::uint64_t seed, Modulus modulus) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> angle(0.0, 2.0 * M_PI), unit(-1.0, 1.0);
  for (int degree = 1; degree <= 99; ++degree) {
    SCOPED_TRACE(::testing::Message() << "degree " << degree);
    std::vector<cd> known;
    std::vector<cl> start;
    for (int i = 0; i < degree; ++i) {
      known.push_back(std::polar(modulus(rng), angle(rng)));
      start.push_back(to_long(known.back()));
    }
    const cd leading(unit(rng) + 2.0, unit(rng));
    check_against_reference(from_zeros(known, leading), start);
  }
}

TEST(Cpoly, RandomZerosSpreadInModulusForEveryDegree) {
  std::uniform_real_distribution<double> log_modulus(-2.0, 2.0);
  check_random_zeros(20261214, [&](std::mt19937_64& rng) { return std::exp(log_modulus(rng)); });
}

TEST(Cpoly, RandomZerosCrowdedNearTheUnitCircle) {
  std::uniform_real_distribution<double> modulus(0.9, 1.1);
  check_random_zeros(7, [&](std::mt19937_64& rng) { return modulus(rng); });
}

// Coefficients with normally distributed parts: most zeros crowd near the
// unit circle; the reference starts from the Newton polygon.
TEST(Cpoly, RandomCoefficientsForEveryDegree) {
  std::mt19937_64 rng(99);
  std::normal_distribution<double> normal;
  for (int degree = 1; degree <= 99; ++degree) {
    SCOPED_TRACE(::testing::Message() << "degree " << degree);
    Poly a;
    for (int i = 0; i <= degree; ++i) {
      const double re = normal(rng);
      a.emplace_back(re, normal(rng));
    }
    check_against_reference(a, newton_polygon_start(a));
  }
}

// z^n - 1 for n = 2..99: each root of unity found once, within 1e-10. Before
// the check, from n = 33 on, up to 82 of the n roots (at n = 99) had no
// zero within 1e-10, the worst zero 0.34 from every root (n = 73), all with
// the failure flag 0.
TEST(Cpoly, RootsOfUnityEachFoundOnceForEveryDegree) {
  double worst = 0.0;
  for (int n = 2; n <= 99; ++n) {
    SCOPED_TRACE(::testing::Message() << "z^" << n << " - 1");
    Poly a(static_cast<std::size_t>(n) + 1, 0.0);
    a.front() = 1.0;
    a.back() = -1.0;
    const Result r = solve(a);
    EXPECT_EQ(r.fail, 0);
    std::vector<cd> roots;
    for (int k = 0; k < n; ++k) roots.push_back(std::polar(1.0, 2.0 * M_PI * k / n));
    EXPECT_TRUE(matches(r.zeros, roots, std::vector<double>(roots.size(), 1e-10)));
    for (const cd& z : r.zeros) {
      double nearest = INFINITY;
      for (const cd& root : roots) nearest = std::min(nearest, std::abs(z - root));
      worst = std::max(worst, nearest);
    }
  }
  EXPECT_LE(worst, 1e-14) << "worst distance to a root of unity";
}

// Zeros at the origin come first, exact; the other zeros are checked and
// refined on the polynomial without them.
TEST(Cpoly, ZerosAtTheOriginThenTheRefinedZeros) {
  Poly a(60, 0.0);  // z^59 - z^19 = z^19 (z^40 - 1)
  a.front() = 1.0;
  a[40] = -1.0;
  const Result r = solve(a);
  EXPECT_EQ(r.fail, 0);
  ASSERT_EQ(r.zeros.size(), 59u);
  for (int i = 0; i < 19; ++i)
    EXPECT_EQ(r.zeros[static_cast<std::size_t>(i)], cd(0.0, 0.0)) << "position " << i + 1;
  std::vector<cd> roots;
  for (int k = 0; k < 40; ++k) roots.push_back(std::polar(1.0, 2.0 * M_PI * k / 40));
  EXPECT_TRUE(
      matches(std::vector<cd>(r.zeros.begin() + 19, r.zeros.end()), roots, std::vector<double>(40, 1e-10)));
}

// The zeros of CPOLY as recorded before the check (commit 4cde06f): those
// that pass it come back to the last bit, the others are refined.
TEST(Cpoly, ZerosThatPassTheCheckKeepTheirBits) {
  struct Case {
    int n;
    std::vector<cd> before;
    int passing;
  };
  const Case cases[] = {
      {10,
       {{0x1.9e3779b97f4a8p-1, 0x1.2cf2304755a5ep-1},
        {-0x1.9e3779b97f4a8p-1, 0x1.2cf2304755a5ep-1},
        {-0x1.9e3779b97f4a8p-1, -0x1.2cf2304755a5ep-1},
        {0x1.9e3779b97f4a8p-1, -0x1.2cf2304755a5ep-1},
        {0x1.3c6ef372fe95p-2, 0x1.e6f0e134454ffp-1},
        {-0x1p+0, -0x1.93388p-56},
        {-0x1.3c6ef372fe95p-2, -0x1.e6f0e13445501p-1},
        {0x1.fffffffffffffp-1, 0x1.028fe77p-57},
        {-0x1.3c6ef372fe951p-2, 0x1.e6f0e134455p-1},
        {0x1.3c6ef372fe953p-2, -0x1.e6f0e134454fep-1}},
       10},
      {33,
       {{0x1.728d4491539b5p-1, 0x1.61520943f18p-1},     {-0x1p-1, 0x1.bb67ae8584cabp-1},
        {-0x1.4f49e7f775887p-1, 0x1.82f19bb3a28a2p-1},  {0x1.a9628d9c712b4p-2, 0x1.d1bb48eee2c14p-1},
        {0x1.28fd3820dab03p-1, 0x1.a110196454196p-1},   {-0x1.92758d1dae027p-1, 0x1.3c7f55ab178f3p-1},
        {-0x1.4eeae7781213cp-2, 0x1.e3d725b6253c5p-1},  {0x1.e2d594ae05a81p-3, 0x1.f191492fa5edep-1},
        {-0x1.c715709eff2c2p-1, 0x1.d5395553ea907p-2},  {-0x1.eb42a9bcd503ep-1, 0x1.207e7fd768d6ep-2},
        {0x1.aeb8c8764f0bbp-1, 0x1.14cedf8bb580bp-1},   {0x1.85ca828b0207cp-5, 0x1.ff6b8a35aac82p-1},
        {-0x1.2375f640f44dcp-3, 0x1.fac9e043842eep-1},  {0x1.db530aadeb1dap-1, 0x1.7c951530d9497p-2},
        {-0x1.fdae7eef13433p-1, 0x1.85597c54753a7p-4},  {0x1.f6bf5bb37e5b8p-1, 0x1.8396280a0fb3dp-3},
        {0x1.0000000005b4ep+0, -0x1.3e638ed5d95p-41},   {-0x1.eb42a9bccb13ep-1, -0x1.207e7fd756b5fp-2},
        {0x1.db530aad36fd4p-1, -0x1.7c9515311a9ep-2},   {-0x1.92758d1daa14ap-1, -0x1.3c7f55abb5077p-1},
        {-0x1.c715709f2ca74p-1, -0x1.d5395553bdcbap-2}, {0x1.f6bf5bb37e65p-1, -0x1.8396280ac5c34p-3},
        {-0x1.fdae7eef13918p-1, -0x1.85597c5481766p-4}, {0x1.aeb8c87612964p-1, -0x1.14cedf8963d62p-1},
        {0x1.728d4496aa903p-1, -0x1.61520944ad19dp-1},  {-0x1.4f49e7f76b1e8p-1, -0x1.82f19bb316871p-1},
        {0x1.85ca82eb606cep-5, -0x1.ff6b8a3d05cf8p-1},  {0x1.e2d594cbb290fp-3, -0x1.f1914926dbea4p-1},
        {-0x1.2375f652a48bfp-3, -0x1.fac9e049219b9p-1}, {-0x1.fffffffa4e7e4p-2, -0x1.bb67ae869374ap-1},
        {0x1.28fd381d594p-1, -0x1.a110196c625adp-1},    {0x1.a9628d8ae44e3p-2, -0x1.d1bb48e8f27b3p-1},
        {-0x1.4eeae77ff5effp-2, -0x1.e3d725b01d411p-1}},
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "z^" << c.n << " - 1");
    std::vector<double> re(static_cast<std::size_t>(c.n) + 1, 0.0), im(re.size(), 0.0);
    re.front() = 1.0;
    re.back() = -1.0;
    Poly a;
    for (const double x : re) a.push_back(x);
    const Result r = solve(a);
    EXPECT_EQ(r.fail, 0);
    ASSERT_EQ(r.zeros.size(), c.before.size());
    int passing = 0;
    for (std::size_t i = 0; i < c.before.size(); ++i) {
      const double before =
          libfile::polynomial_backward_error(re, im, c.before[i].real(), c.before[i].imag());
      const double after = libfile::polynomial_backward_error(re, im, r.zeros[i].real(), r.zeros[i].imag());
      EXPECT_LE(after, libfile::zero_check_limit(c.n)) << "position " << i + 1;
      if (before <= libfile::zero_check_limit(c.n)) {
        ++passing;
        EXPECT_EQ(r.zeros[i], c.before[i]) << "position " << i + 1;
      } else {
        EXPECT_LT(after, before) << "position " << i + 1;
      }
    }
    EXPECT_EQ(passing, c.passing);
  }
}

TEST(PolynomialBackwardError, ResidualAgainstTheSumOfTheTermMagnitudes) {
  struct Case {
    const char* name;
    std::vector<double> re, im;
    cd z;
    double expected;
  };
  std::vector<double> z99(100, 0.0);  // z^99 - 1
  z99.front() = 1.0;
  z99.back() = -1.0;
  const Case cases[] = {
      {"z^2 - 1 at 1", {1.0, 0.0, -1.0}, {0.0, 0.0, 0.0}, 1.0, 0.0},
      {"z^2 - 1 at 2: 3 / 5", {1.0, 0.0, -1.0}, {0.0, 0.0, 0.0}, 2.0, 0.6},
      {"z^2 - 1 at 0", {1.0, 0.0, -1.0}, {0.0, 0.0, 0.0}, 0.0, 1.0},
      {"iz + 1 at i: |0| / 2", {0.0, 1.0}, {1.0, 0.0}, cd(0.0, 1.0), 0.0},
      {"z^99 - 1 at 1e10: |z|^99 overflows plain double", z99, std::vector<double>(100, 0.0), 1e10, 1.0},
      {"z^99 - 1 at 1e-10", z99, std::vector<double>(100, 0.0), 1e-10, 1.0},
      {"1e306 z^2 - 1e306 at 100", {1e306, 0.0, -1e306}, {0.0, 0.0, 0.0}, 100.0, 9999.0 / 10001.0},
      {"1e-300 z - 1e-300 at 3: 2 / 4", {1e-300, -1e-300}, {0.0, 0.0}, 3.0, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(libfile::polynomial_backward_error(c.re, c.im, c.z.real(), c.z.imag()), c.expected, 1e-15);
  }
  const std::vector<double> re{1.0, -1.0}, im{0.0, 0.0};
  EXPECT_TRUE(std::isnan(libfile::polynomial_backward_error(re, im, INFINITY, 0.0)));
  EXPECT_THROW(libfile::polynomial_backward_error(re, std::vector<double>{0.0}, 1.0, 0.0),
               libfile::FatalError);
  EXPECT_THROW(libfile::polynomial_backward_error(std::vector<double>{0.0, 1.0}, im, 1.0, 0.0),
               libfile::FatalError);
  EXPECT_EQ(libfile::zero_check_limit(99), 8.0 * 99 * 0x1p-53);
}

// z^n - 1 with coefficients (re, im) and its roots as doubles.
struct RootsOfUnity {
  std::vector<double> re, im;
  std::vector<cd> roots;
  explicit RootsOfUnity(int n) : re(static_cast<std::size_t>(n) + 1, 0.0), im(re.size(), 0.0) {
    re.front() = 1.0;
    re.back() = -1.0;
    for (int k = 0; k < n; ++k) roots.push_back(std::polar(1.0, 2.0 * M_PI * k / n));
  }
};

// Runs the check and the refinement on the given zeros; returns its result
// and leaves the zeros in `zeros`.
bool refine(const RootsOfUnity& p, std::vector<cd>& zeros) {
  std::vector<double> zr, zi;
  for (const cd& z : zeros) {
    zr.push_back(z.real());
    zi.push_back(z.imag());
  }
  const bool passed = libfile::check_and_refine_zeros(p.re, p.im, zr, zi);
  for (std::size_t i = 0; i < zeros.size(); ++i) zeros[i] = {zr[i], zi[i]};
  return passed;
}

// Two zeros near 1 and none near -1: Newton's method on the second would
// fall back onto 1; the simultaneous refinement moves it to -1 and leaves
// the zeros that pass the check as they are.
TEST(CheckAndRefineZeros, ADuplicateMovesToTheMissingZero) {
  const RootsOfUnity p(6);
  std::vector<cd> zeros = p.roots;
  zeros[3] = cd(1.001, 0.0001);  // in place of -1
  cd newton = zeros[3];
  for (int step = 0; step < 20; ++step) newton -= (std::pow(newton, 6) - 1.0) / (6.0 * std::pow(newton, 5));
  EXPECT_LT(std::abs(newton - 1.0), 1e-12) << "Newton alone finds 1 again";
  const std::vector<cd> given = zeros;
  ASSERT_TRUE(refine(p, zeros));
  for (std::size_t i = 0; i < zeros.size(); ++i) {
    if (i != 3) {
      EXPECT_EQ(zeros[i], given[i]) << "position " << i + 1;
    }
  }
  EXPECT_LT(std::abs(zeros[3] + 1.0), 1e-14);
}

// Every zero given wrong, at random points of the disk of radius 1.2.
TEST(CheckAndRefineZeros, ScatteredStartValuesReachEveryZero) {
  std::mt19937_64 rng(12);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const int n : {2, 7, 40, 99}) {
    SCOPED_TRACE(::testing::Message() << "z^" << n << " - 1");
    const RootsOfUnity p(n);
    std::vector<cd> zeros;
    for (int i = 0; i < n; ++i)
      zeros.push_back(std::polar(1.2 * std::sqrt(unit(rng)), 2.0 * M_PI * unit(rng)));
    EXPECT_TRUE(refine(p, zeros));
    EXPECT_TRUE(matches(zeros, p.roots, std::vector<double>(p.roots.size(), 1e-10)));
  }
}

// A zero that is not a number cannot be refined: the check fails in the
// end, the zero stays as given and the others are still refined.
TEST(CheckAndRefineZeros, AZeroThatCannotBeRefinedFailsTheCheck) {
  const RootsOfUnity p(3);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<cd> zeros{cd(nan, 0.0), cd(-0.4, 0.9), p.roots[2]};
  EXPECT_FALSE(refine(p, zeros));
  EXPECT_TRUE(std::isnan(zeros[0].real()));
  EXPECT_LT(std::abs(zeros[1] - p.roots[1]), 1e-14);
  EXPECT_EQ(zeros[2], p.roots[2]);
}

TEST(CheckAndRefineZeros, RefusesWhatItCannotCheck) {
  std::vector<double> re{1.0, 0.0, -1.0}, im(3, 0.0), zr(2, 1.0), zi(2, 0.0), short_zeros(1, 1.0);
  EXPECT_THROW(libfile::check_and_refine_zeros(re, im, short_zeros, short_zeros), libfile::FatalError);
  std::vector<double> last_zero{1.0, -1.0, 0.0};
  EXPECT_THROW(libfile::check_and_refine_zeros(last_zero, im, zr, zi), libfile::FatalError);
  std::vector<double> first_zero{0.0, -1.0, 1.0};
  EXPECT_THROW(libfile::check_and_refine_zeros(first_zero, im, zr, zi), libfile::FatalError);
  std::vector<double> big(101, 1.0), big_zeros(100, 0.5);
  EXPECT_THROW(libfile::check_and_refine_zeros(big, big, big_zeros, big_zeros), libfile::FatalError);
  std::vector<double> one{1.0}, none;
  EXPECT_THROW(libfile::check_and_refine_zeros(one, one, none, none), libfile::FatalError);
}

TEST(Cmod, ModulusWithoutOverflow) {
  struct Case {
    double x, y, expected;
  };
  const Case cases[] = {
      {3.0, 4.0, 5.0},       {-4.0, 3.0, 5.0}, {1.0, 1.0, 1.4142135623730951},
      {0.0, 0.0, 0.0},       {0.0, -2.5, 2.5}, {1e300, 1e300, 1.4142135623730951e300},
      {3e200, 4e200, 5e200},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(libfile::CMOD(c.x, c.y), c.expected) << c.x << ", " << c.y;
  }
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
  EXPECT_EQ(re, 0x1p127);
  EXPECT_EQ(im, 0x1p127);
}

TEST(Mcon, FixedConstants) {
  double eta, infiny, smalno, base;
  libfile::MCON(eta, infiny, smalno, base);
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
  libfile::POLYEV(3, 0.0, 1.0, cr, ci, qr, qi, vr, vi);
  EXPECT_EQ(qr, (std::vector<double>{1.0, 0.0, 0.0}));
  EXPECT_EQ(qi, (std::vector<double>{0.0, 1.0, 0.0}));
  EXPECT_EQ(vr, 0.0);
  EXPECT_EQ(vi, 0.0);
  EXPECT_THROW(libfile::POLYEV(0, 0.0, 0.0, cr, ci, qr, qi, vr, vi), libfile::FatalError);
  EXPECT_THROW(libfile::POLYEV(4, 0.0, 0.0, cr, ci, qr, qi, vr, vi), libfile::FatalError);
}

TEST(Errev, FirstPartialSumCountsTwice) {
  // e = 1*1/2; then 0.5*1 + 1 = 1.5; 1.5*1 + 2 = 3.5; 3.5*(1 + 1) - 0.25*1.
  const std::vector<double> qr{1.0, 2.0}, qi{0.0, 0.0};
  EXPECT_EQ(libfile::ERREV(2, qr, qi, 1.0, 0.25, 1.0, 1.0), 6.75);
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
    std::vector<double> pt = c.moduli, w(pt.size());
    EXPECT_NEAR(libfile::CAUCHY(static_cast<int>(pt.size()), pt, w), c.expected, 1e-14);
    EXPECT_EQ(pt.back(), -c.moduli.back()) << "the constant term is left negated";
  }
}

TEST(Cauchy, RefusesCountsBelowTwoAndEndsOnNotANumber) {
  std::vector<double> pt{1.0, 2.0}, w(2);
  EXPECT_THROW(libfile::CAUCHY(1, pt, w), libfile::FatalError);
  EXPECT_THROW(libfile::CAUCHY(3, pt, w), libfile::FatalError);
  // A not-a-number inside: the chop and the Newton steps stop all the same.
  std::vector<double> odd{1.0, std::numeric_limits<double>::quiet_NaN(), 1.0}, w3(3);
  EXPECT_TRUE(std::isnan(libfile::CAUCHY(3, odd, w3)));
  // An infinite constant term: the first estimate is infinite and cannot be chopped.
  std::vector<double> huge{1.0, 0.0, -std::numeric_limits<double>::infinity()};
  EXPECT_FALSE(std::isfinite(libfile::CAUCHY(3, huge, w3)));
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
    EXPECT_EQ(libfile::QSCALE(static_cast<int>(c.moduli.size()), c.moduli, 0x1p-55, 0x1p127, 0x1p-127, 2.0),
              c.expected)
        << c.moduli.front() << ", " << c.moduli.back();
  }
}

TEST(StageRoutines, RefuseAnEmptyWorkArea) {
  solve({cd(2.0, 0.0)});  // degree 0 leaves one coefficient in the work area
  double zr = 0.0, zi = 0.0;
  int flag = 0;
  EXPECT_THROW(libfile::NOSHFT(1), libfile::FatalError);
  EXPECT_THROW(libfile::FXSHFT(1, zr, zi, flag), libfile::FatalError);
  EXPECT_THROW(libfile::VRSHFT(1, zr, zi, flag), libfile::FatalError);
  EXPECT_THROW(libfile::CALCT(flag), libfile::FatalError);
  EXPECT_THROW(libfile::NEXTH(0), libfile::FatalError);
}

}  // namespace
