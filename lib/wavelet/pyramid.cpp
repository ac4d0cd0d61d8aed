/*
 * Pyramid transforms in place. WT1 runs PWT at halving or doubling lengths with whatever filter
 * PWTSET loaded; HAAR runs its own orthonormal steps through a scratch array w; pyramid_transform
 * picks between them by code; WTN applies pyramid_transform to every line of each dimension longer
 * than 4, gathering a strided line into a buffer and scattering it back.
 */
#include "wavelet/pyramid.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/length_limit.hpp"
#include "runtime/termination.hpp"
#include "wavelet/wavelet_filter.hpp"

namespace libfile {

namespace {

constexpr int kHaarCode = 2;
// The single-precision value nearest the square root of 2 (0x3FB504F3).
constexpr double kHaarDivisor = 1.41421354f;

void require_length(const char* routine, std::size_t size, std::int64_t n) {
  // Converting n to unsigned also makes any negative length look huge, so it is refused.
  if (static_cast<std::uint64_t>(n) > size) {
    throw FatalError(std::string("Fatal error: ") + routine + ": length " + std::to_string(n) +
                     " exceeds the array of " + std::to_string(size));
  }
}

bool is_power_of_two(int n) { return n >= 1 && (n & (n - 1)) == 0; }

// WTN's dimension lengths, all of them before any line is transformed.
void refuse_lengths_beyond_limit(std::span<const int> dims) {
  for (std::size_t k = 0; k < dims.size(); ++k) {
    refuse_beyond_length_limit("WTN", ("dims(" + std::to_string(k + 1) + ")").c_str(), dims[k]);
  }
}

void haar_forward(std::span<float> a, std::span<float> w, int n) {
  for (int m = n / 2; m >= 1; m /= 2) {
    // 1-based: the pair (A(2i-1), A(2i)) is a[2i - 2], a[2i - 1].
    for (int i = 1; i <= m; ++i) {
      const double first = a[2 * i - 2], second = a[2 * i - 1];
      // E.g. the pair 1, 3 gives 4 / 1.41421354 = 2.828 in the smooth half and 2 / 1.41421354 =
      // 1.414 in the detail half; haar_inverse turns these back into 1, 3.
      w[i - 1] = static_cast<float>((second + first) / kHaarDivisor);
      w[m + i - 1] = static_cast<float>((second - first) / kHaarDivisor);
    }
    std::copy_n(w.begin(), 2 * m, a.begin());
  }
}

void haar_inverse(std::span<float> a, std::span<float> w, int n) {
  for (int m = 1; m <= n / 2; m *= 2) {
    for (int i = 1; i <= m; ++i) {
      const double smooth = a[i - 1], detail = a[m + i - 1];
      w[2 * i - 1] = static_cast<float>((smooth + detail) / kHaarDivisor);
      w[2 * i - 2] = static_cast<float>((smooth - detail) / kHaarDivisor);
    }
    std::copy_n(w.begin(), 2 * m, a.begin());
  }
}

}  // namespace

void WT1(std::span<float> a, int n, int direction) {
  refuse_beyond_length_limit("WT1", "n", n);
  // Lengths below 4 return before the array size is checked.
  if (n < 4) return;
  require_length("WT1", a.size(), n);
  if (direction >= 0) {
    for (int t = n; t >= 4; t /= 2) PWT(a, t, direction);
  } else {
    // The doubling runs in 64 bits: for n = 2^30 the last step takes t to 2^31, beyond int.
    for (std::int64_t t = 4; t <= n; t *= 2) PWT(a, static_cast<int>(t), direction);
  }
}

void HAAR(std::span<float> a, int n, int direction) {
  if (n < 2 || !is_power_of_two(n)) {
    throw FatalError("Fatal error: HAAR: length " + std::to_string(n) +
                     " is not a power of two of at least 2");
  }
  require_length("HAAR", a.size(), n);
  if (direction != 1 && direction != -1) return;
  std::vector<float> w(static_cast<std::size_t>(n));
  if (direction == 1) {
    haar_forward(a, w, n);
  } else {
    haar_inverse(a, w, n);
  }
}

void WTN(std::span<float> a, std::span<const int> dims, int d, int code, int direction) {
  refuse_beyond_length_limit("WTN", "d", d);
  if (d <= 0) return;
  if (dims.size() < static_cast<std::size_t>(d)) {
    throw FatalError("Fatal error: WTN: " + std::to_string(d) + " dimensions asked of " +
                     std::to_string(dims.size()) + " lengths");
  }
  refuse_lengths_beyond_limit(dims.first(static_cast<std::size_t>(d)));
  std::uint64_t total = 1;
  int longest = 1;
  for (int k = 0; k < d; ++k) {
    if (dims[k] < 1) {
      throw FatalError("Fatal error: WTN: dimension " + std::to_string(k + 1) + " has the length " +
                       std::to_string(dims[k]));
    }
    total *= static_cast<std::uint64_t>(dims[k]);
    // Each factor is at most 2^30 and total never exceeds the array size before it is multiplied,
    // so the product cannot overflow; require_length throws whenever it is reached here.
    if (total > a.size()) require_length("WTN", a.size(), static_cast<std::int64_t>(total));
    longest = std::max(longest, dims[k]);
  }
  std::vector<float> line(static_cast<std::size_t>(longest));
  std::size_t stride = 1;
  for (int k = 0; k < d; ++k) {
    const int n = dims[k];
    // stride is the product of the earlier lengths; e.g. dims 3, 8: the first dimension is
    // skipped, then stride 3 and block 24 give the lines o, o + 3, ..., o + 21 for o = 0, 1, 2.
    const std::size_t block = static_cast<std::size_t>(n) * stride;
    if (n > 4) {
      for (std::size_t b = 0; b < total; b += block) {
        for (std::size_t o = 0; o < stride; ++o) {
          for (int e = 0; e < n; ++e) line[e] = a[b + o + e * stride];
          pyramid_transform(line, n, code, direction);
          for (int e = 0; e < n; ++e) a[b + o + e * stride] = line[e];
        }
      }
    }
    stride = block;
  }
}

void pyramid_transform(std::span<float> a, int n, int code, int direction) {
  if (code == kHaarCode) {
    HAAR(a, n, direction);
  } else {
    WT1(a, n, direction);
  }
}

}  // namespace libfile
