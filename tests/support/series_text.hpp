// The text of a time-series file: one value a line, written with a given
// number of significant digits.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace test_support {

struct SeriesFormat {
  int digits = 9;  // significant digits, enough for a float to read back exactly
  const char* line_end = "\n";
};

inline std::string series_text(const std::vector<double>& values, SeriesFormat format = {}) {
  std::string text;
  char value[40];
  for (const double v : values) {
    std::snprintf(value, sizeof value, "%.*g", format.digits, v);
    text += value;
    text += format.line_end;
  }
  return text;
}

// Real part and imaginary part of each sample on one line.
inline std::string complex_series_text(const std::vector<double>& re, const std::vector<double>& im,
                                       SeriesFormat format = {}) {
  std::string text;
  char value[96];
  for (std::size_t i = 0; i < re.size() && i < im.size(); ++i) {
    std::snprintf(value, sizeof value, "%.*g %.*g", format.digits, re[i], format.digits, im[i]);
    text += value;
    text += format.line_end;
  }
  return text;
}

}  // namespace test_support
