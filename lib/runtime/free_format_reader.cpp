#include "runtime/free_format_reader.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace libfile {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_token(char c) { return is_blank(c) || c == ',' || c == '/'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Checks the shape of a real item and copies it into `out` in the form that
// from_chars accepts (no leading '+', 'e' for the exponent letter). Returns
// the length written, or 0 when the item is not a real number.
std::size_t normalise_real(std::string_view t, char* out, std::size_t cap) {
  if (t.size() + 1 > cap) return 0;
  std::size_t i = 0, n = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') out[n++] = '-';
    ++i;
  }
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) out[n++] = t[i++], ++digits;
  if (i < t.size() && t[i] == '.') {
    out[n++] = t[i++];
    while (i < t.size() && is_digit(t[i])) out[n++] = t[i++], ++digits;
  }
  if (digits == 0) return 0;
  if (i < t.size()) {
    const char e = t[i];
    if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return 0;
    out[n++] = 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) out[n++] = t[i++];
    std::size_t exp_digits = 0;
    while (i < t.size() && is_digit(t[i])) out[n++] = t[i++], ++exp_digits;
    if (exp_digits == 0 || i != t.size()) return 0;
  }
  return n;
}

template <class Real>
std::optional<Real> parse_real(std::string_view token) {
  char buf[512];
  const std::size_t n = normalise_real(token, buf, sizeof buf);
  if (n == 0) return std::nullopt;
  Real value{};
  const auto [ptr, ec] = std::from_chars(buf, buf + n, value);
  if (ec == std::errc() && ptr == buf + n) return value;
  if (ec != std::errc::result_out_of_range) return std::nullopt;
  // Overflow gives an infinity, underflow a subnormal or zero, correctly rounded.
  buf[n] = '\0';
  if constexpr (sizeof(Real) == sizeof(float)) {
    return std::strtof(buf, nullptr);
  } else {
    return std::strtod(buf, nullptr);
  }
}

// A repeat count: digits then '*'. Returns the count and sets `rest` to what
// follows the star; nullopt when `token` has no star.
std::optional<long> split_repeat(std::string_view token, std::string_view& rest) {
  const std::size_t star = token.find('*');
  if (star == std::string_view::npos) return std::nullopt;
  long count = 0;
  const auto [ptr, ec] = std::from_chars(token.data(), token.data() + star, count);
  if (star == 0 || ec != std::errc() || ptr != token.data() + star || count <= 0) return -1;
  rest = token.substr(star + 1);
  return count;
}

}  // namespace

std::optional<int> parse_free_integer(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+') return std::nullopt;
  int value = 0;
  const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  return value;
}

std::optional<float> parse_free_real(std::string_view token) { return parse_real<float>(token); }

std::optional<double> parse_free_double(std::string_view token) { return parse_real<double>(token); }

bool FreeTarget::assign(std::string_view token) const {
  switch (kind_) {
    case Kind::integer:
      if (auto v = parse_free_integer(token)) return *static_cast<int*>(p_) = *v, true;
      return false;
    case Kind::real:
      if (auto v = parse_free_real(token)) return *static_cast<float*>(p_) = *v, true;
      return false;
    case Kind::real_double:
      if (auto v = parse_free_double(token)) return *static_cast<double*>(p_) = *v, true;
      return false;
  }
  return false;
}

ReadStatus FreeFormatReader::read_items(std::span<const FreeTarget> targets) {
  assigned_ = 0;
  std::string_view line;
  if (!source_->next_line(line)) return ReadStatus::end_of_input;
  std::size_t pos = 0;
  // True at the start of the read and after a comma: a comma now is a null value.
  bool after_comma = true;
  std::size_t next = 0;
  while (next < targets.size()) {
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    if (pos == line.size()) {
      if (!source_->next_line(line)) return ReadStatus::end_of_input;
      pos = 0;
      continue;
    }
    const char c = line[pos];
    if (c == '/') return ReadStatus::ok;
    if (c == ',') {
      ++pos;
      if (after_comma) ++next;  // null value
      after_comma = true;
      continue;
    }
    std::size_t end = pos;
    while (end < line.size() && !ends_token(line[end])) ++end;
    std::string_view token = line.substr(pos, end - pos);
    pos = end;
    after_comma = false;
    std::string_view value;
    const std::optional<long> repeat = split_repeat(token, value);
    if (!repeat) {
      if (!targets[next].assign(token)) return ReadStatus::bad_value;
      ++next;
      ++assigned_;
      continue;
    }
    if (*repeat < 0) return ReadStatus::bad_value;
    for (long r = 0; r < *repeat && next < targets.size(); ++r, ++next) {
      if (value.empty()) continue;  // r* : r null values
      if (!targets[next].assign(value)) return ReadStatus::bad_value;
      ++assigned_;
    }
  }
  return ReadStatus::ok;
}

std::optional<std::string> FreeFormatReader::read_line(std::size_t max_chars) {
  std::string_view line;
  if (!source_->next_line(line)) return std::nullopt;
  return std::string(line.substr(0, max_chars));
}

}  // namespace libfile
