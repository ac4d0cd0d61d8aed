#include "taper.hpp"

#include <cmath>
#include <cstddef>

#include "numeric/single_precision_pi.hpp"

namespace ulvane {

std::vector<float> make_ramp(int m) {
  if (m <= 0) return {};
  if (m == 1) return {0.0f};
  // The angle step is rounded to single on purpose; the cosines are taken in double.
  const float c = static_cast<float>(static_cast<double>(libfile::kPiSingle) / (m - 1));
  std::vector<float> w(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i)
    w[static_cast<std::size_t>(i)] = static_cast<float>((1.0 - std::cos(i * double{c})) * 0.5);
  return w;
}

void SMOOCOS(std::span<const float> w, int n, std::span<float> a, std::span<float> b) {
  // Element i counted from 1 is index i - 1; its mirror n + 1 - i is index n - i.
  const std::size_t last = static_cast<std::size_t>(n) - 1;
  for (std::size_t i = 0; i < w.size(); ++i) {
    a[i] *= w[i];
    b[i] *= w[i];
    a[last - i] *= w[i];
    b[last - i] *= w[i];
  }
}

}  // namespace ulvane
