// Test helpers: what the wavelet filter area holds, seen through PWT.
#pragma once

#include <cmath>
#include <vector>

#include "wavelet/wavelet_filter.hpp"

namespace filter_probe {

// The low-pass and high-pass coefficients of the loaded filter of length
// ncoef (at most 20): output 16 of an analysis on 64 values reads the
// coefficient k at sample 32 + k - ncoef/2.
struct FilterTaps {
  std::vector<float> low;
  std::vector<float> high;
};

inline FilterTaps loaded_taps(int ncoef) {
  FilterTaps taps;
  for (int k = 1; k <= ncoef; ++k) {
    std::vector<float> impulse(64, 0.0f);
    impulse[static_cast<std::size_t>(32 + k - ncoef / 2 - 1)] = 1.0f;
    libfile::PWT(impulse, 64, 1);
    taps.low.push_back(impulse[15]);
    taps.high.push_back(impulse[15 + 32]);
  }
  return taps;
}

// The analysis of two neighbouring impulses: equal for equal filters.
inline std::vector<float> filter_fingerprint() {
  std::vector<float> a(64, 0.0f), b(64, 0.0f);
  a[32] = 1.0f;
  b[33] = 1.0f;
  libfile::PWT(a, 64, 1);
  libfile::PWT(b, 64, 1);
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::vector<float> fingerprint_of(int code) {
  libfile::PWTSET(code);
  return filter_fingerprint();
}

inline double energy(const std::vector<float>& v) {
  double e = 0.0;
  for (const float x : v) e += static_cast<double>(x) * x;
  return e;
}

inline float max_abs_difference(const std::vector<float>& a, const std::vector<float>& b) {
  float d = 0.0f;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) d = std::fmax(d, std::fabs(a[i] - b[i]));
  return d;
}

}  // namespace filter_probe
