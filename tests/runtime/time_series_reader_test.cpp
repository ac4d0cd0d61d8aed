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

constexpr float kInf = std::numeric_limits<float>::infinity();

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

std::vector<std::complex<float>> read_complex_series(const std::string& text) {
  StringLineSource source(text);
  FreeFormatReader reader(source);
  TimeSeriesReader series(reader);
  std::vector<std::complex<float>> values;
  float re = 0.0f, im = 0.0f;
  while (series.next_complex(re, im)) values.emplace_back(re, im);
  return values;
}

TEST(TimeSeriesReaderTest, RealSamples) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<float> values;
  };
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_series(c.text), c.values);
  }
}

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
