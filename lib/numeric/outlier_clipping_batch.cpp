#include "numeric/outlier_clipping_batch.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "numeric/vector_lanes.hpp"
#include "runtime/checked_math.hpp"
#include "runtime/termination.hpp"

// The vector paths carry one row per lane, kClipLanes lanes in vectors of 4
// or 8 doubles, and run clip_outliers' steps unchanged: every sum, difference
// and product is one IEEE double operation (no fused multiply-add), every
// stored value one rounding to single. The square roots go lane by lane
// through checked_sqrt.

// The vector helpers are always inlined into the functions compiled for each
// instruction set, so no vector crosses a call and its passing ABI is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace libfile {

namespace {

// The lanes of one sample, kClipLanes / W vectors of W lanes each, widened to double.
template <int W>
struct Sample {
  using D = typename lanes::Vectors<W>::d;
  using F = typename lanes::Vectors<W>::f;
  static constexpr int kParts = kClipLanes / W;
  D part[kParts];

  [[gnu::always_inline]] static Sample load(const float* p) {
    Sample s;
    for (int h = 0; h < kParts; ++h) s.part[h] = lanes::widen<W>(lanes::load<F>(p + h * W));
    return s;
  }

  // Rounds every lane to single and stores it.
  [[gnu::always_inline]] void store(float* p) const {
    for (int h = 0; h < kParts; ++h) lanes::store(p + h * W, __builtin_convertvector(part[h], F));
  }
};

template <int W>
[[gnu::always_inline]] inline Sample<W> lane_means(const float* v, int n, double count) {
  Sample<W> sum{};
  for (int i = 0; i < n; ++i) {
    const Sample<W> x = Sample<W>::load(v + static_cast<std::size_t>(i) * kClipLanes);
    for (int h = 0; h < Sample<W>::kParts; ++h) sum.part[h] += x.part[h];
  }
  for (auto& p : sum.part) p /= count;
  return sum;
}

// Removes `mean` from every value; returns the sums of the squared deviations.
template <int W>
[[gnu::always_inline]] inline Sample<W> remove_means(float* v, int n, const Sample<W>& mean) {
  Sample<W> squares{};
  for (int i = 0; i < n; ++i) {
    float* p = v + static_cast<std::size_t>(i) * kClipLanes;
    Sample<W> d = Sample<W>::load(p);
    for (int h = 0; h < Sample<W>::kParts; ++h) {
      d.part[h] -= mean.part[h];
      squares.part[h] += d.part[h] * d.part[h];
    }
    d.store(p);
  }
  return squares;
}

// Cuts the values strictly above the bound t of their lane to t rounded to
// single (`stored`), then those strictly below -t to -stored. The values are
// single-precision numbers, none a not-a-number (it would have ended the pass
// at the square root), so they are compared with `stored` in single precision:
// w > t and w > stored differ only for w = stored, which the cut leaves as it
// is (and likewise below).
template <int W>
[[gnu::always_inline]] inline void cut(float* v, int n, const float* stored) {
  using R = typename lanes::Vectors<W>::register_f;
  constexpr int kFloats = 2 * W;
  constexpr int kParts = kClipLanes / kFloats;
  R st[kParts];
  for (int h = 0; h < kParts; ++h) st[h] = lanes::load<R>(stored + h * kFloats);
  for (int i = 0; i < n; ++i) {
    for (int h = 0; h < kParts; ++h) {
      float* p = v + static_cast<std::size_t>(i) * kClipLanes + h * kFloats;
      R w = lanes::load<R>(p);
      w = w > st[h] ? st[h] : w;
      w = w < -st[h] ? -st[h] : w;
      lanes::store(p, w);
    }
  }
}

template <int W>
[[gnu::always_inline]] inline void clip_lanes(float* v, int n, int passes, double count) {
  for (int pass = 0; pass < passes; ++pass) {
    const Sample<W> squares = remove_means(v, n, lane_means<W>(v, n, count));
    std::array<float, kClipLanes> stored;
    for (int r = 0; r < kClipLanes; ++r) {
      stored[r] = static_cast<float>(kClipSigmas * checked_sqrt(squares.part[r / W][r % W] / count));
    }
    cut<W>(v, n, stored.data());
  }
}

using ClipFn = void (*)(float*, int, int, ClipCount);

// clip_outliers on the rows copied out of the lanes and back.
void clip_scalar(float* v, int n, int passes, ClipCount count) {
  const auto len = static_cast<std::size_t>(n > 0 ? n : 0);
  std::vector<float> rows(len * kClipLanes);
  std::array<float*, kClipLanes> starts{};
  for (std::size_t r = 0; r < kClipLanes; ++r) {
    starts[r] = rows.data() + r * len;
    for (std::size_t i = 0; i < len; ++i) starts[r][i] = v[i * kClipLanes + r];
  }
  clip_outliers(starts, n, passes, count);
  for (std::size_t r = 0; r < kClipLanes; ++r) {
    for (std::size_t i = 0; i < len; ++i) v[i * kClipLanes + r] = starts[r][i];
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void clip_avx2(float* v, int n, int passes, ClipCount count) {
  clip_lanes<4>(v, n, passes, clip_divisor(n, count));
}
[[gnu::target("avx512f")]] void clip_avx512(float* v, int n, int passes, ClipCount count) {
  clip_lanes<8>(v, n, passes, clip_divisor(n, count));
}
#endif

ClipFn kernel_for(InstructionSet set) {
  switch (set) {
#if defined(__x86_64__) && defined(__GNUC__)
    case InstructionSet::avx512:
      return clip_avx512;
    case InstructionSet::avx2:
      return clip_avx2;
#endif
    default:
      return clip_scalar;
  }
}

void check_size(std::span<float> values, int n) {
  if (n > 0 && values.size() / kClipLanes < static_cast<std::size_t>(n)) {
    throw FatalError("Fatal error: clip_outliers_batch: fewer than " + std::to_string(n) +
                     " values per lane");
  }
}

}  // namespace

void clip_outliers_batch(std::span<float> values, int n, int passes, ClipCount count) {
  static const ClipFn clip = kernel_for(widest_instruction_set());
  check_size(values, n);
  clip(values.data(), n, passes, count);
}

bool detail::clip_outliers_batch_on(InstructionSet set, std::span<float> values, int n, int passes,
                                    ClipCount count) {
  if (!processor_has(set)) return false;
  check_size(values, n);
  kernel_for(set)(values.data(), n, passes, count);
  return true;
}

}  // namespace libfile
