#include "runtime/numeric_field.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace libfile {

namespace {

void right_justify(const char* text, std::size_t len, std::size_t width, char* out) {
  std::memset(out, ' ', width - len);
  std::memcpy(out + (width - len), text, len);
}

}  // namespace

void format_numeric_field(float x, char* out) {
  if (std::isnan(x)) return right_justify("NaN", 3, kNumericFieldWidth, out);
  if (std::isinf(x)) {
    return x < 0 ? right_justify("-Infinity", 9, kNumericFieldWidth, out)
                 : right_justify("Infinity", 8, kNumericFieldWidth, out);
  }
  if (x == 0.0f) return (void)std::memcpy(out, "    0.00000    ", kNumericFieldWidth);

  // "d.ddddde+XX": six significant digits, correctly rounded, ties to even.
  char sci[32];
  const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(static_cast<double>(x)),
                                 std::chars_format::scientific, 5);
  char digits[6] = {sci[0], sci[2], sci[3], sci[4], sci[5], sci[6]};
  int exponent = 0;
  std::from_chars(sci + 8, res.ptr, exponent);  // skips "e", keeps the sign
  if (sci[8] == '+') std::from_chars(sci + 9, res.ptr, exponent);

  char text[16];
  std::size_t n = 0;
  if (x < 0) text[n++] = '-';
  if (exponent >= -1 && exponent <= 5) {
    // Fixed form: 5 - exponent decimals, in 11 columns, then four blanks.
    if (exponent == -1) {
      text[n++] = '0';
      text[n++] = '.';
      for (char d : digits) text[n++] = d;
    } else {
      for (int i = 0; i < 6; ++i) {
        text[n++] = digits[i];
        if (i == exponent) text[n++] = '.';
      }
    }
    right_justify(text, n, 11, out);
    std::memset(out + 11, ' ', 4);
    return;
  }
  const int e = exponent + 1;
  text[n++] = '0';
  text[n++] = '.';
  for (char d : digits) text[n++] = d;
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
