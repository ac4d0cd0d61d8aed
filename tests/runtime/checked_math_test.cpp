/*
 * Checks checked_sqrt and checked_log. Inside their domains they give the plain results, including
 * zero and infinity. Outside them, NaN included, they throw MathDomainError with a message that
 * names the square root or the logarithm.
 */
#include "runtime/checked_math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "runtime/termination.hpp"

namespace libfile {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CheckedMathTest, ValuesInsideTheDomain) {
  struct Case {
    double x, sqrt_x;
  };
  const Case cases[] = {{0.0, 0.0}, {-0.0, -0.0}, {4.0, 2.0}, {2.25, 1.5}, {kInf, kInf}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(checked_sqrt(c.x), c.sqrt_x);
  }
  EXPECT_EQ(checked_log(1.0), 0.0);
  EXPECT_DOUBLE_EQ(checked_log(std::exp(2.5)), 2.5);
  EXPECT_EQ(checked_log(kInf), kInf);
  // The log of the smallest subnormal is about -744.4, so it stays finite.
  EXPECT_TRUE(std::isfinite(checked_log(std::numeric_limits<double>::denorm_min())));
}

TEST(CheckedMathTest, DomainErrorsThrowMathDomainError) {
  // Just below zero is already outside the square root's domain, while -0.0 in the table above is
  // inside it.
  for (double x : {-1.0, -std::numeric_limits<double>::denorm_min(), -kInf, kNaN}) {
    SCOPED_TRACE(x);
    try {
      checked_sqrt(x);
      ADD_FAILURE() << "no MathDomainError";
    } catch (const MathDomainError& e) {
      EXPECT_NE(std::string(e.what()).find("square root"), std::string::npos) << e.what();
    }
  }
  // Zero of either sign is outside the logarithm's domain.
  for (double x : {0.0, -0.0, -2.0, -kInf, kNaN}) {
    SCOPED_TRACE(x);
    try {
      checked_log(x);
      ADD_FAILURE() << "no MathDomainError";
    } catch (const MathDomainError& e) {
      EXPECT_NE(std::string(e.what()).find("logarithm"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace libfile
