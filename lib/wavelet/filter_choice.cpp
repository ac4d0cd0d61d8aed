/*
 * Chooses filter codes by entropy. Both routines call filter_scan, which transforms a fresh copy
 * with each code and keeps the first least entropy over the counted runs. FINDWORD then loops: it
 * transforms its residual with the chosen code, counts the significant magnitudes, zeroes them,
 * transforms back and scans again. Every non-Haar transform runs with the filter that PWTSET
 * loaded last, so each transform must follow the loading of its own code.
 */
#include "wavelet/filter_choice.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "numeric/heap_sort.hpp"
#include "runtime/termination.hpp"
#include "wavelet/coefficient_measures.hpp"
#include "wavelet/pyramid.hpp"
#include "wavelet/wavelet_filter.hpp"

namespace libfile {

namespace {

constexpr int kHaarCode = 2;
constexpr std::array<int, 17> kScanCodes = {2,  4,   6,   8,   10,  12,  14,  16, 18,
                                            20, 108, 110, 112, 114, 116, 118, 120};
constexpr float kNoEntropyYet = 1.0E35f;
constexpr int kMostRemovingPasses = 1000;

// Forward transform of c(1..n) with a code; for codes other than 2 the filter is loaded first.
void transform_with(std::span<float> c, int n, int code) {
  if (code != kHaarCode) {
    int copy = code;
    PWTSET(copy);
  }
  pyramid_transform(c, n, code, 1);
}

int filter_scan(std::span<const float> a, std::span<float> work, int n, std::span<const CountedRun> runs) {
  // Any finite entropy beats this start; when every entropy is not a number, no comparison holds
  // and the Haar code stays.
  float best_entropy = kNoEntropyYet;
  int best_code = kHaarCode;
  for (const int code : kScanCodes) {
    std::copy_n(a.begin(), n, work.begin());
    transform_with(work, n, code);
    const float h = coefficient_entropy(work, runs);
    // The strict comparison keeps the earliest code of a tie.
    if (h < best_entropy) {
      best_entropy = h;
      best_code = code;
    }
  }
  return best_code;
}

void check_lengths(const char* routine, std::size_t signal_size, std::size_t needed, int m, int n) {
  const std::string name = std::string("Fatal error: ") + routine + ": ";
  if (n < 2 || (n & (n - 1)) != 0) {
    throw FatalError(name + "length " + std::to_string(n) + " is not a power of two of at least 2");
  }
  if (m < 1 || m > n) {
    throw FatalError(name + "M = " + std::to_string(m) + " is outside 1.." + std::to_string(n));
  }
  if (signal_size < needed) {
    throw FatalError(name + std::to_string(needed) + " values asked of a signal of " +
                     std::to_string(signal_size));
  }
}

// Residual: the signal less its mean, zero-padded to n, scaled to a largest magnitude of 1.
void make_residual(std::span<const float> x, int m, std::span<float> r) {
  double sum = 0.0;
  for (int i = 0; i < m; ++i) sum += x[i];
  const double mean = sum / m;
  std::fill(r.begin(), r.end(), 0.0f);
  for (int i = 0; i < m; ++i) r[i] = static_cast<float>(x[i] - mean);
  const auto [lo, hi] = std::minmax_element(r.begin(), r.begin() + m);
  float scale = std::fabs(*hi);
  if (scale < std::fabs(*lo)) scale = std::fabs(*lo);
  // A constant signal gives 0/0: every value becomes not-a-number, and the scan
  // and the count below then end with the Haar code.
  for (float& v : r) v = v / scale;
}

}  // namespace

void FORD(std::span<const float> signal, int m, int n, int levels, int lowest, int highest, int& code) {
  check_lengths("FORD", signal.size(), static_cast<std::size_t>(n), m, n);
  std::vector<float> work(static_cast<std::size_t>(n));
  // highest is capped by levels; when no level is counted every entropy is 0 and the first code,
  // 2, wins.
  code = filter_scan(signal, work, n, counted_runs(m, n, lowest, std::min(levels, highest)));
}

void FINDWORD(std::span<const float> signal, int m, int n, int levels, int& first, int& last) {
  // FORD reads n values of the signal, FINDWORD only m, which make_residual pads with zeros.
  check_lengths("FINDWORD", signal.size(), static_cast<std::size_t>(m), m, n);
  const auto size = static_cast<std::size_t>(n);
  std::vector<float> residual(size), coefficients(size), magnitudes(size);
  make_residual(signal, m, residual);
  const std::vector<CountedRun> runs = counted_runs(m, n, 1, levels);
  for (int pass = 1;; ++pass) {
    const int best = filter_scan(residual, coefficients, n, runs);
    if (pass == 1) first = best;
    // The check comes after the scan, so the pass that exceeds the limit scans without using its
    // result.
    if (pass > kMostRemovingPasses) {
      last = first;
      return;
    }
    coefficients = residual;
    // The scan left the filter of code 120 loaded, so transform_with loads the chosen one again;
    // the inverse at the end of the pass uses that same filter.
    transform_with(coefficients, n, best);
    for (std::size_t i = 0; i < size; ++i) magnitudes[i] = std::fabs(coefficients[i]);
    // The count treats the magnitudes TREEUP leaves as sorted ascending.
    TREEUP(magnitudes, n);
    const int k = significant_count(magnitudes);
    if (k >= n - 1) {
      last = first;
      return;
    }
    if (k == 0) {
      last = best;
      return;
    }
    // D(N - k), 1-based: the largest magnitude that failed the test.
    const float threshold = magnitudes[static_cast<std::size_t>(n - k - 1)];
    for (float& c : coefficients) {
      if (std::fabs(c) >= threshold) c = 0.0f;
    }
    pyramid_transform(coefficients, n, best, -1);
    residual = coefficients;
  }
}

}  // namespace libfile
