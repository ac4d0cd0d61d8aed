#include "numeric/cpoly_refinement.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "numeric/cpoly_arithmetic.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

constexpr int kCapacity = 100;  // coefficients, as in CPOLY's work area
constexpr int kSweepLimit = 100;
constexpr double kUnitRoundoff = 0x1p-53;  // of double, not CPOLY's fixed precision 2^-55
constexpr int kRescale = 512;              // sums kept between 2^-512 and 2^512 times 2^exponent

struct Complex {
  double re = 0.0, im = 0.0;
};
Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
Complex operator*(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Complex scaled(Complex a, int exponent) { return {std::ldexp(a.re, exponent), std::ldexp(a.im, exponent)}; }
double modulus(Complex a) { return std::hypot(a.re, a.im); }
bool finite(Complex a) { return std::isfinite(a.re) && std::isfinite(a.im); }

// a / b by CDIVID; not a number when b is zero, so that callers skip the step.
Complex quotient(Complex a, Complex b) {
  if (b.re == 0.0 && b.im == 0.0) return {std::nan(""), std::nan("")};
  Complex c;
  CDIVID(a.re, a.im, b.re, b.im, c.re, c.im);
  return c;
}

// P(z), P'(z) and the sum |c(i)| |z|^(k-i) by Horner's rule. P and the sum
// are value times 2^exponent, P' is derivative times 2^(exponent - ez).
struct Evaluation {
  Complex value, derivative;
  double sum = 0.0;
  int exponent = 0, ez = 0;
};

// The polynomial of 1 to 100 coefficients, their moduli kept.
class Polynomial {
 public:
  Polynomial(std::span<const double> cr, std::span<const double> ci) : cr_(cr), ci_(ci) {
    for (int i = 0; i < count(); ++i) {
      const auto at = static_cast<std::size_t>(i);
      moduli_[at] = modulus(coefficient(i));
      exponents_[at] = moduli_[at] != 0.0 ? std::ilogb(moduli_[at]) : 0;
    }
  }
  int count() const { return static_cast<int>(cr_.size()); }

  // z finite and not zero. Plain Horner's rule where its sum stays finite and
  // far from underflow (its value and derivative cannot overflow then);
  // otherwise with the exponent carried apart.
  Evaluation evaluate(Complex z) const {
    const Evaluation e = plain(z);
    if (std::isfinite(e.sum) && e.sum >= std::ldexp(1.0, -kRescale)) return e;
    return with_exponent(z);
  }

  double backward_error(Complex z) const {
    if (!finite(z)) return std::nan("");
    if (z.re == 0.0 && z.im == 0.0) return moduli_[static_cast<std::size_t>(count() - 1)] == 0.0 ? 0.0 : 1.0;
    const Evaluation e = evaluate(z);
    return e.sum == 0.0 ? 0.0 : modulus(e.value) / e.sum;
  }

  // The Newton correction P(z)/P'(z); not finite where P'(z) vanishes.
  Complex newton_correction(Complex z) const {
    if (z.re == 0.0 && z.im == 0.0) return quotient(coefficient(count() - 1), coefficient(count() - 2));
    const Evaluation e = evaluate(z);
    if (e.derivative.re == 0.0 && e.derivative.im == 0.0) return {HUGE_VAL, HUGE_VAL};
    return scaled(quotient(e.value, e.derivative), e.ez);
  }

 private:
  Complex coefficient(int i) const {
    return {cr_[static_cast<std::size_t>(i)], ci_[static_cast<std::size_t>(i)]};
  }
  double coefficient_modulus(int i) const { return moduli_[static_cast<std::size_t>(i)]; }
  int exponent_of(int i) const { return exponents_[static_cast<std::size_t>(i)]; }

  Evaluation plain(Complex z) const {
    Evaluation e;
    const double mz = modulus(z);
    e.value = coefficient(0);
    e.sum = coefficient_modulus(0);
    for (int i = 1; i < count(); ++i) {
      e.derivative = e.derivative * z + e.value;
      e.value = e.value * z + coefficient(i);
      e.sum = e.sum * mz + coefficient_modulus(i);
    }
    return e;
  }

  // z = zs 2^ez, the larger part of zs in [1, 2); the exponent moves by powers
  // of two only, which round nothing, and keeps the sum between 2^-512 and
  // 2^512.
  Evaluation with_exponent(Complex z) const {
    Evaluation e;
    e.ez = std::ilogb(std::max(std::abs(z.re), std::abs(z.im)));
    const Complex zs = scaled(z, -e.ez);
    const double ms = modulus(zs);
    e.exponent = exponent_of(0);
    e.value = scaled(coefficient(0), -e.exponent);
    e.sum = std::ldexp(coefficient_modulus(0), -e.exponent);
    for (int i = 1; i < count(); ++i) {
      e.exponent += e.ez;
      // A coefficient far above the sums so far: bring them to its scale
      // first (what they lose to underflow is below its rounding).
      if (coefficient_modulus(i) != 0.0 && exponent_of(i) - e.exponent > kRescale) {
        rescale(e, exponent_of(i) - e.exponent);
      }
      e.derivative = e.derivative * zs + e.value;
      e.value = e.value * zs + scaled(coefficient(i), -e.exponent);
      e.sum = e.sum * ms + std::ldexp(coefficient_modulus(i), -e.exponent);
      if (e.sum > std::ldexp(1.0, kRescale) || (e.sum != 0.0 && e.sum < std::ldexp(1.0, -kRescale))) {
        rescale(e, std::ilogb(e.sum));
      }
    }
    return e;
  }

  static void rescale(Evaluation& e, int shift) {
    e.value = scaled(e.value, -shift);
    e.derivative = scaled(e.derivative, -shift);
    e.sum = std::ldexp(e.sum, -shift);
    e.exponent += shift;
  }

  std::span<const double> cr_, ci_;
  std::array<double, kCapacity> moduli_{};
  std::array<int, kCapacity> exponents_{};
};

void require(bool condition, const char* routine, const std::string& what) {
  if (!condition) throw FatalError(std::string("Fatal error: ") + routine + ": " + what);
}

}  // namespace

