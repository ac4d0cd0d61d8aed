/*
 * Copies the first n values, sorts the copy with TREEUP and takes its middle value, or the mean of
 * the two middle values when n is even.
 */
#include "numeric/median.hpp"

#include <string>
#include <vector>

#include "numeric/heap_sort.hpp"
#include "numeric/length_limit.hpp"
#include "runtime/termination.hpp"

namespace libfile {

void MEDIAN(int n, std::span<const float> values, float& median) {
  refuse_beyond_length_limit("MEDIAN", "n", n);
  if (n < 1) throw FatalError("Fatal error: MEDIAN: n = " + std::to_string(n) + " is below 1");
  if (values.size() < static_cast<std::size_t>(n)) {
    throw FatalError("Fatal error: MEDIAN: " + std::to_string(n) + " values asked of an array of " +
                     std::to_string(values.size()));
  }
  std::vector<float> w(values.begin(), values.begin() + n);
  TREEUP(w, n);
  // 1-based: w(k) is w[k - 1].
  if (n % 2 == 0) {
    // For n = 4 the middle pair is w(2) and w(3); summing in double keeps two large floats from
    // overflowing before the halving.
    median = static_cast<float>((static_cast<double>(w[n / 2 - 1]) + w[n / 2]) * 0.5);
  } else {
    median = w[(n + 1) / 2 - 1];
  }
}

}  // namespace libfile
