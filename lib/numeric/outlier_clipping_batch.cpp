#include "numeric/outlier_clipping_batch.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/checked_math.hpp"
#include "runtime/termination.hpp"

// The vector path carries one row per lane of a vector of kClipLanes doubles
// and runs clip_outliers' steps unchanged: every sum, difference and product
// is one IEEE double operation (no fused multiply-add), every stored value one
// rounding to single. The square roots go lane by lane through checked_sqrt.

// The vector helpers are always inlined into the functions compiled for each
// instruction set, so no vector crosses a call and its passing ABI is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace libfile {

namespace {

constexpr double kClipSigmas = 3.0;

typedef double Doubles __attribute__((vector_size(kClipLanes * sizeof(double))));
typedef float Floats __attribute__((vector_size(kClipLanes * sizeof(float))));
using FloatMask = decltype(Floats{} > Floats{});

[[gnu::always_inline]] inline Floats load(const float* p) {
  Floats f;
  std::memcpy(&f, p, sizeof f);
  return f;
}

[[gnu::always_inline]] inline void store(float* p, Floats f) { std::memcpy(p, &f, sizeof f); }

[[gnu::always_inline]] inline Doubles widen(Floats f) { return __builtin_convertvector(f, Doubles); }

// Returns the mean of every lane, sum in double divided by `count`.
[[gnu::always_inline]] inline Doubles lane_means(const float* v, int n, double count) {
  Doubles sum{};
  for (int i = 0; i < n; ++i) sum += widen(load(v + static_cast<std::size_t>(i) * kClipLanes));
  return sum / count;
}

// Removes `mean` from every value; returns the sums of the squared deviations.
[[gnu::always_inline]] inline Doubles remove_means(float* v, int n, Doubles mean) {
  Doubles squares{};
  for (int i = 0; i < n; ++i) {
    float* p = v + static_cast<std::size_t>(i) * kClipLanes;
    const Doubles d = widen(load(p)) - mean;
    store(p, __builtin_convertvector(d, Floats));
    squares += d * d;
  }
  return squares;
}

// Cuts the values strictly above `bound` to `stored` and then those strictly
// below -bound to -stored.
[[gnu::always_inline]] inline void cut(float* v, int n, Doubles bound, Floats stored) {
  for (int i = 0; i < n; ++i) {
    float* p = v + static_cast<std::size_t>(i) * kClipLanes;
    Floats w = load(p);
    w = __builtin_convertvector(widen(w) > bound, FloatMask) ? stored : w;
    w = __builtin_convertvector(widen(w) < -bound, FloatMask) ? -stored : w;
    store(p, w);
  }
}

[[gnu::always_inline]] inline void clip_lanes(float* v, int n, int passes, double count) {
  for (int pass = 0; pass < passes; ++pass) {
    const Doubles squares = remove_means(v, n, lane_means(v, n, count));
    Doubles bound;
    for (int r = 0; r < kClipLanes; ++r) bound[r] = kClipSigmas * checked_sqrt(squares[r] / count);
    cut(v, n, bound, __builtin_convertvector(bound, Floats));
  }
}

using ClipFn = void (*)(float*, int, int, ClipCount);

double divisor_of(int n, ClipCount count) {
  return count == ClipCount::single ? static_cast<float>(n) : static_cast<double>(n);
}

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
  clip_lanes(v, n, passes, divisor_of(n, count));
}
[[gnu::target("avx512f")]] void clip_avx512(float* v, int n, int passes, ClipCount count) {
  clip_lanes(v, n, passes, divisor_of(n, count));
}
#endif

// The kernel of `path`; nullptr when the processor lacks it.
ClipFn kernel_on(detail::ClipBatchPath path) {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  if (path == detail::ClipBatchPath::avx512 && __builtin_cpu_supports("avx512f")) return clip_avx512;
  if (path == detail::ClipBatchPath::avx2 && __builtin_cpu_supports("avx2")) return clip_avx2;
#endif
  return path == detail::ClipBatchPath::scalar ? clip_scalar : nullptr;
}

ClipFn widest_kernel() {
  for (auto path : {detail::ClipBatchPath::avx512, detail::ClipBatchPath::avx2}) {
    if (ClipFn f = kernel_on(path)) return f;
  }
  return clip_scalar;
}

void check_size(std::span<float> values, int n) {
  if (n > 0 && values.size() / kClipLanes < static_cast<std::size_t>(n)) {
    throw FatalError("Fatal error: clip_outliers_batch: fewer than " + std::to_string(n) +
                     " values per lane");
  }
}

}  // namespace

void clip_outliers_batch(std::span<float> values, int n, int passes, ClipCount count) {
  static const ClipFn clip = widest_kernel();
  check_size(values, n);
  clip(values.data(), n, passes, count);
}

bool detail::clip_outliers_batch_on(ClipBatchPath path, std::span<float> values, int n, int passes,
                                    ClipCount count) {
  const ClipFn clip = kernel_on(path);
  if (clip == nullptr) return false;
  check_size(values, n);
  clip(values.data(), n, passes, count);
  return true;
}

}  // namespace libfile
