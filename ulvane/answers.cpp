#include "answers.hpp"

#include <climits>
#include <cmath>
#include <limits>

#include "runtime/console.hpp"

namespace ulvane {

// A null read leaves the variable as it was: start from a value that no
// conversion gives (INT_MIN is only refused by questions that refuse it anyway).
bool read_answer(int& value) {
  int v = INT_MIN;
  if (!libfile::console().read(v) || v == INT_MIN) return false;
  value = v;
  return true;
}

bool read_answer(float& value) {
  float v = std::numeric_limits<float>::quiet_NaN();
  if (!libfile::console().read(v) || std::isnan(v)) return false;
  value = v;
  return true;
}

}  // namespace ulvane
