/*
 * Checks INVSPMATR. It takes an order k, n channels of l interleaved samples and a frequency, and
 * fills an n by n complex matrix stored column by column. The one-channel, one-lag case is
 * compared with 2 pi (1 + a^2 + 2 a cos w) / v built from sample covariances. For two channels of
 * a simulated first-order autoregression, the result is inverted with the small 2 x 2 helpers and
 * compared with the model spectral matrix. Other tests pin the accepted frequency interval,
 * Hermitian symmetry, the degenerate-matrix warning, exact power-of-two scaling up to the top of
 * the single range, and refusals of bad counts and short arrays.
 */
#include "numeric/invspmatr.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "runtime/console.hpp"
#include "runtime/termination.hpp"
#include "support/console_capture.hpp"
#include "support/refusals.hpp"

namespace {

using test_support::ConsoleCapture;
using test_support::stop_text;

using libfile::INVSPMATR;
using cfloat = std::complex<float>;
using cdouble = std::complex<double>;

// Tolerances are multiples of the single epsilon, held as a double, since the result is
// single-precision complex.
constexpr double kEps = std::numeric_limits<float>::epsilon();

// n channels of x_t = phi x_{t-1} + e_t, e_t normal with covariance chol chol^T
// (2 x 2 matrices row by row), value of channel i at instant t at i + t n.
std::vector<float> simulate_var1(const double phi[4], const double chol[4], int l, std::mt19937& rng) {
  std::normal_distribution<double> normal;
  std::vector<float> data;
  double x0 = 0.0, x1 = 0.0;
  // The first 200 steps start from the zero state and are dropped, so the 2 l values returned come
  // after the start has faded.
  for (int t = -200; t < l; ++t) {
    const double e0 = normal(rng), e1 = normal(rng);
    // Each innovation is chol times (e0, e1), so its covariance is chol chol^T; chol {1, 0, 0.6,
    // 0.8} gives {1, 0.6, 0.6, 1}, the sigma used in the autoregression test.
    const double y0 = phi[0] * x0 + phi[1] * x1 + chol[0] * e0 + chol[1] * e1;
    const double y1 = phi[2] * x0 + phi[3] * x1 + chol[2] * e0 + chol[3] * e1;
    x0 = y0;
    x1 = y1;
    if (t >= 0) {
      data.push_back(static_cast<float>(x0));
      data.push_back(static_cast<float>(x1));
    }
  }
  return data;
}

using C2 = std::array<cdouble, 4>;  // a 2 x 2 complex matrix, row by row

// Entry (i, j), at 2 i + j, is row i of a times column j of b.
C2 multiply(const C2& a, const C2& b) {
  return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
          a[2] * b[1] + a[3] * b[3]};
}

// Conjugate transpose: the off-diagonal entries swap places as well as being conjugated.
C2 adjoint(const C2& a) { return {std::conj(a[0]), std::conj(a[2]), std::conj(a[1]), std::conj(a[3])}; }

// Inverse by the adjugate divided by the determinant.
C2 inverse(const C2& a) {
  const cdouble det = a[0] * a[3] - a[1] * a[2];
  return {a[3] / det, -a[1] / det, -a[2] / det, a[0] / det};
}

// std::norm is the squared magnitude, so this is the Frobenius norm.
double frobenius(const C2& a) {
  return std::sqrt(std::norm(a[0]) + std::norm(a[1]) + std::norm(a[2]) + std::norm(a[3]));
}

// A first-order autoregression with coefficient 0.5 started from zero; r0 and r1 below are sample
// covariances divided by l, not l - 1.
TEST(Invspmatr, OneChannelOneLagClosedForm) {
  std::mt19937 rng(1108);
  std::normal_distribution<double> normal;
  const int l = 500;
  std::vector<float> x;
  double state = 0.0;
  for (int t = 0; t < l; ++t) {
    state = 0.5 * state + normal(rng);
    x.push_back(static_cast<float>(state));
  }
  double r0 = 0.0, r1 = 0.0;
  for (int t = 0; t < l; ++t) r0 += static_cast<double>(x[t]) * x[t];
  for (int t = 1; t < l; ++t) r1 += static_cast<double>(x[t]) * x[t - 1];
  r0 /= l;
  r1 /= l;
  // One-lag Yule-Walker solution: a = -r1 / r0 is the prediction filter and v = r0 + a r1 = r0 -
  // r1^2 / r0 its error power, so |1 + a e^-iw|^2 = 1 + a^2 + 2 a cos w.
  const double a = -r1 / r0, v = r0 + a * r1;
  // Frequencies run from near 0 to just below pi, so cos w takes both signs.
  for (float omega : {0.001f, 0.5f, 1.0f, 2.0f, 3.1f}) {
    std::vector<cfloat> result(1);
    INVSPMATR(1, 1, l, x, omega, result);
    const double expected = 2.0 * std::numbers::pi * (1.0 + a * a + 2.0 * a * std::cos(omega)) / v;
    EXPECT_NEAR(result[0].real(), expected, 8.0 * kEps * expected) << omega;
    EXPECT_NEAR(result[0].imag(), 0.0, 8.0 * kEps * expected) << omega;
  }
}

