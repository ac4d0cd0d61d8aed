/*
 * Tests of FreeFormatReader and its parsers over in-memory and file line sources. Each read fills
 * its targets in order, across one or more lines, separated by blanks, tabs, commas or line ends.
 * It handles r*v repeats, null values that leave a target as it was, and a slash that ends the
 * read early, and after a read the rest of its last line is dropped. parse_free_real and
 * parse_free_double must round every decimal correctly and match strtof and strtod. File lines
 * longer than FileLineSource::kMaxLineLength are cut, and their rest never becomes a line of its
 * own.
 */
#include "runtime/free_format_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runtime/line_source.hpp"
#include "support/scratch_folder.hpp"

namespace libfile {
namespace {

// A value none of the cases writes, marking targets that a read left untouched.
constexpr float kUnset = -7.0f;

struct ReadResult {
  ReadStatus status;
  std::vector<float> values;
  std::size_t assigned;
  std::optional<float> next;  // the first value of the following read, if any
};

// One read of three reals preset to kUnset, then one read of a single real.
ReadResult read_three(const std::string& text) {
  StringLineSource source(text);
  FreeFormatReader reader(source);
  float a = kUnset, b = kUnset, c = kUnset;
  ReadResult r{reader.read(a, b, c), {a, b, c}, reader.assigned(), std::nullopt};
  float next = kUnset;
  if (reader.read(next) == ReadStatus::ok && reader.assigned() == 1) r.next = next;
  return r;
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(FreeFormatReaderTest, ReadsOfReals) {
  struct Case {
    const char* name;
    std::string text;
    ReadStatus status;
    std::vector<float> values;
    std::size_t assigned;
    std::optional<float> next;
  };
  const ReadStatus ok = ReadStatus::ok, bad = ReadStatus::bad_value, eoi = ReadStatus::end_of_input;
  // Rules the table pins down. An item with no value between commas, or at a line's start, leaves
  // its target unset and is not counted in assigned. A slash ends the read, leaving the later
  // targets unset. r*v fills r targets, even past the list, and r* gives r nulls. A comma right
  // after a line end only separates. A bad item fails the read but keeps the items before it: in 1
  // . 3 only 1 is assigned. Running out of lines mid-read gives end_of_input with what was read so
  // far.
  const Case cases[] = {
      {"blanks", "1 2 3\n9", ok, {1, 2, 3}, 3, 9},
      {"tabs_and_commas", "1\t2,3\n9", ok, {1, 2, 3}, 3, 9},
      {"blanks_around_a_comma", "1 , 2 ,3\n9", ok, {1, 2, 3}, 3, 9},
      {"trailing_comma", "1,2,3,\n9", ok, {1, 2, 3}, 3, 9},
      {"line_ends_separate", "1\n2\n3\n9", ok, {1, 2, 3}, 3, 9},
      {"empty_lines_skipped", "\n1\n\n \t\n2 3\n9", ok, {1, 2, 3}, 3, 9},
      {"rest_of_last_line_ignored", "1 2\n3 4 5\n9", ok, {1, 2, 3}, 3, 9},
      {"rest_ignored_even_if_bad", "1 2 3 x\n9", ok, {1, 2, 3}, 3, 9},
      {"crlf", "1\r\n2\r\n\r\n3\r\n9\r\n", ok, {1, 2, 3}, 3, 9},
      {"two_commas_give_no_value", "1,,3\n9", ok, {1, kUnset, 3}, 2, 9},
      {"comma_first_gives_no_value", ",2,3\n9", ok, {kUnset, 2, 3}, 2, 9},
      {"comma_after_line_end_separates", "1\n,2 3\n9", ok, {1, 2, 3}, 3, 9},
      {"slash_ends_the_read", "1 2 /\n9", ok, {1, 2, kUnset}, 2, 9},
      {"slash_ends_a_value", "1/2 3\n9", ok, {1, kUnset, kUnset}, 1, 9},
      {"slash_first", "/ 1 2 3\n9", ok, {kUnset, kUnset, kUnset}, 0, 9},
      {"repeat", "3*1.5\n9", ok, {1.5f, 1.5f, 1.5f}, 3, 9},
      {"repeat_after_value", "1 2*5\n9", ok, {1, 5, 5}, 3, 9},
      {"repeat_beyond_the_list", "5*2 7\n9", ok, {2, 2, 2}, 3, 9},
      {"repeat_of_nulls", "2* 4\n9", ok, {kUnset, kUnset, 4}, 1, 9},
      {"repeat_of_nulls_then_comma", "2*,4\n9", ok, {kUnset, kUnset, 4}, 1, 9},
      {"huge_repeat", "2000000000*3\n9", ok, {3, 3, 3}, 3, 9},
      {"exponent_letters", "1.5E2 2e-1 1.5D3\n9", ok, {150, 0.2f, 1500}, 3, 9},
      {"d_exponent_lower", "-2.5d-1 +.5E+2 1.\n9", ok, {-0.25f, 50, 1}, 3, 9},
      {"point_forms", ".5 5. -0.000\n9", ok, {0.5f, 5, -0.0f}, 3, 9},
      {"overflow_is_infinite", "1e39 -1E99999999999999 3.5e38\n9", ok, {kInf, -kInf, kInf}, 3, 9},
      {"underflow_is_zero_or_subnormal", "1e-50 1.4e-45 -1e-99999\n9", ok, {0, 1.4e-45f, -0.0f}, 3, 9},
      {"letters", "1 2 x\n9", bad, {1, 2, kUnset}, 2, 9},
      {"bad_exponent_letter", "1 2 1.5Q3\n9", bad, {1, 2, kUnset}, 2, 9},
      {"lone_point", "1 . 3\n9", bad, {1, kUnset, kUnset}, 1, 9},
      {"exponent_without_digits", "1E\n9", bad, {kUnset, kUnset, kUnset}, 0, 9},
      {"exponent_without_mantissa", "E5\n9", bad, {kUnset, kUnset, kUnset}, 0, 9},
      {"two_points", "1.5.2\n9", bad, {kUnset, kUnset, kUnset}, 0, 9},
      {"two_signs", "+-3\n9", bad, {kUnset, kUnset, kUnset}, 0, 9},
      {"lone_sign", "-\n9", bad, {kUnset, kUnset, kUnset}, 0, 9},
      {"sign_in_the_middle", "1-2\n9", bad, {kUnset, kUnset, kUnset}, 0, 9},
      {"words_written_for_infinities_and_nan", "Infinity -inf NaN\n9", ok, {kInf, -kInf, kNaN}, 3, 9},
      {"words_in_any_case", "INFINITY +Inf -nan\n9", ok, {kInf, kInf, -kNaN}, 3, 9},
      {"other_words", "infinite nan(1) 7\n9", bad, {kUnset, kUnset, kUnset}, 0, 9},
      {"hexadecimal", "0x1p3\n9", bad, {kUnset, kUnset, kUnset}, 0, 9},
      {"repeat_without_count", "*3\n9", bad, {kUnset, kUnset, kUnset}, 0, 9},
      {"repeat_count_zero", "0*3\n9", bad, {kUnset, kUnset, kUnset}, 0, 9},
      {"repeat_count_negative", "-1*3\n9", bad, {kUnset, kUnset, kUnset}, 0, 9},
      {"repeat_count_real", "1.5*3\n9", bad, {kUnset, kUnset, kUnset}, 0, 9},
      {"repeat_of_bad_value", "2*x\n9", bad, {kUnset, kUnset, kUnset}, 0, 9},
      {"two_stars", "2*3*4\n9", bad, {kUnset, kUnset, kUnset}, 0, 9},
      {"input_ends_in_the_read", "1 2\n\n", eoi, {1, 2, kUnset}, 2, std::nullopt},
      {"empty_input", "", eoi, {kUnset, kUnset, kUnset}, 0, std::nullopt},
      {"only_empty_lines", "\n \r\n\t\n", eoi, {kUnset, kUnset, kUnset}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult r = read_three(c.text);
    EXPECT_EQ(r.status, c.status);
    ASSERT_EQ(r.values.size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      // Comparing bit patterns tells -0.0 apart from 0.0 and lets NaN, with its sign, match
      // itself, which == would not.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(r.values[i]), std::bit_cast<std::uint32_t>(c.values[i]))
          << "value " << i << ": " << r.values[i] << " expected " << c.values[i];
    }
    EXPECT_EQ(r.assigned, c.assigned);
    EXPECT_EQ(r.next, c.next);
  }
}

TEST(FreeFormatReaderTest, ReadsOfIntegers) {
  struct Case {
    const char* text;
    ReadStatus status;
    int a, b;
  };
  const ReadStatus ok = ReadStatus::ok, bad = ReadStatus::bad_value;
  // Real forms fail for an integer target. A value beyond int's range fails only its own item: in
  // 5 2147483648, a is still 5. A leading comma leaves a at -1.
  const Case cases[] = {
      {"12 -5", ok, 12, -5},
      {"+7,0", ok, 7, 0},
      {"007 -0", ok, 7, 0},
      {"-2147483648 2147483647", ok, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
      {"2*4", ok, 4, 4},
      {",3", ok, -1, 3},
      {"1.0 2", bad, -1, -1},
      {"1. 2", bad, -1, -1},
      {"1e3 2", bad, -1, -1},
      {"1D3 2", bad, -1, -1},
      {"12a 2", bad, -1, -1},
      {"0x10 2", bad, -1, -1},
      {"+-5 2", bad, -1, -1},
      {"- 2", bad, -1, -1},
      {"5 2147483648", bad, 5, -1},
      {"5 -2147483649", bad, 5, -1},
      {"5 99999999999999999999", bad, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StringLineSource source(c.text);
    FreeFormatReader reader(source);
    int a = -1, b = -1;
    // On a bad item the targets before it keep what they read, and the untouched ones stay at -1.
    EXPECT_EQ(reader.read(a, b), c.status);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
  }
}

TEST(FreeFormatReaderTest, MixedTargetsEachConvertInTheirOwnType) {
  StringLineSource source("3 0.1 0.1D0\n");
  FreeFormatReader reader(source);
  int n = 0;
  float x = 0;
  double d = 0;
  // 0.1D0 must be converted to double directly; 0.1f widened to double is 0.100000001490116...,
  // which would fail the last check.
  ASSERT_EQ(reader.read(n, x, d), ReadStatus::ok);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(x, 0.1f);
  EXPECT_EQ(d, 0.1);  // not the widened single-precision value
}

// The item as C's strtof and strtod take it: D exponents written E.
std::string in_c_form(std::string text) {
  // strtof and strtod take e or E as an exponent letter but not D, so D and d are rewritten before
  // the comparisons.
  for (char& c : text) c = (c == 'D' || c == 'd') ? 'e' : c;
  return text;
}

// The item itself when short, else its ends and its length.
std::string trace_of(const std::string& text) {
  // Some items run to a million characters, so only their first and last 24 are traced, together
  // with the length.
  if (text.size() <= 64) return text;
  return text.substr(0, 24) + " ... " + text.substr(text.size() - 24) + " (" + std::to_string(text.size()) +
         " characters)";
}

TEST(FreeFormatReaderTest, RealsAreCorrectlyRounded) {
  struct Case {
    std::string text;
    float single;
    double dbl;
  };
  constexpr double kDoubleInf = std::numeric_limits<double>::infinity();
  const auto zeros = [](std::size_t n) { return std::string(n, '0'); };
  // For example, 16777217 = 2^24 + 1 lies between the floats 16777216 and 16777218 and is taken to
  // 16777216, whose last mantissa bit is 0, while 16777219 goes up to 16777220.
  const Case cases[] = {
      // Halfway between two floats: ties to even; a hair beyond decides.
      {"16777217", 16777216.0f, 16777217.0},
      {"16777219", 16777220.0f, 16777219.0},
      {"16777217.000000001", 16777218.0f, 16777217.000000001},
      {"16777216.999999999", 16777216.0f, 16777216.999999999},
      // 1 + 2^-24 (halfway) written out, and just below it.
      {"1.000000059604644775390625", 1.0f, 1.000000059604644775390625},
      {"1.000000059604644775390624", 1.0f, 1.000000059604644775390624},
      {"1.000000059604644775390626", 1.00000012f, 1.000000059604644775390626},
      // Its nearest double is halfway between two floats; the value is above.
      {"0.5000000298023224", 0.50000006f, 0.5000000298023224},
      {"0.1", 0.1f, 0.1},
      {"-4123.5678", -4123.5678f, -4123.5678},
      {"3.4028235E38", std::numeric_limits<float>::max(), 3.4028235e38},
      {"1.17549435E-38", std::numeric_limits<float>::min(), 1.17549435e-38},
      {"123456789012345678901234567890", 1.2345679e29f, 1.2345678901234568e29},
      {"0.000000000000000000000000000000000001", 1e-36f, 1e-36},
      {"1d300", kInf, 1e300},
      // The explicit exponent and the counts of digits and zeros before and
      // after the point decide the magnitude together, however long each is.
      {"0." + zeros(99999) + "1e1000000", kInf, kDoubleInf},  // 10^900000
      {"0." + zeros(99998) + "1e1000000", kInf, kDoubleInf},
      {"-0." + zeros(99999) + "1D1000000", -kInf, -kDoubleInf},
      {"0." + zeros(99999) + "1e-1000000", 0.0f, 0.0},
      {"-0." + zeros(99999) + "1d-1000000", -0.0f, -0.0},
      {"0." + zeros(999999) + "1e1000000", 1.0f, 1.0},
      {"-0." + zeros(999999) + "25D1000000", -2.5f, -2.5},
      {"1" + zeros(999990) + "e-999990", 1.0f, 1.0},
      {"1" + zeros(999999) + "E-1000000", 0.1f, 0.1},
      {"1" + zeros(999990) + "d-1000000", 1e-10f, 1e-10},
      {std::string(1000000, '9') + "e-1000000", 1.0f, 1.0},
      {"-" + zeros(1000) + "1" + zeros(1000) + "." + zeros(1000) + "e-1000", -1.0f, -1.0},
      // Exponents beyond every count of digits; leading zeros add nothing.
      {"1e1" + zeros(30), kInf, kDoubleInf},
      {"-1D-" + std::string(25, '9'), -0.0f, -0.0},
      {"0." + zeros(1000000) + "1e1" + zeros(17), kInf, kDoubleInf},
      {"1" + zeros(1000000) + "e-1" + zeros(17), 0.0f, 0.0},
      {"0e" + std::string(25, '9'), 0.0f, 0.0},
      {"-0.0E+" + std::string(25, '9'), -0.0f, -0.0},
      {"1e" + zeros(1000) + "5", 1e5f, 1e5},
      {"1.5d-" + zeros(50) + "3", 1.5e-3f, 1.5e-3},
      // Next to the largest and the smallest doubles.
      {"0." + zeros(1000) + "1e1309", kInf, 1e308},
      {"0." + zeros(1000) + "1e1310", kInf, kDoubleInf},
      {"2.5e-324", 0.0f, std::numeric_limits<double>::denorm_min()},
      {"9.99e-325", 0.0f, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(trace_of(c.text));
    const std::optional<float> single = parse_free_real(c.text);
    const std::optional<double> dbl = parse_free_double(c.text);
    ASSERT_TRUE(single.has_value() && dbl.has_value());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*single), std::bit_cast<std::uint32_t>(c.single)) << *single;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*dbl), std::bit_cast<std::uint64_t>(c.dbl)) << *dbl;
    // Both results must also equal the C library's for the same text in C form.
    const std::string c_form = in_c_form(c.text);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*single),
              std::bit_cast<std::uint32_t>(std::strtof(c_form.c_str(), nullptr)));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*dbl),
              std::bit_cast<std::uint64_t>(std::strtod(c_form.c_str(), nullptr)));
  }
}

