// Reproducible random values for tests: the standard's mt19937, whose output
// is fixed for a seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace test_support {

// n values uniform in [-1, 1) in single precision.
inline std::vector<float> random_floats(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float& x : v) x = value(rng);
  return v;
}

// n values uniform in [-1, 1) in double precision, from the generator's raw
// output, so that they do not depend on the standard library's distributions.
inline std::vector<double> uniform_noise(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<double> v(n);
  for (double& x : v) x = static_cast<double>(rng()) / 2147483648.0 - 1.0;
  return v;
}

}  // namespace test_support
