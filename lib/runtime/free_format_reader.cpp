#include "runtime/free_format_reader.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace libfile {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Characters that end an item (blank, tab, comma, slash) or split it (star).
constexpr std::array<bool, 256> make_item_stops() {
  std::array<bool, 256> stops{};
  for (unsigned char c : {' ', '\t', ',', '/', '*'}) stops[c] = true;
  return stops;
}
constexpr std::array<bool, 256> kItemStops = make_item_stops();

bool stops_item(char c) { return kItemStops[static_cast<unsigned char>(c)]; }
bool ends_item(char c) { return c != '*' && stops_item(c); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// The shape of a real item: sign, the significant digits of the mantissa
// as an integer (exact up to 19 of them) and the power of ten that scales it.
struct DecimalReal {
  bool negative = false;
  std::uint64_t mantissa = 0;  // wraps beyond 19 digits; then unused
  std::size_t significant_digits = 0;
  std::int64_t exponent = 0;  // value = mantissa * 10^exponent
};

constexpr std::size_t kMaxExactDigits = 19;
// An explicit exponent stops growing here. No item in memory has 10^17
// characters, so no count of its digits brings such an exponent back within
// the range of doubles.
constexpr std::int64_t kExponentSaturation = 100'000'000'000'000'000;

// Appends the digits from t[i] on to `mantissa`; returns how many.
[[gnu::always_inline]] inline std::size_t take_digits(std::string_view t, std::size_t& i,
                                                      std::uint64_t& mantissa) {
  const std::size_t first = i;
  for (; i < t.size() && is_digit(t[i]); ++i) mantissa = mantissa * 10 + static_cast<unsigned>(t[i] - '0');
  return i - first;
}

[[gnu::always_inline]] inline std::size_t skip_zeros(std::string_view t, std::size_t& i) {
  const std::size_t first = i;
  while (i < t.size() && t[i] == '0') ++i;
  return i - first;
}

// Decodes the longest leading part of `t` that has the shape of a real number
// (optional sign, digits with or without a point, optional exponent introduced
// by E, e, D or d with optional sign and at least one digit); returns its
// length, 0 when `t` does not begin with a real number or has an exponent
// letter without digits after the mantissa.
[[gnu::always_inline]] inline std::size_t decode_real_prefix(std::string_view t, DecimalReal& r) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) r.negative = t[i++] == '-';
  const std::size_t leading_zeros = skip_zeros(t, i);
  const std::size_t integer_digits = take_digits(t, i, r.mantissa);
  std::size_t fraction_zeros = 0, fraction_digits = 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (integer_digits == 0) fraction_zeros = skip_zeros(t, i);
    fraction_digits = take_digits(t, i, r.mantissa);
  }
  if (leading_zeros + integer_digits + fraction_zeros + fraction_digits == 0) return 0;
  std::int64_t exponent = 0;
  if (i < t.size() && is_exponent_letter(t[i])) {
    ++i;
    bool negative_exponent = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative_exponent = t[i++] == '-';
    const std::size_t first = i;
    for (; i < t.size() && is_digit(t[i]); ++i) {
      if (exponent < kExponentSaturation) exponent = exponent * 10 + (t[i] - '0');
    }
    if (i == first) return 0;
    if (negative_exponent) exponent = -exponent;
  }
  r.significant_digits = integer_digits + fraction_digits;
  r.exponent = exponent - static_cast<std::int64_t>(fraction_zeros + fraction_digits);
  return i;
}

// Decodes a whole item; false when it is not a real number.
[[gnu::always_inline]] inline bool decode_real(std::string_view t, DecimalReal& r) {
  return !t.empty() && decode_real_prefix(t, r) == t.size();
}

// Powers of ten that doubles hold exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr long kMaxExactPower = 22;
constexpr std::uint64_t kMaxExactMantissa = std::uint64_t{1} << 53;

// True when the mantissa and the power of ten are both exact doubles.
[[gnu::always_inline]] inline bool has_exact_operands(const DecimalReal& r) {
  return r.significant_digits <= kMaxExactDigits && r.mantissa <= kMaxExactMantissa &&
         r.exponent >= -kMaxExactPower && r.exponent <= kMaxExactPower;
}

