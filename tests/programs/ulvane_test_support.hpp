// Helpers for the end-to-end tests of ulvane and pendrix: series files,
// scripted answers and the parsing of result files.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "programs/program_runner.hpp"

namespace spectra_test {

inline constexpr std::size_t kField = 15;

// One value a line.
inline std::string series_text(const std::vector<double>& values) {
  std::string text;
  char buf[64];
  for (const double v : values) {
    std::snprintf(buf, sizeof buf, "%.9g\n", v);
    text += buf;
  }
  return text;
}

// Real part and imaginary part on one line.
inline std::string complex_series_text(const std::vector<double>& re, const std::vector<double>& im) {
  std::string text;
  char buf[96];
  for (std::size_t i = 0; i < re.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%.9g %.9g\n", re[i], im[i]);
    text += buf;
  }
  return text;
}

// Lines of a result file; every record must end with CR LF.
inline std::vector<std::string> crlf_records(const std::string& text) {
  std::vector<std::string> records;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) throw std::runtime_error("record without CR LF: " + text.substr(pos));
    records.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return records;
}

// The numbers of a result file of `fields` 15-character fields a record.
inline std::vector<std::vector<double>> parse_records(const std::string& text, std::size_t fields) {
  std::vector<std::vector<double>> rows;
  for (const std::string& record : crlf_records(text)) {
    if (record.size() != fields * kField) throw std::runtime_error("bad record width: '" + record + "'");
    std::vector<double> row;
    for (std::size_t f = 0; f < fields; ++f) {
      row.push_back(std::strtod(record.substr(f * kField, kField).c_str(), nullptr));
    }
    rows.push_back(row);
  }
  return rows;
}

inline std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size()))
    ++n;
  return n;
}

// A deterministic uniform generator on [-1, 1).
class Uniform {
 public:
  explicit Uniform(unsigned long long seed) : state_(seed) {}
  double next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / 4503599627370496.0 - 1.0;
  }

 private:
  unsigned long long state_;
};

}  // namespace spectra_test