TEST(Invspmatr, FrequencyOutsideTheOpenIntervalStops) {
  const std::vector<float> x = {1.0f, 0.5f, -0.25f, 0.0f};
  std::vector<cfloat> result(1);
  // Zero of either sign, negative values, the float nearest pi and anything above it must all stop
  // with the same text.
  for (float omega : {0.0f, -0.0f, -1.0f, 3.1415927f, 4.0f, std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(stop_text([&] { INVSPMATR(1, 1, 4, x, omega, result); }), "Wrong frequency value !") << omega;
  }
  // The largest float below 3.1415927f and the smallest denormal are both accepted, so both ends
  // of the open interval are exact in single precision; an empty stop text means no stop happened.
  for (float omega : {std::nextafter(3.1415927f, 0.0f), std::numeric_limits<float>::denorm_min()}) {
    EXPECT_EQ(stop_text([&] { INVSPMATR(1, 1, 4, x, omega, result); }), "") << omega;
  }
}

// A not-a-number frequency is not refused; all four elements, both parts, must come out as
// not-a-number.
TEST(Invspmatr, NotANumberFrequencyGivesNotANumbers) {
  std::mt19937 rng(2108);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> data(2 * 50);
  for (float& e : data) e = u(rng);
  std::vector<cfloat> result(4);
  INVSPMATR(2, 2, 50, data, std::numeric_limits<float>::quiet_NaN(), result);
  for (const cfloat& e : result) EXPECT_TRUE(std::isnan(e.real()) && std::isnan(e.imag()));
}

// The diagonal must be positive, with an imaginary part below 16 epsilon of its real part. Each
// off-diagonal pair must be exact conjugates, not merely close. Element (row i, column j) sits at
// i + j n.
TEST(Invspmatr, ResultIsExactlyHermitian) {
  std::mt19937 rng(3108);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  const int n = 3, l = 200;
  std::vector<float> data(static_cast<std::size_t>(n * l));
  for (float& e : data) e = u(rng);
  for (float omega : {0.3f, 1.7f}) {
    std::vector<cfloat> result(n * n);
    INVSPMATR(3, n, l, data, omega, result);
    for (int a = 0; a < n; ++a) {
      const cfloat diagonal = result[static_cast<std::size_t>(a + a * n)];
      EXPECT_GT(diagonal.real(), 0.0f);
      EXPECT_LE(std::abs(diagonal.imag()), 16.0 * kEps * diagonal.real());
      for (int b = a + 1; b < n; ++b) {
        EXPECT_EQ(result[static_cast<std::size_t>(b + a * n)],
                  std::conj(result[static_cast<std::size_t>(a + b * n)]))
            << a << ", " << b;
      }
    }
  }
}

// Impulses farther apart than the order: R_1..R_k vanish, every filter stays
// zero and the result is 2 pi R_0^-1 at every frequency.
TEST(Invspmatr, UncorrelatedLagsGiveTheInverseZeroLagCovariance) {
  // Each case gives the order, the channel and sample counts, the interleaved data and the
  // expected matrix divided by 2 pi.
  struct Case {
    const char* name;
    int k, n, l;
    std::vector<float> data;
    std::vector<cdouble> expected;  // without the factor 2 pi
  };
  const double l8 = 8.0;
  // One impulse of 1 among 8 samples gives R_0 = 1/8, inverse 8. In the two-channel case, channel
  // 0 has 1 at instant 0 and channel 1 has 2 at instant 3 (index 1 + 3 * 2 = 7). That gives R_0 =
  // diag(1/8, 4/8) and inverse diag(8, 2), and the gap of 3 exceeds the order 2.
  const Case cases[] = {
      {"one impulse", 2, 1, 8, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {l8}},
      {"two channels",
       2,
       2,
       8,
       {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
       {l8, 0.0, 0.0, l8 / 4.0}},
  };
  for (const Case& c : cases) {
    for (float omega : {0.25f, 1.0f, 3.0f}) {
      std::vector<cfloat> result(c.expected.size());
      INVSPMATR(c.k, c.n, c.l, c.data, omega, result);
      for (std::size_t i = 0; i < result.size(); ++i) {
        const cdouble expected = 2.0 * std::numbers::pi * c.expected[i];
        // The absolute tolerance is scaled to the largest expected element, 2 pi times 8, so zero
        // entries are held to the same bound.
        EXPECT_NEAR(result[i].real(), expected.real(), 4.0 * kEps * 2.0 * std::numbers::pi * l8) << c.name;
        // With every lag term zero, nothing can contribute an imaginary part, so it must be
        // exactly zero.
        EXPECT_EQ(result[i].imag(), 0.0f) << c.name;
      }
    }
  }
}

// The inverse of the result estimates the spectral density of the simulated
// model, S(w) = (1/2 pi) H Sigma H^H with H = (I - Phi exp(-iw))^-1.
TEST(Invspmatr, TwoChannelAutoregressionRecoversItsSpectralMatrix) {
  const double phi[4] = {0.5, 0.3, -0.2, 0.4};
  const double chol[4] = {1.0, 0.0, 0.6, 0.8};
  std::mt19937 rng(4108);
  const int l = 40000;
  const std::vector<float> data = simulate_var1(phi, chol, l, rng);
  const C2 sigma = {1.0, 0.6, 0.6, 1.0};
  // Order 3 fits more lags than the model has and must still recover it.
  for (int k : {1, 3}) {
    for (float omega : {0.2f, 1.0f, 2.5f}) {
      std::vector<cfloat> result(4);
      // An empty console means no degenerate-matrix warning was printed.
      const ConsoleCapture console;
      INVSPMATR(k, 2, l, data, omega, result);
      EXPECT_EQ(console.output(), "");
      // e = exp(-i w), and h = (I - Phi e)^-1 with Phi taken row by row from phi.
      const cdouble e = std::polar(1.0, -static_cast<double>(omega));
      const C2 h = inverse({1.0 - phi[0] * e, -phi[1] * e, -phi[2] * e, 1.0 - phi[3] * e});
      C2 model = multiply(multiply(h, sigma), adjoint(h));
      for (cdouble& m : model) m /= 2.0 * std::numbers::pi;
      // result is column by column.
      const C2 estimate = inverse({cdouble(result[0].real(), result[0].imag()),
                                   {result[2].real(), result[2].imag()},
                                   {result[1].real(), result[1].imag()},
                                   {result[3].real(), result[3].imag()}});
      C2 difference;
      for (int i = 0; i < 4; ++i) difference[i] = estimate[i] - model[i];
      // Sampling error of order 1 / sqrt(l), a few times over.
      EXPECT_LE(frobenius(difference), 10.0 / std::sqrt(l) * frobenius(model))
          << "order " << k << ", w " << omega;
    }
  }
}

// Two identical channels make the zero-lag covariance matrix rank one. The routine must print the
// warning and still leave the off-diagonal pair conjugate.
TEST(Invspmatr, IdenticalSeriesReportADegenerateMatrixAndReturn) {
  std::vector<float> data;
  for (int t = 0; t < 30; ++t) {
    const auto time = static_cast<float>(t);
    // A sine plus a trend, so the two channels are equal but not zero.
    const float v = std::sin(0.7f * time) + 0.1f * time;
    data.push_back(v);
    data.push_back(v);
  }
  std::vector<cfloat> result(4);
  const ConsoleCapture console;
  INVSPMATR(1, 2, 30, data, 1.0f, result);
  const std::string out = console.output();
  EXPECT_NE(out.find(" ATTENSION: MATRIX DEGENERATES !\n"), std::string::npos);
  EXPECT_EQ(result[1], std::conj(result[2]));
}

// Data scaled by 2^k give the result scaled by 2^-2k, bit for bit, as long as
// data and result stay in the normal range: at the top the sums of 4096
// products of each covariance lie beyond the single range, the covariances not.
// The imaginary parts of the diagonal are rounding noise (of the order of
// 2^-30 of the element) and left out.
TEST(Invspmatr, PowerOfTwoScalingOfTheDataScalesTheResultExactly) {
  const double phi[4] = {0.5, 0.2, -0.3, 0.4}, chol[4] = {1.0, 0.0, 0.5, 0.8};
  std::mt19937 rng(2108);
  const int l = 4096;
  const std::vector<float> data = simulate_var1(phi, chol, l, rng);
  std::vector<cfloat> reference(4), result(4);
  INVSPMATR(2, 2, l, data, 1.0f, reference);
  // Every exponent from -56 to 60, 117 in all, is checked against the unscaled run.
  for (int k = -56; k <= 60; ++k) {
    std::vector<float> scaled;
    for (const float v : data) scaled.push_back(std::ldexp(v, k));
    INVSPMATR(2, 2, l, scaled, 1.0f, result);
    for (std::size_t i = 0; i < 4; ++i) {
      // ASSERT stops at the first mismatch instead of reporting one failure per exponent and
      // element.
      ASSERT_EQ(result[i].real(), std::ldexp(reference[i].real(), -2 * k)) << "2^" << k << ", element " << i;
      // i % 3 is nonzero only for 1 and 2, the off-diagonal elements; 0 and 3 are the diagonal,
      // whose imaginary parts are skipped.
      if (i % 3 != 0) {
        ASSERT_EQ(result[i].imag(), std::ldexp(reference[i].imag(), -2 * k))
            << "2^" << k << ", element " << i;
      }
    }
  }
}

// 2 pi (1 + a^2 + 2 a cos w) / v for one channel and one lag, from the
// covariances r0 and r1 of x computed in long double.
long double one_lag_reference(const std::vector<float>& x, float omega) {
  // Accumulated in long double, so squares of values near 5.5e19, about 3e39 and above the single
  // maximum, stay finite.
  long double r0 = 0.0L, r1 = 0.0L;
  for (std::size_t t = 0; t < x.size(); ++t) {
    r0 += static_cast<long double>(x[t]) * x[t];
    if (t > 0) r1 += static_cast<long double>(x[t]) * x[t - 1];
  }
  const auto l = static_cast<long double>(x.size());
  r0 /= l;
  r1 /= l;
  // The same one-lag formulas as in the closed-form test.
  const long double a = -r1 / r0, v = r0 + a * r1;
  return 2.0L * std::numbers::pi_v<long double> *
         (1.0L + a * a + 2.0L * a * std::cos(static_cast<long double>(omega))) / v;
}

// x_t = phi x_{t-1} + e_t, scaled so that the largest magnitude is `largest`.
std::vector<float> scaled_ar1(double phi, int l, float largest, std::mt19937& rng) {
  std::normal_distribution<double> normal;
  std::vector<double> y;
  double state = 0.0, peak = 0.0;
  for (int t = 0; t < l; ++t) {
    // phi = 0 gives white noise.
    state = phi * state + normal(rng);
    y.push_back(state);
    peak = std::max(peak, std::abs(state));
  }
  std::vector<float> x;
  // Dividing by the peak magnitude makes the largest absolute value equal largest before rounding
  // to single.
  for (const double v : y) x.push_back(static_cast<float>(v / peak * largest));
  return x;
}

// Zero-lag covariances beyond the single range with a result inside it, for
// one channel and one lag against the closed form.
TEST(Invspmatr, CovariancesBeyondTheSingleRangeGiveTheResult) {
  std::mt19937 rng(5108);
  struct Case {
    const char* name;
    std::vector<float> x;
    float omega;
  };
  // In the two-sample case 2.6e19 squared is 6.76e38, about twice the single maximum, so r0 alone
  // already lies outside the single range.
  const Case cases[] = {
      {"two samples", {2.6e19f, -2.4e19f}, 0.01f},
      {"AR(1) of 400 samples up to 5.5e19", scaled_ar1(0.9, 400, 5.5e19f, rng), 1.0f},
      {"AR(1) of 400 samples up to 5.5e19, high frequency", scaled_ar1(0.9, 400, 5.5e19f, rng), 3.0f},
      {"AR(1) of 4096 samples up to 3e19", scaled_ar1(-0.5, 4096, 3.0e19f, rng), 1.5f},
      {"white noise of 50 samples up to 1.8e19", scaled_ar1(0.0, 50, 1.8e19f, rng), 2.0f},
  };
  for (const Case& c : cases) {
    const long double expected = one_lag_reference(c.x, c.omega);
    // Guards that the expected value is itself a normal single, so any mismatch is the routine's.
    ASSERT_GE(expected, std::numeric_limits<float>::min()) << c.name;
    std::vector<cfloat> result(1);
    const ConsoleCapture console;
    INVSPMATR(1, 1, static_cast<int>(c.x.size()), c.x, c.omega, result);
    // No degenerate-matrix warning may appear for these series.
    EXPECT_EQ(console.output(), "") << c.name;
    EXPECT_NEAR(result[0].real(), static_cast<double>(expected), 16.0 * kEps * static_cast<double>(expected))
        << c.name;
  }
}

// Scaling by 2^k up to the top of the single range: the result of two
// channels and two lags is the ordinary one scaled by 2^-2k, bit for bit,
// wherever that lies in the normal range.
TEST(Invspmatr, PowerOfTwoScalingHoldsUpToTheTopOfTheSingleRange) {
  const double phi[4] = {0.7, 0.2, -0.3, 0.5}, chol[4] = {1.0, 0.0, 0.5, 0.8};
  std::mt19937 rng(6108);
  const int l = 1000;
  const std::vector<float> data = simulate_var1(phi, chol, l, rng);
  for (const float omega : {0.1f, 2.0f}) {
    std::vector<cfloat> reference(4), result(4);
    INVSPMATR(2, 2, l, data, omega, reference);
    // Exponents 60 to 66 go past the point where the earlier scaling test stopped.
    for (int k = 60; k <= 66; ++k) {
      std::vector<float> scaled;
      for (const float v : data) scaled.push_back(std::ldexp(v, k));
      const ConsoleCapture console;
      INVSPMATR(2, 2, l, scaled, omega, result);
      EXPECT_EQ(console.output(), "") << "2^" << k;
      for (std::size_t i = 0; i < 4; ++i) {
        for (const bool real : {true, false}) {
          const float given = real ? reference[i].real() : reference[i].imag();
          // The scaled reference is formed in double so that it cannot underflow before the range
          // check.
          const double expected = std::ldexp(static_cast<double>(given), -2 * k);
          // Values that fall below the smallest normal single are skipped, as are the diagonal's
          // imaginary parts (i = 0 or 3).
          if (std::abs(expected) < std::numeric_limits<float>::min() || (!real && i % 3 == 0)) continue;
          // A float is compared with a double here, so equality needs the result to be exactly
          // that value.
          EXPECT_EQ(real ? result[i].real() : result[i].imag(), expected)
              << "2^" << k << ", w " << omega << ", element " << i << (real ? " real" : " imaginary");
        }
      }
    }
  }
}

TEST(Invspmatr, CountsAboveTheLengthLimitAreRefused) {
  const std::vector<float> data(8, 1.0f);
  // One past 2^30 and the largest int are each tried as the order, the channel count and the
  // sample count.
  for (const int big : {(1 << 30) + 1, INT_MAX}) {
    const std::string above = " = " + std::to_string(big) + " is above 2^30";
    struct Case {
      const char* name;
      int k, n, l;
    };
    for (const Case& c :
         {Case{"order", big, 1, 8}, Case{"channel count", 1, big, 8}, Case{"sample count", 1, 1, big}}) {
      // The sentinel -1 - i shows the refusal comes before anything is written to the result.
      std::vector<cfloat> r(1, cfloat(-1.0f, -1.0f));
      EXPECT_EQ(test_support::fatal_error_text([&] { INVSPMATR(c.k, c.n, c.l, data, 1.0f, r); }),
                std::string("Fatal error: INVSPMATR: ") + c.name + above);
      EXPECT_EQ(r[0], cfloat(-1.0f, -1.0f)) << c.name;
    }
  }
}

TEST(Invspmatr, ArgumentsOutsideTheDomainAreRefused) {
  const std::vector<float> data(8, 1.0f);
  struct Case {
    const char* name;
    int k, n, l;
    std::size_t result_size;
  };
  // There are 8 data values. Two channels of 5 samples need 10, so that data is too short. Two
  // channels need a 4-element result, so 3 elements are too short.
  const Case cases[] = {
      {"order 0", 0, 1, 8, 1},           {"negative order", -1, 1, 8, 1}, {"no channel", 1, 0, 8, 1},
      {"negative samples", 1, 1, -1, 1}, {"data too short", 1, 2, 5, 4},  {"result too short", 1, 2, 4, 3},
  };
  for (const Case& c : cases) {
    std::vector<cfloat> r(c.result_size);
    EXPECT_THROW(INVSPMATR(c.k, c.n, c.l, data, 1.0f, r), libfile::FatalError) << c.name;
  }
}

}  // namespace
