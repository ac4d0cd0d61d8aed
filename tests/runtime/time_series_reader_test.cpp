/*
 * Drives a TimeSeriesReader over in-memory text, built on a StringLineSource and a
 * FreeFormatReader, to check which real and complex samples each input yields and where the series
 * ends. Every helper builds the three objects in that order, then pulls samples until next or
 * next_complex returns false. The counting helper rewinds the same source and puts a second
 * TimeSeriesReader on the same FreeFormatReader, so that skipping and reading see identical text
 * and must agree on the count. The block test checks that read_block fills at most the vector's
 * length.
 */
#include "runtime/time_series_reader.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "runtime/free_format_reader.hpp"
#include "runtime/line_source.hpp"

namespace libfile {
namespace {

// Expected value for literals beyond single precision; vector equality still holds because
// infinity compares equal to itself.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Besides collecting every real sample, asserts that the reader reports ended() once next fails,
// so each RealSamples case also checks how the series stops.
std::vector<float> read_series(const std::string& text) {
  StringLineSource source(text);
  FreeFormatReader reader(source);
  TimeSeriesReader series(reader);
  std::vector<float> values;
  float v = 0.0f;
  while (series.next(v)) values.push_back(v);
  EXPECT_TRUE(series.ended());
  EXPECT_FALSE(series.next(v));  // the end is final
  return values;
}

// Keeps only pairs that were fully read, and does not check ended(); the cases expect a real part
// whose imaginary part never arrives to be dropped.
std::vector<std::complex<float>> read_complex_series(const std::string& text) {
  StringLineSource source(text);
  FreeFormatReader reader(source);
  TimeSeriesReader series(reader);
  std::vector<std::complex<float>> values;
  float re = 0.0f, im = 0.0f;
  while (series.next_complex(re, im)) values.emplace_back(re, im);
  return values;
}

// A series ends at the first line whose leading item does not convert, including a line starting
// with a comma or slash; blank lines are skipped, only the first item of a line is taken, and a
// repeat count gives a single copy.
TEST(TimeSeriesReaderTest, RealSamples) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<float> values;
  };
  // Builds runs of '0' for the long-line case; zeros(3) is "000".
  const auto zeros = [](std::size_t n) { return std::string(n, '0'); };
  // In the long case, 0. followed by 1048560 zeros and a 1 is 1e-1048561, so e1048561 brings it to
  // exactly 1, and 1 followed by 1048560 zeros with d-1048561 is 0.1; the first two lines leave
  // exponents near 900000 and read as infinite.
  const Case cases[] = {
      {"one_value_a_line", "1\n2.5\n-3E2\n", {1.0f, 2.5f, -300.0f}},
      {"crlf_and_no_final_newline", "1\r\n 2\r\n3", {1.0f, 2.0f, 3.0f}},
      {"blank_lines_skipped", "1\n\n  \t\n\r\n2\n\n", {1.0f, 2.0f}},
      {"rest_of_line_ignored", "1 2 3\n4 abc\n5,6\n", {1.0f, 4.0f, 5.0f}},
      {"d_exponents", "1.5D2\n2d-1\n-1.0e+1\n", {150.0f, 0.2f, -10.0f}},
      {"empty_file", "", {}},
      {"ends_at_unconvertible_line", "1\n2\nabc\n3\n", {1.0f, 2.0f}},
      {"ends_at_unconvertible_rest_is_not_read", "1\n1.5.2\n3\n", {1.0f}},
      {"ends_at_line_beginning_with_comma", "1\n,2\n3\n", {1.0f}},
      {"ends_at_line_beginning_with_slash", "1\n/ 2\n3\n", {1.0f}},
      {"ends_at_blank_then_comma", "1\n  , 2\n3\n", {1.0f}},
      {"repeat_gives_first_copy", "3*2.5\n4\n", {2.5f, 4.0f}},
      {"beyond_single_precision_is_infinite", "1e39\n-4E38\n3.4e38\n", {kInf, -kInf, 3.4e38f}},
      // Lines of up to 1 MiB whose zeros and exponent balance or do not.
      {"long_exponent_against_many_zeros",
       "0." + zeros(99999) + "1e1000000\n-0." + zeros(99998) + "1D1000000\n0." + zeros(1048560) +
           "1e1048561\n1" + zeros(1048560) + "d-1048561\n2\n",
       {kInf, -kInf, 1.0f, 0.1f, 2.0f}},
  };
  for (const Case& c : cases) {
    // All cases share one test, so the trace labels a failure with its case name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_series(c.text), c.values);
  }
}

