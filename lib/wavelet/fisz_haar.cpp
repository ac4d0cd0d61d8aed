/*
 * Haar-Fisz transform built from two halves per direction: a pyramid of mean-form splits, level by
 * level from the full length down, each copied from the scratch array w back into a, and a rebuild
 * from one value up. The forward direction normalises details during the split; the inverse
 * restores them during the rebuild, each level using the means the coarser levels have just
 * rebuilt.
 */
#include "wavelet/fisz_haar.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/checked_math.hpp"
#include "runtime/console.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

// 1-based throughout: A(k) is a[k - 1], W(k) is w[k - 1].

// One level of the mean-form split on A(1..2m): means into 1..m, half-differences into m+1..2m.
void split_level(std::span<const float> a, std::span<float> w, int m) {
  for (int i = 1; i <= m; ++i) {
    const double first = a[2 * i - 2], second = a[2 * i - 1];
    // E.g. the pair 1, 3 gives the mean 2 and the half-difference 1; rebuild_level turns 2, 1 back
    // into 1, 3.
    w[i - 1] = static_cast<float>((second + first) * 0.5);
    w[m + i - 1] = static_cast<float>((second - first) * 0.5);
  }
}

// One level of the rebuild of A(1..2m) from the means and half-differences in A(1..2m).
void rebuild_level(std::span<float> a, std::span<float> w, int m) {
  for (int i = 1; i <= m; ++i) {
    const double smooth = a[i - 1], detail = a[m + i - 1];
    w[2 * i - 1] = static_cast<float>(smooth + detail);
    w[2 * i - 2] = static_cast<float>(smooth - detail);
  }
  std::copy_n(w.begin(), 2 * m, a.begin());
}

void normalise_details(std::span<float> w, int m) {
  for (int i = 1; i <= m; ++i) {
    const float mean = w[i - 1];
    float& detail = w[m + i - 1];
    // A zero or not-a-number mean fails this test, so the detail is dropped rather than divided.
    if (mean > 0.0f) {
      detail = static_cast<float>(detail / checked_sqrt(mean));
    } else {
      detail = 0.0f;
    }
  }
}

void restore_details(std::span<float> a, int m) {
  for (int i = 1; i <= m; ++i) {
    const float mean = a[i - 1];
    float& detail = a[m + i - 1];
    if (mean > 0.0f) {
      detail = static_cast<float>(detail * checked_sqrt(mean));
    } else {
      detail = 0.0f;
    }
  }
}

[[noreturn]] void refuse_negative_sample(int index) {
  console().record({"Direct Fisz-Haar wavelet transform:"});
  console().record({"In the input signal element # ", index, " is negative !"});
  console().record({"Press <Enter> to terminate..."});
  console().read_line(80);
  stop();
}

void forward(std::span<float> a, std::span<float> w, int n) {
  for (int i = 1; i <= n; ++i) {
    // All samples are checked before any level is split, so a refused series is left unchanged.
    if (a[i - 1] < 0.0f) refuse_negative_sample(i);
  }
  for (int m = n / 2; m >= 1; m /= 2) {
    split_level(a, w, m);
    normalise_details(w, m);
    std::copy_n(w.begin(), 2 * m, a.begin());
  }
  for (int m = 1; m <= n / 2; m *= 2) rebuild_level(a, w, m);
}

void inverse(std::span<float> a, std::span<float> w, int n) {
  for (int m = n / 2; m >= 1; m /= 2) {
    split_level(a, w, m);
    std::copy_n(w.begin(), 2 * m, a.begin());
  }
  for (int m = 1; m <= n / 2; m *= 2) {
    restore_details(a, m);
    rebuild_level(a, w, m);
  }
  for (int i = 0; i < n; ++i) {
    // The negated test also clips not-a-number values.
    if (!(a[i] >= 0.0f)) a[i] = 0.0f;
  }
}

}  // namespace

void FISZ_HAAR(std::span<float> a, int n, int direction) {
  if (n < 2 || (n & (n - 1)) != 0) {
    throw FatalError("Fatal error: FISZ_HAAR: length " + std::to_string(n) +
                     " is not a power of two of at least 2");
  }
  if (a.size() < static_cast<std::size_t>(n)) {
    throw FatalError("Fatal error: FISZ_HAAR: length " + std::to_string(n) + " exceeds the array of " +
                     std::to_string(a.size()));
  }
  // The length checks come first, so a bad length is refused even for a direction that would
  // change nothing.
  if (direction != 1 && direction != -1) return;
  std::vector<float> w(static_cast<std::size_t>(n));
  if (direction == 1) {
    forward(a, w, n);
  } else {
    inverse(a, w, n);
  }
}

}  // namespace libfile
