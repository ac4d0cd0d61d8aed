/*
 * Checks the arguments of the forward radix-2 transform, then runs it as a scalar loop below 2^6
 * elements or through a vector path chosen by the processor's instruction sets. FASTF fixes its
 * vector path on the first call. FASTF_with_width takes a given width and returns false when the
 * processor lacks it. Both share check_arguments and transform, so n <= 0 leaves the arrays
 * untouched and bad lengths throw before any element is read.
 */
#include "numeric/fastf.hpp"

#include <cstddef>
#include <string>
#include <utility>

#include "numeric/fastf_paths.hpp"
#include "numeric/fastf_twiddles.hpp"
#include "numeric/instruction_set.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

using fastf_internal::TwiddleTable;

// Below this length the transform runs as the algorithm reads, one element
// at a time (callers pass lengths of 64 and more).
constexpr int kVectorFromLog2 = 6;

// The products and sums are carried in double. y is written first because both new values use the
// old x, held in ar and ai.
void scalar_butterfly(float& xr, float& xi, float& yr, float& yi, double ur, double ui) {
  const double pr = yr, pi = yi;
  const double tr = pr * ur - pi * ui;
  const double ti = pr * ui + pi * ur;
  const double ar = xr, ai = xi;
  yr = static_cast<float>(ar - tr);
  yi = static_cast<float>(ai - ti);
  xr = static_cast<float>(ar + tr);
  xi = static_cast<float>(ai + ti);
}

void short_transform(float* re, float* im, int n) {
  // The swaps of the 1-based algorithm, on 0-based indices.
  int j = 0;
  for (int i = 0; i < n - 1; ++i) {
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
    int k = n / 2;
    while (k <= j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
  const TwiddleTable& tw = fastf_internal::twiddle_table();
  // Stage le1 reads its le1 factors from table positions le1 to 2 le1 - 1. Stage 1 uses position
  // 1, and stage 2 uses positions 2 and 3.
  for (int le1 = 1; le1 < n; le1 *= 2) {
    for (int b = 0; b < n; b += 2 * le1) {
      for (int jj = 0; jj < le1; ++jj) {
        scalar_butterfly(re[b + jj], im[b + jj], re[b + jj + le1], im[b + jj + le1], tw.re[le1 + jj],
                         tw.im[le1 + jj]);
      }
    }
  }
}

using TransformFn = void (*)(float*, float*, int);

// The path in vectors of `width` doubles; nullptr when the processor lacks them.
TransformFn transform_of_width(int width) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (width == 8 && processor_has(InstructionSet::avx512)) return fastf_internal::transform_avx512;
  if (width == 4 && processor_has(InstructionSet::avx2)) return fastf_internal::transform_avx2;
#endif
  // The width-2 path needs no processor test. Any other width not matched above yields nullptr.
  return width == 2 ? fastf_internal::transform_sse2 : nullptr;
}

int widest_width() {
  for (int width : {8, 4}) {
    if (transform_of_width(width) != nullptr) return width;
  }
  return 2;
}

int log2_of_power_of_two(int n) {
  int m = 0;
  while ((1 << m) < n) ++m;
  return m;
}

// False when n <= 0 (nothing to do); refuses what it cannot transform.
bool check_arguments(std::span<float> re, std::span<float> im, int n) {
  if (n <= 0) return false;
  // n & (n - 1) clears the lowest set bit, so it is zero only for powers of two. n = 1 passes that
  // test and is refused by n < 2.
  if (n < 2 || (n & (n - 1)) != 0) {
    throw FatalError("Fatal error: FASTF: length " + std::to_string(n) +
                     " is not a power of two of at least 2");
  }
  if (re.size() < static_cast<std::size_t>(n) || im.size() < static_cast<std::size_t>(n)) {
    throw FatalError("Fatal error: FASTF: arrays shorter than the length " + std::to_string(n));
  }
  return true;
}

void transform(std::span<float> re, std::span<float> im, int n, TransformFn vector_transform) {
  const int log2n = log2_of_power_of_two(n);
  if (log2n < kVectorFromLog2) {
    short_transform(re.data(), im.data(), n);
  } else {
    vector_transform(re.data(), im.data(), log2n);
  }
}

}  // namespace

void FASTF(std::span<float> re, std::span<float> im, int n) {
  static const TransformFn vector_transform = transform_of_width(widest_width());
  if (check_arguments(re, im, n)) transform(re, im, n, vector_transform);
}

bool detail::FASTF_with_width(std::span<float> re, std::span<float> im, int n, int width) {
  const TransformFn vector_transform = transform_of_width(width);
  if (vector_transform == nullptr) return false;
  if (check_arguments(re, im, n)) transform(re, im, n, vector_transform);
  return true;
}

int detail::FASTF_vector_width() {
  static const int width = widest_width();
  return width;
}

std::size_t detail::FASTF_bytes_kept() { return sizeof(TwiddleTable); }

}  // namespace libfile
