// The 15-character numeric field: every float, taken from the input four bytes
// at a time, must be written as printf's exact rounding to six significant
// digits lays it out, and read back by the free-format reader to a value
// written with the same six digits.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/free_format_reader.hpp"
#include "runtime/line_source.hpp"
#include "runtime/numeric_field.hpp"

namespace {

std::string field(float x) {
  char out[libfile::kNumericFieldWidth];
  libfile::format_numeric_field(x, out);
  return std::string(out, sizeof out);
}

// The field laid out from printf's six significant digits of x.
std::string expected_field(float x) {
  char text[64];
  if (std::isnan(x)) return "            NaN";
  if (std::isinf(x)) return x > 0 ? "       Infinity" : "      -Infinity";
  if (x == 0.0f) return "    0.00000    ";
  std::snprintf(text, sizeof text, "%.5e", static_cast<double>(x));  // d.ddddde+XX, exactly rounded
  const char* e = std::strchr(text, 'e');
  const int exponent = std::atoi(e + 1);
  if (exponent >= -1 && exponent <= 5) {
    std::snprintf(text, sizeof text, "%#11.*f    ", 5 - exponent, static_cast<double>(x));
    return text;
  }
  const bool negative = x < 0.0f;
  const char* d = text + (negative ? 1 : 0);
  char mantissa[8] = {d[0], d[2], d[3], d[4], d[5], d[6], '\0'};
  std::snprintf(text, sizeof text, "%s0.%sE%c%02d", negative ? "-" : "", mantissa,
                exponent + 1 < 0 ? '-' : '+', std::abs(exponent + 1));
  char padded[32];
  std::snprintf(padded, sizeof padded, "%15s", text);
  return padded;
}

[[noreturn]] void fail(float x, const std::string& what, const std::string& got, const std::string& want) {
  std::fprintf(stderr, "x = %a (%.9g): %s gives '%s', expected '%s'\n", static_cast<double>(x),
               static_cast<double>(x), what.c_str(), got.c_str(), want.c_str());
  std::abort();
}

void check(float x) {
  const std::string written = field(x);
  const std::string expected = expected_field(x);
  if (written != expected) fail(x, "the field", written, expected);
  libfile::StringLineSource line(written);
  libfile::FreeFormatReader reader(line);
  float back = 0.0f;
  if (reader.read(back) != libfile::ReadStatus::ok || reader.assigned() != 1) {
    fail(x, "reading the field back", "nothing", written);
  }
  const std::string rewritten = field(back);
  if (rewritten != written) fail(x, "the field of the value read back", rewritten, written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, data + i, 4);
    check(std::bit_cast<float>(bits));
  }
  return 0;
}
