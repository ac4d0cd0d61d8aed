/*
 * Replaces samples by forward first differences in place, zeroing the last one.
 */
#include "cleaning.hpp"

#include <cstddef>

namespace ulvane {

void DIFFER(std::span<float> x, int n) {
  const std::size_t last = static_cast<std::size_t>(n) - 1;
  for (std::size_t i = 0; i < last; ++i) x[i] = x[i + 1] - x[i];
  x[last] = 0.0f;
}

}  // namespace ulvane
