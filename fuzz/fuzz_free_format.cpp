// Feeds arbitrary text to the free-format reader with a mix of targets, and
// checks every real item of it against the C library.
#include <cstddef>
#include <cstdint>
#include <string>

#include "real_items_check.hpp"
#include "runtime/free_format_reader.hpp"
#include "runtime/line_source.hpp"
#include "runtime/time_series_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    libfile::StringLineSource source(text);
    libfile::FreeFormatReader reader(source);
    int i = 0, j = 0;
    float x = 0.0f;
    double d = 0.0;
    for (int round = 0; round < 64; ++round) {
      if (reader.read(i, x, j, d) == libfile::ReadStatus::end_of_input) break;
      if (!reader.read_line(80)) break;
    }
  }
  {
    libfile::StringLineSource source(text);
    libfile::FreeFormatReader reader(source);
    libfile::TimeSeriesReader series(reader);
    float re = 0.0f, im = 0.0f;
    while (series.next_complex(re, im)) {
    }
  }
  fuzz::check_real_items(text);
  return 0;
}