// The correctly rounded double when mantissa and power of ten are both exact
// doubles (one rounding, in the division or product); false otherwise.
[[gnu::always_inline]] inline bool exact_double(const DecimalReal& r, double& value) {
  if (!has_exact_operands(r)) return false;
  const double m = static_cast<double>(r.mantissa);
  value = r.exponent < 0 ? m / kExactPowersOfTen[-r.exponent] : m * kExactPowersOfTen[r.exponent];
  if (r.negative) value = -value;
  return true;
}

// A correctly rounded double rounds to the correctly rounded float unless it
// lies exactly halfway between two floats (the exact value may lie on either
// side) or in the subnormal range of floats.
[[gnu::always_inline]] inline bool rounds_to_float_safely(double d) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
  const std::uint64_t below_float = bits & ((std::uint64_t{1} << 29) - 1);
  return below_float != (std::uint64_t{1} << 28) &&
         std::abs(d) >= static_cast<double>(std::numeric_limits<float>::min());
}

// 10^-22 to 10^22: the reciprocals rounded to double, the rest exact.
constexpr double kPowersOfTenScale[] = {
    1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8,
    1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,  1e7,
    1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21, 1e22};

// The correctly rounded float, without a division, when the mantissa is an
// exact double: the product by the scale lies within two double ulps of the
// exact value (half an ulp from the rounded reciprocal, half from the product),
// so both round to the same float unless the product lies within a few ulps of
// a point halfway between two floats, or in the subnormal range of floats;
// false then.
[[gnu::always_inline]] inline bool float_by_scaling(const DecimalReal& r, float& value) {
  if (!has_exact_operands(r)) return false;
  const double d = static_cast<double>(r.mantissa) * kPowersOfTenScale[r.exponent + kMaxExactPower];
  const std::uint64_t below_float = std::bit_cast<std::uint64_t>(d) & ((std::uint64_t{1} << 29) - 1);
  constexpr std::uint64_t kHalfway = std::uint64_t{1} << 28, kMargin = 8;
  if (below_float + kMargin - kHalfway <= 2 * kMargin) return false;
  if (d < static_cast<double>(std::numeric_limits<float>::min())) return false;
  const float f = static_cast<float>(d);
  value = r.negative ? -f : f;
  return true;
}

// The decimal magnitude m of a nonzero item: its value lies in [10^(m-1), 10^m).
[[gnu::always_inline]] inline std::int64_t decimal_magnitude(const DecimalReal& r) {
  return r.exponent + static_cast<std::int64_t>(r.significant_digits);
}

// Magnitudes from which on every real rounds to infinity (10^309 exceeds the
// largest double) and up to which it rounds to zero (10^-324 is below half the
// smallest subnormal double).
constexpr std::int64_t kOverflowMagnitude = 310;
constexpr std::int64_t kUnderflowMagnitude = -324;

// The general conversion of a nonzero item of the given decimal magnitude:
// beyond the range of doubles the infinity or zero that it rounds to, within
// it the item rewritten in the form from_chars takes.
template <class Real>
[[gnu::noinline]] Real convert_slowly(std::string_view t, bool negative, std::int64_t magnitude) {
  if (magnitude >= kOverflowMagnitude || magnitude <= kUnderflowMagnitude) {
    const Real beyond = magnitude > 0 ? std::numeric_limits<Real>::infinity() : Real{0};
    return negative ? -beyond : beyond;
  }
  std::string text;
  text.reserve(t.size());
  for (char c : t) {
    if (is_exponent_letter(c)) c = 'e';
    text.push_back(c);
  }
  if (text.front() == '+') text.erase(0, 1);
  Real value{};
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc()) return value;
  // Out of range: strtod gives the infinity or the correctly rounded tiny value.
  if constexpr (sizeof(Real) == sizeof(float)) {
    return std::strtof(text.c_str(), nullptr);
  } else {
    return std::strtod(text.c_str(), nullptr);
  }
}

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower_word[i]) return false;
  }
  return true;
}

// The words the numeric field writes for infinities and not-a-numbers, in any
// case, with an optional sign: "Infinity", "Inf", "NaN".
template <class Real>
[[gnu::noinline]] bool parse_special_value(std::string_view t, Real& value) {
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  Real special;
  if (equals_ignoring_case(t, "infinity") || equals_ignoring_case(t, "inf")) {
    special = std::numeric_limits<Real>::infinity();
  } else if (equals_ignoring_case(t, "nan")) {
    special = std::numeric_limits<Real>::quiet_NaN();
  } else {
    return false;
  }
  value = negative ? -special : special;
  return true;
}

