#include "runtime/numeric_field.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

// printf has no conversion for this field (a 0.dddddd mantissa, the form chosen after rounding) and is slow for
// millions of values: six digits are rounded here in exact integer arithmetic, to_chars only as a fallback.

namespace libfile {

namespace {

using u128 = unsigned __int128;

constexpr int kDigits = 6;
constexpr std::uint32_t kLowest = 100000;   // 10^(kDigits - 1)
constexpr std::uint32_t kBeyond = 1000000;  // 10^kDigits

// A finite non-zero magnitude rounded to six significant digits:
// digits * 10^(exponent - 5), 100000 <= digits < 1000000.
struct Rounded {
  std::uint32_t digits;
  int exponent;
};

constexpr std::array<u128, 45> make_powers_of_five() {
  std::array<u128, 45> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}
constexpr std::array<u128, 45> kPowersOfFive = make_powers_of_five();
constexpr int kMaxPowerOfFive = 44;

int bit_width(u128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  const auto width = high != 0 ? 64 + std::bit_width(high) : std::bit_width(static_cast<std::uint64_t>(v));
  return static_cast<int>(width);
}

// q := num / 2^shift rounded to nearest, ties to even; false if q would not fit.
bool shift_round(u128 num, int shift, std::uint64_t& q) {
  if (shift >= 128 || bit_width(num) - shift > 63) return false;
  const u128 whole = num >> shift;
  const u128 rem = num & ((u128{1} << shift) - 1);
  const u128 half = u128{1} << (shift - 1);
  q = static_cast<std::uint64_t>(whole);
  if (rem > half || (rem == half && (q & 1) != 0)) ++q;
  return true;
}

// q := num / den rounded to nearest, ties to even; false if q would not fit.
bool divide_round(u128 num, u128 den, std::uint64_t& q) {
  const u128 whole = num / den;
  if ((whole >> 63) != 0) return false;
  const u128 rem = num - whole * den;
  q = static_cast<std::uint64_t>(whole);
  if (rem > den - rem || (rem == den - rem && (q & 1) != 0)) ++q;
  return true;
}

// q := m * 2^e2 * 10^k rounded to nearest, ties to even, exactly; false
// when the numbers involved would not fit in 128 bits (then the caller
// takes the general conversion).
bool scaled_round(std::uint32_t m, int e2, int k, std::uint64_t& q) {
  if (k > kMaxPowerOfFive || -k > kMaxPowerOfFive) return false;
  const int s = e2 + k;  // m * 2^e2 * 10^k = m * 5^k * 2^(e2 + k)
  if (k >= 0) {
    const u128 num = u128{m} * kPowersOfFive[static_cast<std::size_t>(k)];
    if (s < 0) return shift_round(num, -s, q);
    if (bit_width(num) + s > 63) return false;
    q = static_cast<std::uint64_t>(num << s);
    return true;
  }
  u128 den = kPowersOfFive[static_cast<std::size_t>(-k)];
  if (s < 0) return bit_width(den) - s <= 127 && divide_round(u128{m}, den << -s, q);
  return s + 24 <= 127 && divide_round(u128{m} << s, den, q);
}

// floor(log10(2^p)) for |p| < 1650.
int floor_log10_pow2(int p) { return (p * 78913) >> 18; }

// The general conversion, for magnitudes the exact integer path does not take.
Rounded round_slowly(float a) {
  char sci[32];
  const auto res = std::to_chars(sci, sci + sizeof sci, static_cast<double>(a), std::chars_format::scientific,
                                 kDigits - 1);
  // "d.ddddde+XX"
  std::uint32_t digits = static_cast<std::uint32_t>(sci[0] - '0');
  for (int i = 2; i <= kDigits; ++i) digits = digits * 10 + static_cast<std::uint32_t>(sci[i] - '0');
  int exponent = 0;
  const char* e = sci + kDigits + 2;
  const bool negative = *e == '-';
  std::from_chars(e + 1, res.ptr, exponent);
  return {digits, negative ? -exponent : exponent};
}

// Six significant digits of |x| (finite, non-zero), rounded to nearest from
// the exact binary value, ties to even.
Rounded round_to_six_digits(float x) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x) & 0x7fffffffu;
  const int biased = static_cast<int>(bits >> 23);
  const std::uint32_t m = biased == 0 ? (bits & 0x7fffffu) : ((bits & 0x7fffffu) | 0x800000u);
  const int e2 = (biased == 0 ? 1 : biased) - 150;  // |x| = m * 2^e2
  // d <= floor(log10 |x|) <= d + 1.
  int d = floor_log10_pow2(e2 + std::bit_width(m) - 1);
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::uint64_t q = 0;
    if (!scaled_round(m, e2, kDigits - 1 - d, q)) break;
    if (q > kBeyond) {
      ++d;
      continue;
    }
    // 10^6 is six nines rounded up, or (d one too small) a value just above
    // 10^(d+1) rounded down: 100000 * 10^(d+1-5) either way.
    if (q == kBeyond) return {kLowest, d + 1};
    if (q >= kLowest) return {static_cast<std::uint32_t>(q), d};
    break;
  }
  return round_slowly(std::fabs(x));
}

void right_justify(const char* text, std::size_t len, std::size_t width, char* out) {
  std::memset(out, ' ', width - len);
  std::memcpy(out + (width - len), text, len);
}

// Writes the six digits of `digits` to out[0..5].
void write_digits(std::uint32_t digits, char* out) {
  for (int i = kDigits - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
}

}  // namespace

void format_numeric_field(float x, char* out) {
  if (std::isnan(x)) return right_justify("NaN", 3, kNumericFieldWidth, out);
  if (std::isinf(x)) {
    return x < 0 ? right_justify("-Infinity", 9, kNumericFieldWidth, out)
                 : right_justify("Infinity", 8, kNumericFieldWidth, out);
  }
  if (x == 0.0f) return (void)std::memcpy(out, "    0.00000    ", kNumericFieldWidth);

  const Rounded r = round_to_six_digits(x);
  char digits[kDigits];
  write_digits(r.digits, digits);
  char text[16];
  std::size_t n = 0;
  if (x < 0) text[n++] = '-';
  if (r.exponent >= -1 && r.exponent < kDigits) {
    // Fixed form: 5 - exponent decimals, in 11 columns, then four blanks.
    if (r.exponent == -1) {
      text[n++] = '0';
      text[n++] = '.';
      std::memcpy(text + n, digits, kDigits);
      n += kDigits;
    } else {
      const auto whole = static_cast<std::size_t>(r.exponent + 1);
      std::memcpy(text + n, digits, whole);
      n += whole;
      text[n++] = '.';
      std::memcpy(text + n, digits + whole, kDigits - whole);
      n += kDigits - whole;
    }
    right_justify(text, n, 11, out);
    std::memset(out + 11, ' ', 4);
    return;
  }
  // Exponent form: 0.dddddd E+xx.
  const int e = r.exponent + 1;
  text[n++] = '0';
  text[n++] = '.';
  std::memcpy(text + n, digits, kDigits);
  n += kDigits;
  text[n++] = 'E';
  text[n++] = e < 0 ? '-' : '+';
  const int mag = e < 0 ? -e : e;
  text[n++] = static_cast<char>('0' + mag / 10);
  text[n++] = static_cast<char>('0' + mag % 10);
  right_justify(text, n, kNumericFieldWidth, out);
}

void append_numeric_field(std::string& record, float x) {
  const std::size_t at = record.size();
  record.resize(at + kNumericFieldWidth);
  format_numeric_field(x, record.data() + at);
}

}  // namespace libfile
