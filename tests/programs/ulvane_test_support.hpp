// Helpers for the end-to-end tests of ulvane and pendrix: the parsing of
// result files.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace spectra_test {

inline constexpr std::size_t kField = 15;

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

}  // namespace spectra_test
