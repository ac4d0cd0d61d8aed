#include "wavelet/wavelet_filter.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
  // Set while the last PWTSET call stopped: NCOEF is set, the coefficients are not.
  bool setup_failed = false;
};
WaveletFilterArea g_area;

// Index arithmetic in 32-bit two's complement, as the AND with n - 1 sees it.
using Word = std::uint32_t;

void analyse(std::span<const float> a, std::span<float> w, int n) {
  const Word mask = static_cast<Word>(n) - 1;
  const Word q = static_cast<Word>(g_area.ncoef) * static_cast<Word>(n);
  const std::size_t h = static_cast<std::size_t>(n / 2);
  const std::size_t outputs = static_cast<std::size_t>((n + 1) / 2);
  for (std::size_t u = 1; u <= outputs; ++u) {
    const Word i = static_cast<Word>(2 * u - 1);
    const Word low = i + q + static_cast<Word>(g_area.lowshift);
    const Word high = i + q + static_cast<Word>(g_area.highshift);
    float& smooth = w[u - 1];
    float& detail = w[u - 1 + h];
    for (int k = 1; k <= g_area.ncoef; ++k) {
      const std::size_t lk = (low + static_cast<Word>(k)) & mask;
      const std::size_t hk = (high + static_cast<Word>(k)) & mask;
      smooth = smooth + g_area.locoef[k - 1] * a[lk];
      detail = detail + g_area.hicoef[k - 1] * a[hk];
    }
  }
}

void synthesise(std::span<const float> a, std::span<float> w, int n) {
  const Word mask = static_cast<Word>(n) - 1;
  const Word q = static_cast<Word>(g_area.ncoef) * static_cast<Word>(n);
  const std::size_t h = static_cast<std::size_t>(n / 2);
  const std::size_t outputs = static_cast<std::size_t>((n + 1) / 2);
  for (std::size_t u = 1; u <= outputs; ++u) {
    const Word i = static_cast<Word>(2 * u - 1);
    const Word low = i + q + static_cast<Word>(g_area.lowshift);
    const Word high = i + q + static_cast<Word>(g_area.highshift);
    const float smooth = a[u - 1];
    const float detail = a[u - 1 + h];
    for (int k = 1; k <= g_area.ncoef; ++k) {
      const std::size_t lk = (low + static_cast<Word>(k)) & mask;
      const std::size_t hk = (high + static_cast<Word>(k)) & mask;
      w[lk] = w[lk] + g_area.locoef[k - 1] * smooth;
      w[hk] = w[hk] + g_area.hicoef[k - 1] * detail;
    }
  }
}

}  // namespace

void PWTSET(int& code) {
  const int c = code;
  g_area.ncoef = c < 100 ? c : c - 100;
  const std::span<const float> table = wavelet_filter_table(c);
  g_area.setup_failed = g_area.ncoef >= 1 && table.empty();
  if (g_area.setup_failed) stop("unimplemented value n in pwtset");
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
  if (n < 4) return;
  if (a.size() < static_cast<std::size_t>(n)) {
    throw FatalError("Fatal error: PWT: length " + std::to_string(n) + " exceeds the array of " +
                     std::to_string(a.size()));
  }
  // Reached only when the stop of a failed PWTSET was caught.
  if (g_area.setup_failed) {
    throw FatalError("Fatal error: PWT: no filter loaded after a failed PWTSET");
  }
  std::vector<float> w(static_cast<std::size_t>(n), 0.0f);
  if (direction >= 0) {
    analyse(a, w, n);
  } else {
    synthesise(a, w, n);
  }
  std::copy(w.begin(), w.end(), a.begin());
}

}  // namespace libfile
