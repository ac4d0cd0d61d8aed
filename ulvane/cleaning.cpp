#include "cleaning.hpp"

#include <cstddef>

#include "runtime/checked_math.hpp"

namespace ulvane {

namespace {
constexpr int kClipPasses = 4;
constexpr double kClipSigmas = 3.0;
}  // namespace

void DIFFER(std::span<float> x, int n) {
  const std::size_t last = static_cast<std::size_t>(n) - 1;
  for (std::size_t i = 0; i < last; ++i) x[i] = x[i + 1] - x[i];
  x[last] = 0.0f;
}

void clip_pass(std::span<float> x) {
  const double count = static_cast<float>(x.size());
  double sum = 0.0;
  for (const float v : x) sum += v;
  const double mean = sum / count;
  double squares = 0.0;
  for (float& v : x) {
    const double d = v - mean;
    v = static_cast<float>(d);
    squares += d * d;
  }
  const double t = kClipSigmas * libfile::checked_sqrt(squares / count);
  for (float& v : x) {
    if (v > t) {
      v = static_cast<float>(t);
    } else if (v < -t) {
      v = static_cast<float>(-t);
    }
  }
}

void clip_outliers(std::span<float> x, std::span<float> y) {
  for (int pass = 0; pass < kClipPasses; ++pass) {
    clip_pass(x);
    clip_pass(y);
  }
}

}  // namespace ulvane
