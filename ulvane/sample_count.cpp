/*
 * Counts the samples of the X file and then the Y file, announcing each count on the console. Each
 * unit is rewound after its pass, so later reads start again from the beginning.
 */
#include "sample_count.hpp"

#include <algorithm>
#include <climits>

#include "runtime/console.hpp"
#include "runtime/time_series_reader.hpp"
#include "runtime/units.hpp"
#include "settings.hpp"

namespace ulvane {

namespace {

int count_unit(int unit, bool complex) {
  libfile::TimeSeriesReader series(libfile::units().file(unit).reader());
  int count = 0;
  while (count < INT_MAX && (complex ? series.skip_complex() : series.skip())) ++count;
  libfile::units().rewind(unit);
  return count;
}

int count_signal(int unit, bool complex, const char* name) {
  libfile::console().record({"Computing the general number of ", name, "-records..."});
  const int count = count_unit(unit, complex);
  libfile::console().record({"There are ", count, " of ", name, "-records."});
  return count;
}

}  // namespace

std::int64_t count_samples(bool complex) {
  const int nx = count_signal(kUnitX, complex, "X");
  const int ny = count_signal(kUnitY, complex, "Y");
  return std::min(nx, ny);
}

}  // namespace ulvane
