// The C library as the reference for the free-format conversion of reals:
// every item of a text (the runs between blanks, tabs, commas, slashes, stars
// and line ends) that reads as a decimal real must read as strtof and strtod
// read it with D exponents written E, bit for bit, however long its digits,
// zeros and exponent are.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/free_format_reader.hpp"

namespace fuzz {

// Items that begin like a number, not like the words Infinity or NaN.
inline bool begins_as_decimal(std::string_view item) {
  if (!item.empty() && (item.front() == '+' || item.front() == '-')) item.remove_prefix(1);
  return !item.empty() && (item.front() == '.' || (item.front() >= '0' && item.front() <= '9'));
}

inline void check_real_item(std::string_view item) {
  const std::optional<double> dbl = libfile::parse_free_double(item);
  if (!dbl || !begins_as_decimal(item)) return;
  const std::optional<float> single = libfile::parse_free_real(item);
  std::string c_form(item);
  for (char& c : c_form) c = (c == 'D' || c == 'd') ? 'e' : c;
  if (single &&
      std::bit_cast<std::uint32_t>(*single) ==
          std::bit_cast<std::uint32_t>(std::strtof(c_form.c_str(), nullptr)) &&
      std::bit_cast<std::uint64_t>(*dbl) ==
          std::bit_cast<std::uint64_t>(std::strtod(c_form.c_str(), nullptr)))
    return;
  std::fprintf(stderr, "the item of %zu characters beginning \"%.40s\" reads unlike strtof or strtod\n",
               item.size(), c_form.c_str());
  std::abort();
}

inline void check_real_items(std::string_view text) {
  constexpr std::string_view kSeparators = " \t,/*\r\n";
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find_first_of(kSeparators, pos), text.size());
    if (end > pos) check_real_item(text.substr(pos, end - pos));
    pos = end + 1;
  }
}

}  // namespace fuzz