// The value of the decoded real `token`.
template <class Real>
[[gnu::always_inline]] inline Real convert_decoded(const DecimalReal& r, std::string_view token) {
  if (r.significant_digits == 0) return r.negative ? -Real{0} : Real{0};
  if constexpr (sizeof(Real) == sizeof(float)) {
    float f;
    if (float_by_scaling(r, f)) return f;
  }
  double d = 0.0;
  if (exact_double(r, d)) {
    if constexpr (sizeof(Real) == sizeof(double)) {
      return d;
    } else {
      if (rounds_to_float_safely(d)) return static_cast<float>(d);
    }
  }
  return convert_slowly<Real>(token, r.negative, decimal_magnitude(r));
}

// Converts `token` into `value`; false (and `value` untouched) when it is not a real.
template <class Real>
[[gnu::always_inline]] inline bool parse_real(std::string_view token, Real& value) {
  DecimalReal r;
  if (!decode_real(token, r)) return parse_special_value<Real>(token, value);
  value = convert_decoded<Real>(r, token);
  return true;
}

template <class Real>
std::optional<Real> parse_optional_real(std::string_view token) {
  Real value;
  if (parse_real(token, value)) return value;
  return std::nullopt;
}

// A repeat count r in "r*v" or "r*": a positive integer.
std::optional<long> parse_repeat_count(std::string_view digits) {
  long count = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() || count <= 0)
    return std::nullopt;
  return count;
}

}  // namespace

std::optional<int> parse_free_integer(std::string_view t) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i == t.size()) return std::nullopt;
  // Accumulated as a negative number, whose range includes INT_MIN.
  constexpr long long kMin = std::numeric_limits<int>::min();
  long long value = 0;
  for (; i < t.size(); ++i) {
    if (!is_digit(t[i])) return std::nullopt;
    value = value * 10 - (t[i] - '0');
    if (value < kMin) return std::nullopt;
  }
  if (!negative) {
    if (-value > std::numeric_limits<int>::max()) return std::nullopt;
    value = -value;
  }
  return static_cast<int>(value);
}

std::optional<float> parse_free_real(std::string_view token) { return parse_optional_real<float>(token); }

std::optional<double> parse_free_double(std::string_view token) { return parse_optional_real<double>(token); }

bool FreeTarget::assign(std::string_view token) const {
  switch (kind_) {
    case Kind::integer:
      if (auto v = parse_free_integer(token)) return *static_cast<int*>(p_) = *v, true;
      return false;
    case Kind::real:
      return parse_real(token, *static_cast<float*>(p_));
    case Kind::real_double:
      return parse_real(token, *static_cast<double*>(p_));
    case Kind::real_unstored: {
      float unused;
      return parse_real(token, unused);
    }
  }
  return false;
}

// Inlined into read_items: it is the path of nearly every item.
[[gnu::always_inline]] inline bool FreeTarget::take_number(std::string_view line, std::size_t& pos) const {
  if (kind_ == Kind::integer) return false;
  const std::string_view rest = line.substr(pos);
  DecimalReal r;
  const std::size_t length = decode_real_prefix(rest, r);
  if (length == 0 || (length < rest.size() && !ends_item(rest[length]))) return false;
  const std::string_view token = rest.substr(0, length);
  if (kind_ == Kind::real) *static_cast<float*>(p_) = convert_decoded<float>(r, token);
  if (kind_ == Kind::real_double) *static_cast<double*>(p_) = convert_decoded<double>(r, token);
  pos += length;
  return true;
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
    after_comma = false;
    if (targets[next].take_number(line, pos)) {
      ++next;
      ++assigned_;
      continue;
    }
    const std::size_t start = pos;
    while (pos < line.size() && !stops_item(line[pos])) ++pos;
    if (pos == line.size() || line[pos] != '*') {
      if (!targets[next].assign(line.substr(start, pos - start))) return ReadStatus::bad_value;
      ++next;
      ++assigned_;
      continue;
    }
    const std::size_t star = pos;
    while (pos < line.size() && !ends_item(line[pos])) ++pos;
    const std::optional<long> repeat = parse_repeat_count(line.substr(start, star - start));
    if (!repeat) return ReadStatus::bad_value;
    const std::string_view value = line.substr(star + 1, pos - star - 1);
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