double polynomial_backward_error(std::span<const double> cr, std::span<const double> ci, double zr,
                                 double zi) {
  require(!cr.empty() && cr.size() == ci.size() && cr.size() <= kCapacity, "polynomial_backward_error",
          "from 1 to 100 coefficients expected, both arrays alike");
  require(cr[0] != 0.0 || ci[0] != 0.0, "polynomial_backward_error", "leading coefficient zero");
  return Polynomial(cr, ci).backward_error({zr, zi});
}

// The limit is 8 d u, u = 2^-53 the unit roundoff of double. At the double
// nearest an exact zero the computed |P(z)| is at most about (1 + 2 sqrt 2 + 1)
// d u times the sum |c(i)| |z|^(k-i): d u from the rounding of the zero
// itself (|z P'(z)| is at most d times that sum), (2 sqrt 2 + 1) d u from the
// d complex multiplications and additions of Horner's rule. 8 d u covers this
// bound with room for its second-order terms and the rounding of the sum, so
// a zero that fails is measurably not a zero in double, while every zero
// found as well as one evaluation of P can tell passes and keeps its bits.
double zero_check_limit(int degree) { return 8.0 * degree * kUnitRoundoff; }

bool check_and_refine_zeros(std::span<const double> cr, std::span<const double> ci, std::span<double> zr,
                            std::span<double> zi) {
  const char* routine = "check_and_refine_zeros";
  require(cr.size() == ci.size() && cr.size() >= 2 && cr.size() <= kCapacity, routine,
          "from 2 to 100 coefficients expected");
  require(zr.size() == cr.size() - 1 && zi.size() == zr.size(), routine, "one zero per degree expected");
  require((cr.front() != 0.0 || ci.front() != 0.0) && (cr.back() != 0.0 || ci.back() != 0.0), routine,
          "first and last coefficients must not be zero");
  const Polynomial p(cr, ci);
  const int count = static_cast<int>(zr.size());
  const double limit = zero_check_limit(count);

  std::array<Complex, kCapacity> z{};
  std::array<double, kCapacity> given_error{};
  std::array<bool, kCapacity> passed{};
  int failing = 0;
  for (int i = 0; i < count; ++i) {
    z[i] = {zr[static_cast<std::size_t>(i)], zi[static_cast<std::size_t>(i)]};
    given_error[i] = p.backward_error(z[i]);
    passed[i] = given_error[i] <= limit;
    if (!passed[i]) ++failing;
  }
  if (failing == 0) return true;

  // Aberth-Ehrlich, one zero at a time with the latest values of the others
  // (Gauss-Seidel): z(i) -= N / (1 - N sum_j 1 / (z(i) - z(j))), N the Newton
  // correction on P. The sum keeps the moving zeros apart from all others.
  // A zero is checked before each step and holds still once it passes.
  for (int sweep = 0; sweep < kSweepLimit && failing > 0; ++sweep) {
    for (int i = 0; i < count; ++i) {
      if (passed[i] || !finite(z[i])) continue;
      if (p.backward_error(z[i]) <= limit) {
        passed[i] = true;
        --failing;
        continue;
      }
      const Complex newton = p.newton_correction(z[i]);
      Complex repulsion;
      for (int j = 0; j < count; ++j) {
        const Complex gap = z[i] - z[j];
        if (j == i || !finite(z[j]) || (gap.re == 0.0 && gap.im == 0.0)) continue;
        repulsion = repulsion + quotient({1.0, 0.0}, gap);
      }
      const Complex step = quotient(newton, Complex{1.0, 0.0} - newton * repulsion);
      if (finite(step)) z[i] = z[i] - step;
    }
  }

  bool all_pass = true;
  for (int i = 0; i < count; ++i) {
    if (given_error[i] <= limit) continue;  // passed as given: its bits stay
    const double error = p.backward_error(z[i]);
    if (!(error <= limit)) all_pass = false;
    if (error < given_error[i] || (std::isnan(given_error[i]) && !std::isnan(error))) {
      zr[static_cast<std::size_t>(i)] = z[i].re;
      zi[static_cast<std::size_t>(i)] = z[i].im;
    }
  }
  return all_pass;
}

}  // namespace libfile