// The imaginary part is the next item on the same line, or else the first item of a later line; 1,
// 2, 3, blank, "4 ignored" gives (1,2) and (3,4).
TEST(TimeSeriesReaderTest, ComplexSamples) {
  using C = std::complex<float>;
  struct Case {
    const char* name;
    const char* text;
    std::vector<C> values;
  };
  const Case cases[] = {
      {"pairs_on_one_line", "1 2\n3,4\n", {C(1, 2), C(3, 4)}},
      {"imaginary_on_next_line", "1\n2\n3\n\n4 ignored\n", {C(1, 2), C(3, 4)}},
      {"incomplete_last_sample_not_counted", "1 2\n3\n", {C(1, 2)}},
      {"incomplete_last_sample_then_blank_lines", "1 2\n3\n\n\n", {C(1, 2)}},
      {"bad_imaginary_part", "1 2\n3 x\n5 6\n", {C(1, 2)}},
      {"null_imaginary_part", "1 2\n3,,\n5 6\n", {C(1, 2)}},
      {"slash_ends", "1 2\n/\n5 6\n", {C(1, 2)}},
      {"d_exponents", "1D1 -2d0\n", {C(10, -2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_complex_series(c.text), c.values);
  }
}

// Samples counted by skip() / skip_complex() and by next() / next_complex().
struct SampleCounts {
  // Number of skip or skip_complex calls that returned true.
  std::size_t skipped;
  // Number of next or next_complex calls that returned true.
  std::size_t read;
};

// Counts the same text twice: by skipping, then by reading with a second TimeSeriesReader over the
// same FreeFormatReader.
SampleCounts count_samples(const std::string& text, bool complex) {
  StringLineSource source(text);
  FreeFormatReader reader(source);
  TimeSeriesReader skipping(reader);
  SampleCounts n{0, 0};
  while (complex ? skipping.skip_complex() : skipping.skip()) ++n.skipped;
  // Puts the source back at its first line so that the reading pass sees the same text the
  // skipping pass did.
  source.rewind();
  // A new reader is needed because the first has ended, and read_series shows that an ended series
  // stays ended.
  TimeSeriesReader reading(reader);
  float re = 0.0f, im = 0.0f;
  while (complex ? reading.next_complex(re, im) : reading.next(re)) ++n.read;
  return n;
}

// In numeric_fields_crlf, three one-value lines give three real samples but one complex sample:
// the first two lines pair up and the third is left without an imaginary part.
TEST(TimeSeriesReaderTest, SkippingCountsExactlyTheSamplesThatReadingReads) {
  struct Case {
    const char* name;
    const char* text;
    std::size_t real_count;
    std::size_t complex_count;
  };
  const Case cases[] = {
      {"empty", "", 0, 0},
      {"blank_lines_only", "\n \t\n\r\n", 0, 0},
      {"numeric_fields_crlf", "    1.23457    \r\n   0.123457E+07\r\n  -0.500000E-02\r\n", 3, 1},
      {"blank_lines_between", "1\n\n  \t\n\r\n2\n\n", 2, 1},
      {"rest_of_line_ignored", "1 x\n2,y\n3/z\n4\tw\n", 4, 0},
      {"no_final_newline", "1\r\n2\r\n3", 3, 1},
      {"word_ends", "1\n2\nabc\n3\n4\n", 2, 1},
      {"junk_after_number_ends", "1\n2\n1.5x\n3\n", 2, 1},
      {"second_point_ends", "1\n1.5.2\n3\n", 1, 0},
      {"exponent_without_digits_ends", "1\n2\n1e\n3\n", 2, 1},
      {"signed_exponent_without_digits_ends", "1\n2\n1E+ 5\n3\n", 2, 1},
      {"exponent_then_junk_ends", "1\n2\n1D3.5\n3\n", 2, 1},
      {"lone_point_ends", "1\n.\n", 1, 0},
      {"lone_sign_ends", "1\n2\n- 5\n", 2, 1},
      {"short_forms", "5.\n.5\n+.5\n-0\n1D3\n2d-1\n", 6, 3},
      {"special_words", "Inf\n-nan\nInfinity\n+INF\n", 4, 2},
      {"misspelt_special_word_ends", "Inf\ninfinit\n1\n", 1, 0},
      {"overflow_and_underflow_read", "1e99999999\n1e-99999999\n", 2, 1},
      {"line_beginning_with_comma", "1\n,2\n3\n", 1, 1},
      {"blank_then_comma", "1\n  , 2\n3\n", 1, 1},
      {"slash_ends", "1\n/ 2\n3\n", 1, 0},
      {"slash_after_number", "1/\n2/3\n", 2, 0},
      {"comma_after_number", "1,\n2,,\n", 2, 1},
      {"repeat_count", "3*2.5\n4\n", 2, 1},
      {"repeat_of_nulls_ends", "1\n2*\n3\n", 1, 0},
      {"zero_repeat_ends", "1\n0*1\n", 1, 0},
      {"bad_repeat_value_ends", "1\n2*x\n", 1, 0},
      {"bad_repeat_count_ends", "1\nx*1\n", 1, 0},
      {"star_first_ends", "1\n*1\n", 1, 0},
      {"carriage_return_inside_line", "1 \r 2\n3\r\r\n4\n", 1, 0},
      {"imaginary_on_following_line", "1\n\n2 x\n3 4\n", 3, 2},
      {"imaginary_missing_at_end", "1 2\n3\n\n", 2, 1},
      {"null_imaginary_part_ends", "1 2\n3,,4\n5 6\n", 3, 1},
      {"repeat_gives_both_parts", "2*7\n1*3 4\n", 2, 2},
      {"slash_before_imaginary_ends", "1 2\n3 /\n5 6\n", 3, 1},
      {"bad_imaginary_part_ends", "1 2\n3 x\n5 6\n", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SampleCounts real = count_samples(c.text, false);
    EXPECT_EQ(real.read, c.real_count);
    EXPECT_EQ(real.skipped, c.real_count);
    const SampleCounts complex = count_samples(c.text, true);
    EXPECT_EQ(complex.read, c.complex_count);
    EXPECT_EQ(complex.skipped, c.complex_count);
  }
}

// The second read_block call reads 4 and 5 and then meets "end", so it overwrites only two entries
// and the third keeps 3; after that the series has ended and 6 is never read.
TEST(TimeSeriesReaderTest, ReadBlockStopsAtTheEndOfTheSeries) {
  StringLineSource source("1\n2\n3\n4\n5\nend\n6\n");
  FreeFormatReader reader(source);
  TimeSeriesReader series(reader);
  std::vector<float> block(3, -1.0f);
  EXPECT_EQ(series.read_block(block), 3u);
  EXPECT_EQ(block, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(series.read_block(block), 2u);
  EXPECT_EQ(block, (std::vector<float>{4, 5, 3}));
  EXPECT_EQ(series.read_block(block), 0u);
  EXPECT_TRUE(series.ended());
}

}  // namespace
}  // namespace libfile
