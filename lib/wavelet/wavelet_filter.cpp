#include "wavelet/wavelet_filter.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/length_limit.hpp"
#include "runtime/termination.hpp"
#include "wavelet/wavelet_filter_tables.hpp"

namespace libfile {

namespace {

constexpr int kMaxCoefficients = 50;

struct WaveletFilterArea {
  std::array<float, kMaxCoefficients> locoef{};
  std::array<float, kMaxCoefficients> hicoef{};
  int ncoef = 0;
  int lowshift = 0;
  int highshift = 0;
  // Set by a PWTSET call that loaded a table; cleared by one that stopped.
  bool loaded = false;
};
WaveletFilterArea g_area;

// Index arithmetic in 32-bit two's complement, as the AND with n - 1 sees it.
using Word = std::uint32_t;

// Output u (from 1) reads, for k = 1..NCOEF, the 0-based index
// (2u - 1 + q + shift + k) AND (n - 1): the window that starts at 2u + shift,
// counted cyclically from 1. `base` is that index for k = 0, unmasked.
Word window_base(std::size_t u, int n, int shift) {
  const Word q = static_cast<Word>(g_area.ncoef) * static_cast<Word>(n);
  return static_cast<Word>(2 * u - 1) + q + static_cast<Word>(shift);
}

// Away from the ends of a power-of-two array the AND changes nothing and the
// window can be read straight; the order of the operations is the same.
bool straight_window(Word base, Word mask, int n, bool power_of_two) {
  return power_of_two && ((base + 1) & mask) + static_cast<Word>(g_area.ncoef) <= static_cast<Word>(n);
}

bool is_power_of_two(int n) { return (n & (n - 1)) == 0; }

// sum + c * x: the product and the sum carried in double, the sum rounded to
// single precision where it is stored.
float add_term(float sum, float c, float x) { return static_cast<float>(sum + static_cast<double>(c) * x); }

// sum := sum + c(k) * x(window index k), k rising.
float window_sum(float sum, const float* c, std::span<const float> x, Word base, Word mask, bool straight) {
  if (straight) {
    const float* p = x.data() + ((base + 1) & mask);
    for (int k = 0; k < g_area.ncoef; ++k) sum = add_term(sum, c[k], p[k]);
  } else {
    for (int k = 1; k <= g_area.ncoef; ++k)
      sum = add_term(sum, c[k - 1], x[(base + static_cast<Word>(k)) & mask]);
  }
  return sum;
}

// What the analysis and the synthesis step know of an array of n values.
struct StepShape {
  explicit StepShape(int n)
      : mask(static_cast<Word>(n) - 1),
        half(static_cast<std::size_t>(n / 2)),
        outputs(static_cast<std::size_t>((n + 1) / 2)),
        power_of_two(is_power_of_two(n)),
        same_windows(g_area.lowshift == g_area.highshift) {}
  Word mask;
  std::size_t half;
  std::size_t outputs;
  bool power_of_two;
  bool same_windows;
};

void analyse(std::span<const float> a, std::span<float> w, int n) {
  const StepShape shape(n);
  const Word mask = shape.mask;
  const std::size_t h = shape.half;
  for (std::size_t u = 1; u <= shape.outputs; ++u) {
    const Word low = window_base(u, n, g_area.lowshift);
    const Word high = window_base(u, n, g_area.highshift);
    const bool low_straight = straight_window(low, mask, n, shape.power_of_two);
    // The smooth and detail sums of one output are independent; for odd n the
    // last smooth output shares its place with the first detail.
    if (shape.same_windows && low_straight) {
      const float* p = a.data() + ((low + 1) & mask);
      float smooth = w[u - 1];
      float detail = w[u - 1 + h];
      for (int k = 0; k < g_area.ncoef; ++k) {
        smooth = add_term(smooth, g_area.locoef[k], p[k]);
        detail = add_term(detail, g_area.hicoef[k], p[k]);
      }
      w[u - 1] = smooth;
      w[u - 1 + h] = detail;
    } else {
      w[u - 1] = window_sum(w[u - 1], g_area.locoef.data(), a, low, mask, low_straight);
      w[u - 1 + h] = window_sum(w[u - 1 + h], g_area.hicoef.data(), a, high, mask,
                                straight_window(high, mask, n, shape.power_of_two));
    }
  }
}

void synthesise(std::span<const float> a, std::span<float> w, int n) {
  const StepShape shape(n);
  const Word mask = shape.mask;
  const std::size_t h = shape.half;
  for (std::size_t u = 1; u <= shape.outputs; ++u) {
    const Word low = window_base(u, n, g_area.lowshift);
    const Word high = window_base(u, n, g_area.highshift);
    const float smooth = a[u - 1];
    const float detail = a[u - 1 + h];
    if (shape.same_windows && straight_window(low, mask, n, shape.power_of_two)) {
      float* p = w.data() + ((low + 1) & mask);
      for (int k = 0; k < g_area.ncoef; ++k) {
        p[k] = add_term(p[k], g_area.locoef[k], smooth);
        p[k] = add_term(p[k], g_area.hicoef[k], detail);
      }
    } else {
      for (int k = 1; k <= g_area.ncoef; ++k) {
        const std::size_t lk = (low + static_cast<Word>(k)) & mask;
        w[lk] = add_term(w[lk], g_area.locoef[k - 1], smooth);
        const std::size_t hk = (high + static_cast<Word>(k)) & mask;
        w[hk] = add_term(w[hk], g_area.hicoef[k - 1], detail);
      }
    }
  }
}

}  // namespace

void PWTSET(int& code) {
  const int c = code;
  g_area.ncoef = c < 100 ? c : c - 100;
  const std::span<const float> table = wavelet_filter_table(c);
  g_area.loaded = !table.empty();
  if (!g_area.loaded) stop("unimplemented value n in pwtset");
  // 1-based: LOCOEF(k) is locoef[k - 1].
  float sign = -1.0f;
  for (int k = 1; k <= g_area.ncoef; ++k) {
    g_area.locoef[k - 1] = table[k - 1];
    g_area.hicoef[g_area.ncoef - k] = sign * g_area.locoef[k - 1];
    sign = -sign;
  }
  if (c > 100) code = c - 100;
  g_area.lowshift = -(code / 2);
  g_area.highshift = g_area.lowshift;
}

void PWT(std::span<float> a, int n, int direction) {
  refuse_beyond_length_limit("PWT", "n", n);
  if (n < 4) return;
  if (a.size() < static_cast<std::size_t>(n)) {
    throw FatalError("Fatal error: PWT: length " + std::to_string(n) + " exceeds the array of " +
                     std::to_string(a.size()));
  }
  if (!g_area.loaded) throw FatalError("Fatal error: PWT: no filter loaded by PWTSET");
  std::vector<float> w(static_cast<std::size_t>(n), 0.0f);
  if (direction >= 0) {
    analyse(a, w, n);
  } else {
    synthesise(a, w, n);
  }
  std::copy(w.begin(), w.end(), a.begin());
}

}  // namespace libfile