TEST(FreeFormatReaderTest, RealsAgreeWithTheCLibraryOnRandomDecimals) {
  // Random mantissas of 1 to 17 digits with exponents around the range that
  // exact powers of ten cover: both the quick and the general conversion.
  std::mt19937_64 gen(77);
  char text[64];
  for (int trial = 0; trial < 200000; ++trial) {
    // digits runs from 1 to 17. A number below 10^17 divided by 10 once for each of the 17 -
    // digits places keeps at most that many digits, for example 12 divisions for 5 digits.
    const int digits = 1 + static_cast<int>(gen() % 17);
    std::uint64_t mantissa = gen() % 100000000000000000ULL;
    for (int d = digits; d < 17; ++d) mantissa /= 10;
    // Exponents run from -30 to 30. The letter is drawn from E, e, D and d, and half the items get
    // a minus sign.
    const int exponent = static_cast<int>(gen() % 61) - 30;
    const char letter = "EeDd"[gen() % 4];
    std::snprintf(text, sizeof text, "%s%llu%c%d", gen() % 2 ? "-" : "",
                  static_cast<unsigned long long>(mantissa), letter, exponent);
    const std::string c_form = in_c_form(text);
    SCOPED_TRACE(text);
    // Comparing the optional with a float also requires a value to be present.
    ASSERT_EQ(parse_free_real(text), std::strtof(c_form.c_str(), nullptr));
    ASSERT_EQ(parse_free_double(text), std::strtod(c_form.c_str(), nullptr));
  }
}

