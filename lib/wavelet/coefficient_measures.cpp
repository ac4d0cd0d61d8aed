/*
 * Measures behind the filter choice: counted_runs locates each counted level in the pyramid,
 * coefficient_entropy reads only those runs, and significant_count works on magnitudes already
 * sorted ascending.
 */
#include "wavelet/coefficient_measures.hpp"

#include <algorithm>
#include <bit>

#include "runtime/checked_math.hpp"

namespace libfile {

namespace {

constexpr float kLeastShare = 1.0E-35f;

double square(float v) { return static_cast<double>(v) * v; }

}  // namespace

std::vector<CountedRun> counted_runs(int m, int n, int lowest, int highest) {
  const int top_level = std::min(highest, std::countr_zero(static_cast<unsigned>(n)));
  std::vector<CountedRun> runs;
  for (int j = std::max(lowest, 1); j <= top_level; ++j) {
    const int mj = n >> j;
    // The detail of level j starts at index n >> j and has as many values; e.g. m = 100, n = 128,
    // j = 1 gives the run {64, 50}.
    const auto cj = static_cast<std::size_t>(static_cast<double>(mj) * m / n);
    runs.push_back({static_cast<std::size_t>(mj), cj});
  }
  return runs;
}

float coefficient_entropy(std::span<const float> c, std::span<const CountedRun> runs) {
  float energy = 0.0f;
  for (const CountedRun& r : runs) {
    for (std::size_t i = r.first; i < r.first + r.count; ++i)
      energy = static_cast<float>(energy + square(c[i]));
  }
  float h = 0.0f;
  // The negated test also returns 0 when the energy is not a number.
  if (!(energy > 0.0f)) return h;
  for (const CountedRun& r : runs) {
    for (std::size_t i = r.first; i < r.first + r.count; ++i) {
      const auto p = static_cast<float>(square(c[i]) / energy);
      if (p > kLeastShare) h = static_cast<float>(h - p * checked_log(p));
    }
  }
  return h;
}

int significant_count(std::span<const float> d) {
  const int n = static_cast<int>(d.size());
  // 1-based: D(i) is d[i - 1].
  float energy = 0.0f;
  for (const float v : d) energy = static_cast<float>(energy + square(v));
  int k = 0;
  while (k < n) {
    if (k > 0) energy = static_cast<float>(energy - square(d[n - k]));
    const int rest = n - k;
    const double factor = 2.0 * checked_log(rest) / rest;
    // E.g. d = 0.1, 0.2, 0.3, 3: 9 exceeds 9.14 * 0.693 so k becomes 1, then 0.09 does not exceed
    // 0.14 * 0.732, so k = 1.
    if (square(d[rest - 1]) <= energy * factor) break;
    ++k;
  }
  return k;
}

}  // namespace libfile
