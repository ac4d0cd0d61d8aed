#include "numeric/fastf.hpp"

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "runtime/termination.hpp"

namespace libfile {

namespace {

constexpr float kPiSingle = 3.1415927f;

// The twiddle factors of every stage for one length, as the recurrence makes
// them: stage l occupies entries le1 - 1 .. 2*le1 - 2 (le1 = 2^(l-1)).
struct Twiddles {
  std::vector<double> re, im;
};

Twiddles make_twiddles(int n) {
  Twiddles t;
  t.re.reserve(static_cast<std::size_t>(n));
  t.im.reserve(static_cast<std::size_t>(n));
  for (int le1 = 1; le1 < n; le1 *= 2) {
    const double theta = -static_cast<double>(kPiSingle) / le1;
    const double wr = std::cos(theta), wi = std::sin(theta);
    double ur = 1.0, ui = 0.0;
    for (int j = 0; j < le1; ++j) {
      t.re.push_back(ur);
      t.im.push_back(ui);
      const double nr = ur * wr - ui * wi;
      const double ni = ur * wi + ui * wr;
      ur = nr;
      ui = ni;
    }
  }
  return t;
}

const Twiddles& twiddles_for(int n) {
  static std::mutex mutex;
  static std::map<int, Twiddles> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(n);
  if (it == cache.end()) it = cache.emplace(n, make_twiddles(n)).first;
  return it->second;
}

void bit_reverse(float* re, float* im, int n) {
  // 1-based: j := 1; for i = 1..N-1: swap when i < j; k := N/2; while k < j ...
  int j = 1;
  for (int i = 1; i < n; ++i) {
    if (i < j) {
      std::swap(re[i - 1], re[j - 1]);
      std::swap(im[i - 1], im[j - 1]);
    }
    int k = n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
}

void butterflies(float* re, float* im, int n, const Twiddles& tw) {
  for (int le1 = 1; le1 < n; le1 *= 2) {
    const int le = 2 * le1;
    const double* ur = tw.re.data() + (le1 - 1);
    const double* ui = tw.im.data() + (le1 - 1);
    for (int block = 0; block < n; block += le) {
      float* xr = re + block;
      float* xi = im + block;
      float* yr = xr + le1;
      float* yi = xi + le1;
      for (int j = 0; j < le1; ++j) {
        const double pr = yr[j], pi = yi[j];
        const double tr = pr * ur[j] - pi * ui[j];
        const double ti = pr * ui[j] + pi * ur[j];
        const double ar = xr[j], ai = xi[j];
        yr[j] = static_cast<float>(ar - tr);
        yi[j] = static_cast<float>(ai - ti);
        xr[j] = static_cast<float>(ar + tr);
        xi[j] = static_cast<float>(ai + ti);
      }
    }
  }
}

}  // namespace

void FASTF(std::span<float> re, std::span<float> im, int n) {
  if (n <= 0) return;
  if (n < 2 || (n & (n - 1)) != 0) {
    throw FatalError("Fatal error: FASTF: length " + std::to_string(n) + " is not a power of two of at least 2");
  }
  if (re.size() < static_cast<std::size_t>(n) || im.size() < static_cast<std::size_t>(n)) {
    throw FatalError("Fatal error: FASTF: arrays shorter than the length " + std::to_string(n));
  }
  bit_reverse(re.data(), im.data(), n);
  butterflies(re.data(), im.data(), n, twiddles_for(n));
}

}  // namespace libfile
