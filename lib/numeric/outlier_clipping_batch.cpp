#include "numeric/outlier_clipping_batch.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "numeric/length_limit.hpp"
#include "numeric/vector_lanes.hpp"
#include "runtime/checked_math.hpp"
#include "runtime/termination.hpp"

// The vector paths carry one row per lane, 8 or 16 lanes in vectors of 4
// or 8 doubles, and run clip_outliers' steps unchanged: every sum, difference
// and product is one IEEE double operation (no fused multiply-add), every
// stored value one rounding to single. The square roots go lane by lane
// through checked_sqrt.

// The vector helpers are always inlined into the functions compiled for each
// instruction set, so no vector crosses a call and its passing ABI is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace libfile {

namespace {

// The L lanes of one sample, L / W vectors of W lanes each, widened to double.
template <int L, int W>
struct Sample {
  using D = typename lanes::Vectors<W>::d;
  using F = typename lanes::Vectors<W>::f;
  static constexpr int kParts = L / W;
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

template <int L, int W>
[[gnu::always_inline]] inline Sample<L, W> lane_means(const float* v, int n, double count) {
  Sample<L, W> sum{};
  for (int i = 0; i < n; ++i) {
    const Sample<L, W> x = Sample<L, W>::load(v + lane_offset(static_cast<std::size_t>(i), L, 0));
    for (int h = 0; h < Sample<L, W>::kParts; ++h) sum.part[h] += x.part[h];
  }
  for (auto& p : sum.part) p /= count;
  return sum;
}

// Removes `mean` from every value; returns the sums of the squared deviations.
template <int L, int W>
[[gnu::always_inline]] inline Sample<L, W> remove_means(float* v, int n, const Sample<L, W>& mean) {
  Sample<L, W> squares{};
  for (int i = 0; i < n; ++i) {
    float* p = v + lane_offset(static_cast<std::size_t>(i), L, 0);
    Sample<L, W> d = Sample<L, W>::load(p);
    for (int h = 0; h < Sample<L, W>::kParts; ++h) {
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
// is (and likewise below). A full register of floats at a time where the
// lanes fill one, else half a register.
template <int L, int W>
[[gnu::always_inline]] inline void cut(float* v, int n, const float* stored) {
  constexpr bool kFullRegister = 2 * W <= L;
  using R = std::conditional_t<kFullRegister, typename lanes::Vectors<W>::register_f,
                               typename lanes::Vectors<W>::f>;
  constexpr int kFloats = kFullRegister ? 2 * W : W;
  constexpr int kParts = L / kFloats;
  R st[kParts];
  for (int h = 0; h < kParts; ++h) st[h] = lanes::load<R>(stored + h * kFloats);
  for (int i = 0; i < n; ++i) {
    for (int h = 0; h < kParts; ++h) {
      float* p = v + lane_offset(static_cast<std::size_t>(i), L, h * kFloats);
      R w = lanes::load<R>(p);
      w = w > st[h] ? st[h] : w;
      w = w < -st[h] ? -st[h] : w;
      lanes::store(p, w);
    }
  }
}

template <int L, int W>
[[gnu::always_inline]] inline void clip_lanes(float* v, int n, int passes, double count) {
  for (int pass = 0; pass < passes; ++pass) {
    const Sample<L, W> squares = remove_means<L, W>(v, n, lane_means<L, W>(v, n, count));
    std::array<float, L> stored;
    for (int r = 0; r < L; ++r) {
      stored[r] = static_cast<float>(kClipSigmas * checked_sqrt(squares.part[r / W][r % W] / count));
    }
    cut<L, W>(v, n, stored.data());
  }
}

// A kernel for L lanes: values, n, passes, count.
using ClipFn = void (*)(float*, int, int, ClipCount);

// clip_outliers on the rows copied out of the lanes and back.
template <int L>
void clip_scalar(float* v, int n, int passes, ClipCount count) {
  const auto len = static_cast<std::size_t>(n > 0 ? n : 0);
  std::vector<float> rows(len * L);
  std::array<float*, L> starts{};
  for (int r = 0; r < L; ++r) {
    starts[r] = rows.data() + static_cast<std::size_t>(r) * len;
    for (std::size_t i = 0; i < len; ++i) starts[r][i] = v[lane_offset(i, L, r)];
  }
  clip_outliers(starts, n, passes, count);
  for (int r = 0; r < L; ++r) {
    for (std::size_t i = 0; i < len; ++i) v[lane_offset(i, L, r)] = starts[r][i];
  }
}

// The vector kernels differ only in the width W of their vectors of doubles
// and in the instruction set each is compiled for.
#if defined(__x86_64__) && defined(__GNUC__)
template <int L>
[[gnu::target("avx2")]] void clip_avx2(float* v, int n, int passes, ClipCount count) {
  clip_lanes<L, 4>(v, n, passes, clip_divisor(n, count));
}
template <int L>
[[gnu::target("avx512f")]] void clip_avx512(float* v, int n, int passes, ClipCount count) {
  clip_lanes<L, 8>(v, n, passes, clip_divisor(n, count));
}
#endif

template <int L>
ClipFn kernel_for(InstructionSet set) {
  switch (set) {
#if defined(__x86_64__) && defined(__GNUC__)
    case InstructionSet::avx512:
      return clip_avx512<L>;
    case InstructionSet::avx2:
      return clip_avx2<L>;
#endif
    default:
      return clip_scalar<L>;
  }
}

// clip_outliers_batch in `set`, one the processor runs.
void clip_in(InstructionSet set, std::span<float> values, int lanes, int n, int passes, ClipCount count) {
  refuse_beyond_length_limit("clip_outliers_batch", "n", n);
  with_clip_lanes(lanes, [&](auto l) {
    if (n > 0 && values.size() / l() < static_cast<std::size_t>(n)) {
      throw FatalError("Fatal error: clip_outliers_batch: fewer than " + std::to_string(n) +
                       " values per lane");
    }
    kernel_for<l()>(set)(values.data(), n, passes, count);
  });
}

}  // namespace

void detail::refuse_lane_count(int lanes) {
  throw FatalError("Fatal error: clip_outliers_batch: " + std::to_string(lanes) +
                   " lanes (8 or 16 expected)");
}

void clip_outliers_batch(std::span<float> values, int lanes, int n, int passes, ClipCount count) {
  static const InstructionSet widest = widest_instruction_set();
  clip_in(widest, values, lanes, n, passes, count);
}

bool detail::clip_outliers_batch_on(InstructionSet set, std::span<float> values, int lanes, int n, int passes,
                                    ClipCount count) {
  if (!processor_has(set)) return false;
  clip_in(set, values, lanes, n, passes, count);
  return true;
}

}  // namespace libfile