TEST(FreeFormatReaderTest, RealsNearHalfwayBetweenFloatsAgreeWithTheCLibrary) {
  // Points halfway between two floats, written with 15 and 16 significant
  // digits, so that the decimal lies a few double ulps to either side of the
  // halfway point, or on it.
  std::mt19937 gen(91);
  std::uniform_real_distribution<float> exponent(-20.0f, 20.0f);
  char text[64];
  for (int trial = 0; trial < 100000; ++trial) {
    const float f = std::pow(10.0f, exponent(gen));
    // Two adjacent floats summed and halved give an exact double, so halfway is the true midpoint.
    const double halfway = (static_cast<double>(f) +
                            static_cast<double>(std::nextafter(f, std::numeric_limits<float>::infinity()))) /
                           2;
    // %.14e gives 15 significant digits and %.15e gives 16, so the text rounds the midpoint and
    // may land just off it.
    std::snprintf(text, sizeof text, trial % 2 ? "%.14e" : "%.15e", halfway);
    SCOPED_TRACE(text);
    ASSERT_EQ(parse_free_real(text), std::strtof(text, nullptr));
  }
  // 16777217000E-3 is exactly the midpoint 16777217 written with a long mantissa and must still go
  // to 16777216; likewise 16777219000E-3 must go to 16777220.
  EXPECT_EQ(parse_free_real("16777217000E-3"), 16777216.0f);
  EXPECT_EQ(parse_free_real("16777219000E-3"), 16777220.0f);
}

