// Free-format (list-directed) reading over a source of lines.
//
// Values are separated by blanks, tabs, one comma or the end of a line. A read
// starts on a new line, takes as many lines as it needs (empty ones skipped)
// and ignores the rest of the last line it read. Two commas in a row (or a
// comma first) give a null value and a slash ends the read: both leave the
// variables concerned as they were. `r*v` stands for r copies of v and `r*`
// for r null values. Integers are an optional sign and digits; reals an
// optional sign, digits with or without a point and an optional exponent
// introduced by E, e, D or d.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/line_source.hpp"

namespace libfile {

enum class ReadStatus {
  ok,            // the read ended normally (some variables may be null)
  bad_value,     // a value could not be converted
  end_of_input,  // the input ended before the read was complete
};

// A variable that a free-format read may set.
class FreeTarget {
 public:
  FreeTarget(int& v) : kind_(Kind::integer), p_(&v) {}
  FreeTarget(float& v) : kind_(Kind::real), p_(&v) {}
  FreeTarget(double& v) : kind_(Kind::real_double), p_(&v) {}
  // A single-precision real that is checked like a float but neither
  // converted nor stored: reads of it count values.
  static FreeTarget unstored_real() { return FreeTarget(Kind::real_unstored, nullptr); }

  // Converts `token` and stores it; false when it cannot be converted.
  bool assign(std::string_view token) const;

 private:
  friend class FreeFormatReader;

  // Takes the item at line[pos] when it is a number ended by the end of the
  // line, a blank, a tab, a comma or a slash: stores it, moves `pos` past it
  // and returns true. Otherwise returns false and changes nothing.
  inline bool take_number(std::string_view line, std::size_t& pos) const;

  enum class Kind { integer, real, real_double, real_unstored };
  FreeTarget(Kind kind, void* p) : kind_(kind), p_(p) {}
  Kind kind_;
  void* p_;
};

// Conversions of one free-format item; nullopt when it cannot be converted.
// Reals are rounded to nearest (ties to even) from their exact decimal value,
// in the precision of the variable; those that overflow become infinities.
// The words "Infinity", "Inf" and "NaN" (any case, optional sign), which the
// numeric field writes, read as infinities and not-a-numbers.
std::optional<int> parse_free_integer(std::string_view token);
std::optional<float> parse_free_real(std::string_view token);
std::optional<double> parse_free_double(std::string_view token);

class FreeFormatReader {
 public:
  explicit FreeFormatReader(LineSource& source) : source_(&source) {}

  template <class... T>
  ReadStatus read(T&... vars) {
    const FreeTarget targets[] = {FreeTarget(vars)...};
    return read_items(targets);
  }
  ReadStatus read_items(std::span<const FreeTarget> targets);

  // Number of variables that the last read gave a value.
  std::size_t assigned() const { return assigned_; }

  // The next whole line, cut to `max_chars` characters; nullopt at the end.
  std::optional<std::string> read_line(std::size_t max_chars);

 private:
  LineSource* source_;
  std::size_t assigned_ = 0;
};

}  // namespace libfile
