/*
 * Tests pin down the 15-character field written for a float. Values that round to six significant
 * digits within 0.1 to 999999 appear in fixed form with the point kept. Others appear as a signed
 * 0.dddddd mantissa with at least two exponent digits, and infinities and NaN as right-aligned
 * words. Golden cases fix rounding and ties exactly. reference_field rebuilds the field from
 * printf output, and three tests compare the two over random magnitudes, random bit patterns and
 * the floats beside every decimal boundary.
 */
#include "runtime/numeric_field.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace libfile {
namespace {

// Formats x alone by appending it to an empty record.
std::string field(float x) {
  std::string s;
  append_numeric_field(s, x);
  return s;
}

TEST(NumericFieldTest, GoldenFields) {
  struct Case {
    const char* name;
    float x;
    const char* text;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Rounding follows the float's exact binary value: 0.5000005f lies just below the halfway point
  // and rounds down. Exact halves such as 1234565 go to the even last digit. Negative zero and
  // negative NaN are written without a sign.
  const Case cases[] = {
      {"one", 1.0f, "    1.00000    "},
      {"fraction", 123.456f, "    123.456    "},
      {"negative", -1.5f, "   -1.50000    "},
      {"rounded_down", 2.0000040f, "    2.00000    "},
      {"rounded_up", 2.0000050f, "    2.00001    "},
      {"carry_through_digits", 9.999996f, "    10.0000    "},
      {"lower_bound", 0.1f, "   0.100000    "},
      {"rounds_up_into_fixed", 0.09999997f, "   0.100000    "},
      {"six_digits_below_fixed", 0.0999999f, "   0.999999E-01"},
      {"just_below_fixed", 0.0999994f, "   0.999994E-01"},
      {"largest_fixed", 999999.4f, "    999999.    "},
      {"largest_fixed_negative", -999999.4f, "   -999999.    "},
      {"rounds_up_out_of_fixed", 999999.7f, "   0.100000E+07"},
      {"tie_to_even_down", 1234565.0f, "   0.123456E+07"},
      {"tie_to_even_up", 1234575.0f, "   0.123458E+07"},
      {"tie_two_places_down", 12345650.0f, "   0.123456E+08"},
      {"tie_two_places_up", 12345750.0f, "   0.123458E+08"},
      {"tie_in_fixed_down", 1234.125f, "    1234.12    "},
      {"tie_in_fixed_up", 1234.375f, "    1234.38    "},
      {"tie_small", 10.03125f, "    10.0312    "},
      {"below_a_tie", 0.5000005f, "   0.500000    "},  // 0.500000476837...
      {"exponent_form", 1234567.0f, "   0.123457E+07"},
      {"negative_exponent_form", -2.5e-5f, "  -0.250000E-04"},
      {"large", 1e10f, "   0.100000E+11"},
      {"zero", 0.0f, "    0.00000    "},
      {"negative_zero", -0.0f, "    0.00000    "},
      {"smallest_subnormal", std::numeric_limits<float>::denorm_min(), "   0.140130E-44"},
      {"smallest_normal", FLT_MIN, "   0.117549E-37"},
      {"largest", FLT_MAX, "   0.340282E+39"},
      {"most_negative", -FLT_MAX, "  -0.340282E+39"},
      {"infinity", inf, "       Infinity"},
      {"negative_infinity", -inf, "      -Infinity"},
      {"nan", std::numeric_limits<float>::quiet_NaN(), "            NaN"},
      {"negative_nan", -std::numeric_limits<float>::quiet_NaN(), "            NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(field(c.x), c.text);
  }
}

TEST(NumericFieldTest, AppendsToTheRecord) {
  std::string record = " ";
  append_numeric_field(record, 1.0f);
  append_numeric_field(record, -2.0f);
  EXPECT_EQ(record, "     1.00000       -2.00000    ");
  // The byte past the field holds '#'; if it survives, format_numeric_field wrote exactly
  // kNumericFieldWidth characters and no terminator.
  char out[kNumericFieldWidth + 1];
  out[kNumericFieldWidth] = '#';
  format_numeric_field(3.0f, out);
  EXPECT_EQ(std::string(out, kNumericFieldWidth + 1), "    3.00000    #");  // writes exactly 15 characters
}

// The field as the C library writes it: "%#11.6G" in the fixed range (six
// significant digits, point kept), otherwise "%.5E" moved to a 0.dddddd mantissa.
std::string reference_field(float x) {
  char sci[32];
  // For a positive value, "%.5E" yields d.dddddE followed by a signed exponent, so the exponent's
  // sign sits at index 8. For example, 1234567 gives 1.23457E+06, so the exponent is 6.
  std::snprintf(sci, sizeof sci, "%.5E", std::fabs(static_cast<double>(x)));
  const int exponent = std::atoi(sci + 8);
  char out[64];
  // Exponents -1 through 5 after rounding to six digits mean 0.1 <= |x| < 10^6. There "%#11.6G"
  // fills 11 characters and four spaces bring the field to 15.
  if (exponent >= -1 && exponent <= 5) {
    std::snprintf(out, sizeof out, "%#11.6G    ", static_cast<double>(x));
  } else {
    // Moving the point one place left raises the exponent by one: digits 123457 with e = 7 give "
    // 0.123457E+07".
    const std::string digits = std::string(1, sci[0]) + std::string(sci + 2, 5);
    const int e = exponent + 1;
    std::snprintf(out, sizeof out, "%15s",
                  ((x < 0 ? "-0." : "0.") + digits + "E" + (e < 0 ? "-" : "+") +
                   (std::abs(e) < 10 ? "0" : "") + std::to_string(std::abs(e)))
                      .c_str());
  }
  return out;
}

TEST(NumericFieldTest, AgreesWithTheCLibraryInTheFixedRange) {
  // A fixed seed keeps every run identical. Magnitudes 10^-1 to 10^6 span the fixed range and both
  // its edges, and every other value is negated.
  std::mt19937 gen(4242);
  std::uniform_real_distribution<double> log_magnitude(-1.0, 6.0);
  for (int i = 0; i < 200000; ++i) {
    float x = static_cast<float>(std::pow(10.0, log_magnitude(gen)));
    if (i % 2) x = -x;
    // The failing float's bit pattern is printed so the case can be reproduced exactly.
    ASSERT_EQ(field(x), reference_field(x)) << std::bit_cast<std::uint32_t>(x);
  }
}

TEST(NumericFieldTest, AgreesWithTheCLibraryOverAllFiniteFloats) {
  std::mt19937 gen(99);
  for (int i = 0; i < 200000; ++i) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(gen()));
    // Random 32-bit patterns reach every exponent, subnormals included. Zero is skipped because
    // printf keeps the sign of negative zero while the field drops it, as the golden cases show.
    if (!std::isfinite(x) || x == 0.0f) continue;
    ASSERT_EQ(field(x), reference_field(x)) << std::bit_cast<std::uint32_t>(x);
  }
}

TEST(NumericFieldTest, AgreesWithTheCLibraryAtEveryDecimalBoundary) {
  // The floats on both sides of each power of ten and of each place where
  // six digits round up to the next power (9.999995 * 10^k).
  for (int k = -45; k <= 38; ++k) {
    for (double edge : {1.0, 9.999995}) {
      const float x = static_cast<float>(edge * std::pow(10.0, k));
      // k runs from the decade of the smallest subnormal to that of FLT_MAX; products that round
      // to zero or overflow to infinity are skipped.
      if (!std::isfinite(x) || x == 0.0f) continue;
      // The float itself and its neighbours toward zero and away from it.
      for (float y : {std::nextafter(x, 0.0f), x, std::nextafter(x, FLT_MAX)}) {
        if (!std::isfinite(y) || y == 0.0f) continue;
        EXPECT_EQ(field(y), reference_field(y)) << y;
        EXPECT_EQ(field(-y), reference_field(-y)) << -y;
      }
    }
  }
}

}  // namespace
}  // namespace libfile