TEST(FreeFormatReaderTest, LongItemsAreConvertedWhole) {
  const std::string zeros(2000, '0');
  // Two thousand leading zeros change nothing, and 0.(2000 zeros)15 is 15 x 10^-2002, which E2001
  // brings to 1.5.
  EXPECT_EQ(parse_free_real(zeros + "1.5"), 1.5f);
  EXPECT_EQ(parse_free_real("0." + zeros + "15E2001"), 1.5f);
  // 1 followed by 2000 zeros is 10^2000, which overflows to infinity rather than failing.
  EXPECT_EQ(parse_free_real("1" + zeros), kInf);
  EXPECT_EQ(parse_free_integer(zeros + "42"), 42);
  EXPECT_EQ(parse_free_real(zeros + "x"), std::nullopt);
}

TEST(FreeFormatReaderTest, ReadLineCutsAndDropsTheCarriageReturn) {
  StringLineSource source("  my file.dat  \r\nabcdefghij\r\n\r\n");
  FreeFormatReader reader(source);
  // Blanks at both ends are kept and the carriage return is dropped. A line holding only a
  // carriage return gives an empty string, and the end of input gives nullopt.
  EXPECT_EQ(reader.read_line(50), "  my file.dat  ");
  EXPECT_EQ(reader.read_line(4), "abcd");
  EXPECT_EQ(reader.read_line(50), "");
  EXPECT_EQ(reader.read_line(50), std::nullopt);
}

TEST(FreeFormatReaderTest, ReadResumesOnTheLineAfterAnOverlongLine) {
  constexpr std::size_t kMax = FileLineSource::kMaxLineLength;
  test_support::ScratchFolder dir;
  const std::string path = dir.file("series.dat");
  {
    std::ofstream out(path, std::ios::binary);
    // The first line holds 5, then blanks past the cut, then a 6 beyond it. If the part past the
    // cut were taken as its own line, the second read would give 6 instead of the overlong number.
    out << "5" << std::string(kMax + 100, ' ') << "6\r\n";  // value, then blanks past the cut
    out << std::string(kMax + 3, '1') << "\r\n";            // one item longer than the cut
    out << "7\r\n";
  }
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  FileLineSource source(fd, path);
  FreeFormatReader reader(source);
  float a = 0, b = 0;
  EXPECT_EQ(reader.read(a), ReadStatus::ok);
  EXPECT_EQ(a, 5.0f);
  EXPECT_EQ(reader.read(b), ReadStatus::ok);
  EXPECT_EQ(b, kInf);  // 10^(kMax) and more
  EXPECT_EQ(reader.read(a), ReadStatus::ok);
  EXPECT_EQ(a, 7.0f);
  // After 7 the file is done, so the fourth read reports end_of_input.
  EXPECT_EQ(reader.read(a), ReadStatus::end_of_input);
  ::close(fd);
}

TEST(FreeFormatReaderTest, ReadLineOfAnOverlongLineIsCutToTheLimit) {
  constexpr std::size_t kMax = FileLineSource::kMaxLineLength;
  test_support::ScratchFolder dir;
  const std::string path = dir.file("names.txt");
  {
    std::ofstream out(path, std::ios::binary);
    out << std::string(kMax + 10, 'n') << "\r\nnext.dat\r\n";
  }
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  FileLineSource source(fd, path);
  FreeFormatReader reader(source);
  // npos asks for the whole line, yet it comes back holding only kMax characters. The ten beyond
  // the cut do not return as a line, because the next read_line gives next.dat.
  const std::optional<std::string> line = reader.read_line(std::string::npos);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->size(), kMax);
  EXPECT_EQ(reader.read_line(50), "next.dat");
  ::close(fd);
}

}  // namespace
}  // namespace libfile
