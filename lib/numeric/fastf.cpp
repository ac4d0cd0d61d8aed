#include "numeric/fastf.hpp"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "runtime/termination.hpp"

// Every butterfly forms t = x(ip) * u in double from the single-precision
// element and the double twiddle factor, then x(ip) := x(i) - t and
// x(i) := x(i) + t in double, each rounded once to single where it is stored.
// The loops below only reorder independent butterflies and run several of
// them in one vector instruction; each product and sum is still one IEEE
// double operation (no fused multiply-add), so the bits do not change.

namespace libfile {

namespace {

constexpr float kPiSingle = 3.1415927f;
constexpr int kMaxLog2 = 30;

// Lengths from 2^kTiledFromLog2 on are permuted tile by tile: the plain swaps
// would jump across the whole array at power-of-two strides, which the caches
// handle badly.
constexpr int kTileLog2 = 4;
constexpr int kTile = 1 << kTileLog2;
constexpr int kTiledFromLog2 = 12;

// What a length needs besides the data, made once per length: the twiddle
// factors of every stage as the recurrence u := u * w makes them (stage
// le1 = 1, 2, 4, ... occupies entries le1 - 1 .. 2*le1 - 2) and, below the
// tiled lengths, the pairs of positions that the bit-reversal permutation swaps.
struct Plan {
  std::vector<double> re, im;
  std::vector<std::uint32_t> swap_from, swap_to;
};

unsigned reverse_bits(unsigned i, int bits) {
  unsigned r = 0;
  for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
  return r;
}

// The swaps of the 1-based algorithm (j := 1; for i = 1..N-1: swap when
// i < j; k := N/2; while k < j: j := j - k, k := k/2; j := j + k): element i
// trades places with its bit reversal, once per pair.
void make_swaps(Plan& p, int n, int log2n) {
  for (unsigned i = 1; i + 1 < static_cast<unsigned>(n); ++i) {
    const unsigned j = reverse_bits(i, log2n);
    if (i < j) {
      p.swap_from.push_back(i);
      p.swap_to.push_back(j);
    }
  }
}

void make_twiddles(Plan& p, int n) {
  p.re.reserve(static_cast<std::size_t>(n));
  p.im.reserve(static_cast<std::size_t>(n));
  for (int le1 = 1; le1 < n; le1 *= 2) {
    const double theta = -static_cast<double>(kPiSingle) / le1;
    const double wr = std::cos(theta), wi = std::sin(theta);
    double ur = 1.0, ui = 0.0;
    for (int j = 0; j < le1; ++j) {
      p.re.push_back(ur);
      p.im.push_back(ui);
      const double nr = ur * wr - ui * wi;
      const double ni = ur * wi + ui * wr;
      ur = nr;
      ui = ni;
    }
  }
}

std::unique_ptr<const Plan> make_plan(int n, int log2n) {
  auto p = std::make_unique<Plan>();
  make_twiddles(*p, n);
  if (log2n < kTiledFromLog2) make_swaps(*p, n, log2n);
  return p;
}

// The plans per length, made once and kept for the program's life.
struct PlanCache {
  std::mutex mutex;
  std::array<std::atomic<const Plan*>, kMaxLog2 + 1> by_log2{};
  std::vector<std::unique_ptr<const Plan>> owned;
};

PlanCache& plan_cache() {
  static PlanCache cache;
  return cache;
}

const Plan& plan_for(int n, int log2n) {
  PlanCache& cache = plan_cache();
  if (const Plan* p = cache.by_log2[log2n].load(std::memory_order_acquire)) return *p;
  std::lock_guard<std::mutex> lock(cache.mutex);
  if (const Plan* p = cache.by_log2[log2n].load(std::memory_order_relaxed)) return *p;
  cache.owned.push_back(make_plan(n, log2n));
  const Plan* p = cache.owned.back().get();
  cache.by_log2[log2n].store(p, std::memory_order_release);
  return *p;
}

// Index (hi, mid, lo), hi and lo of kTileLog2 bits, goes to (rev lo, rev mid,
// rev hi). Tile `mid` (the 16 x 16 elements with that middle part) goes
// whole into tile rev(mid), and tile rev(mid) into tile mid.
constexpr std::array<std::uint8_t, kTile> make_tile_reversal() {
  std::array<std::uint8_t, kTile> r{};
  for (unsigned i = 0; i < kTile; ++i) {
    unsigned v = 0;
    for (int b = 0; b < kTileLog2; ++b) v |= ((i >> b) & 1u) << (kTileLog2 - 1 - b);
    r[i] = static_cast<std::uint8_t>(v);
  }
  return r;
}
constexpr std::array<std::uint8_t, kTile> kTileReversal = make_tile_reversal();

void bit_reverse_tiled(float* x, int log2n) {
  const int mid_bits = log2n - 2 * kTileLog2;
  const int hi_shift = mid_bits + kTileLog2;
  const std::uint32_t mids = std::uint32_t{1} << mid_bits;
  float a[kTile][kTile], b[kTile][kTile];
  const auto load = [&](float(&t)[kTile][kTile], std::uint32_t mid) {
    for (std::uint32_t hi = 0; hi < kTile; ++hi) {
      std::memcpy(t[hi], x + ((hi << hi_shift) | (mid << kTileLog2)), sizeof t[hi]);
    }
  };
  const auto store = [&](const float(&t)[kTile][kTile], std::uint32_t mid) {
    for (std::uint32_t r = 0; r < kTile; ++r) {
      float* row = x + ((r << hi_shift) | (mid << kTileLog2));
      const std::uint32_t lo = kTileReversal[r];
      for (std::uint32_t c = 0; c < kTile; ++c) row[c] = t[kTileReversal[c]][lo];
    }
  };
  for (std::uint32_t mid = 0; mid < mids; ++mid) {
    const std::uint32_t rmid = reverse_bits(mid, mid_bits);
    if (rmid < mid) continue;
    load(a, mid);
    if (rmid != mid) {
      load(b, rmid);
      store(b, mid);
    }
    store(a, rmid);
  }
}

void bit_reverse(float* re, float* im, int log2n, const Plan& p) {
  if (log2n >= kTiledFromLog2) {
    bit_reverse_tiled(re, log2n);
    bit_reverse_tiled(im, log2n);
    return;
  }
  const std::size_t count = p.swap_from.size();
  const std::uint32_t* from = p.swap_from.data();
  const std::uint32_t* to = p.swap_to.data();
  for (std::size_t k = 0; k < count; ++k) {
    std::swap(re[from[k]], re[to[k]]);
    std::swap(im[from[k]], im[to[k]]);
  }
}

// One butterfly with the twiddle factor (ur, ui).
[[gnu::always_inline]] inline void butterfly(float& xr, float& xi, float& yr, float& yi, double ur,
                                             double ui) {
  const double pr = yr, pi = yi;
  const double tr = pr * ur - pi * ui;
  const double ti = pr * ui + pi * ur;
  const double ar = xr, ai = xi;
  yr = static_cast<float>(ar - tr);
  yi = static_cast<float>(ai - ti);
  xr = static_cast<float>(ar + tr);
  xi = static_cast<float>(ai + ti);
}

// Stage le1 = 1: butterflies of neighbours, twiddle factor (1, 0).
[[gnu::always_inline]] inline void first_stage(float* re, float* im, int n, const double* ur,
                                               const double* ui) {
  for (int b = 0; b < n; b += 2) butterfly(re[b], im[b], re[b + 1], im[b + 1], ur[0], ui[0]);
}

// Vectors of W doubles and of W floats.
template <int W>
struct Vectors;
template <>
struct Vectors<2> {
  typedef double d __attribute__((vector_size(16)));
  typedef float f __attribute__((vector_size(8)));
};
template <>
struct Vectors<4> {
  typedef double d __attribute__((vector_size(32)));
  typedef float f __attribute__((vector_size(16)));
};
template <>
struct Vectors<8> {
  typedef double d __attribute__((vector_size(64)));
  typedef float f __attribute__((vector_size(32)));
};

// A stage with le1 >= W: W butterflies of one block at a time, in vectors of
// W doubles.
template <int W>
[[gnu::always_inline]] inline void vector_stage(float* re, float* im, int n, int le1, const double* ur,
                                                const double* ui) {
  using vd = typename Vectors<W>::d;
  using vf = typename Vectors<W>::f;
  const int le = 2 * le1;
  for (int b = 0; b < n; b += le) {
    float* xr = re + b;
    float* xi = im + b;
    float* yr = xr + le1;
    float* yi = xi + le1;
    for (int j = 0; j < le1; j += W) {
      vd wr, wi;
      vf fpr, fpi, far, fai;
      std::memcpy(&wr, ur + j, sizeof wr);
      std::memcpy(&wi, ui + j, sizeof wi);
      std::memcpy(&fpr, yr + j, sizeof fpr);
      std::memcpy(&fpi, yi + j, sizeof fpi);
      std::memcpy(&far, xr + j, sizeof far);
      std::memcpy(&fai, xi + j, sizeof fai);
      const vd pr = __builtin_convertvector(fpr, vd);
      const vd pi = __builtin_convertvector(fpi, vd);
      const vd ar = __builtin_convertvector(far, vd);
      const vd ai = __builtin_convertvector(fai, vd);
      const vd tr = pr * wr - pi * wi;
      const vd ti = pr * wi + pi * wr;
      const vf yr_new = __builtin_convertvector(ar - tr, vf);
      const vf yi_new = __builtin_convertvector(ai - ti, vf);
      const vf xr_new = __builtin_convertvector(ar + tr, vf);
      const vf xi_new = __builtin_convertvector(ai + ti, vf);
      std::memcpy(yr + j, &yr_new, sizeof yr_new);
      std::memcpy(yi + j, &yi_new, sizeof yi_new);
      std::memcpy(xr + j, &xr_new, sizeof xr_new);
      std::memcpy(xi + j, &xi_new, sizeof xi_new);
    }
  }
}

// Stages le1 = from, 2*from, ... below `to` on re[0..n), im[0..n).
template <int W>
[[gnu::always_inline]] inline void stages(float* re, float* im, int n, int from, int to, const Plan& tw) {
  for (int le1 = from; le1 < to; le1 *= 2) {
    const double* ur = tw.re.data() + (le1 - 1);
    const double* ui = tw.im.data() + (le1 - 1);
    if (le1 >= W) {
      vector_stage<W>(re, im, n, le1, ur, ui);
    } else if (W > 4 && le1 >= 4) {
      vector_stage<4>(re, im, n, le1, ur, ui);
    } else if (le1 >= 2) {
      vector_stage<2>(re, im, n, le1, ur, ui);
    } else {
      first_stage(re, im, n, ur, ui);
    }
  }
}

// Blocks of this many elements go through all their early stages while they
// sit in the first-level cache; the later stages then run over the whole array.
constexpr int kCacheBlock = 2048;

template <int W>
[[gnu::always_inline]] inline void all_stages(float* re, float* im, int n, const Plan& tw) {
  if (n <= kCacheBlock) return stages<W>(re, im, n, 1, n, tw);
  for (int b = 0; b < n; b += kCacheBlock) stages<W>(re + b, im + b, kCacheBlock, 1, kCacheBlock, tw);
  stages<W>(re, im, n, kCacheBlock, n, tw);
}

using StagesFn = void (*)(float*, float*, int, const Plan&);

void all_stages_portable(float* re, float* im, int n, const Plan& tw) { all_stages<2>(re, im, n, tw); }

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void all_stages_avx2(float* re, float* im, int n, const Plan& tw) {
  all_stages<4>(re, im, n, tw);
}
[[gnu::target("avx512f")]] void all_stages_avx512(float* re, float* im, int n, const Plan& tw) {
  all_stages<8>(re, im, n, tw);
}

// The stages in vectors of `width` doubles; nullptr when the processor lacks them.
StagesFn stages_of_width(int width) {
  __builtin_cpu_init();
  if (width == 8 && __builtin_cpu_supports("avx512f")) return all_stages_avx512;
  if (width == 4 && __builtin_cpu_supports("avx2")) return all_stages_avx2;
  return width == 2 ? all_stages_portable : nullptr;
}
#else
StagesFn stages_of_width(int width) { return width == 2 ? all_stages_portable : nullptr; }
#endif

StagesFn widest_stages() {
  for (int width : {8, 4}) {
    if (StagesFn f = stages_of_width(width)) return f;
  }
  return all_stages_portable;
}

int log2_of_power_of_two(int n) {
  int m = 0;
  while ((1 << m) < n) ++m;
  return m;
}

// False when n <= 0 (nothing to do); refuses what it cannot transform.
bool check_arguments(std::span<float> re, std::span<float> im, int n) {
  if (n <= 0) return false;
  if (n < 2 || (n & (n - 1)) != 0) {
    throw FatalError("Fatal error: FASTF: length " + std::to_string(n) +
                     " is not a power of two of at least 2");
  }
  if (re.size() < static_cast<std::size_t>(n) || im.size() < static_cast<std::size_t>(n)) {
    throw FatalError("Fatal error: FASTF: arrays shorter than the length " + std::to_string(n));
  }
  return true;
}

void transform(std::span<float> re, std::span<float> im, int n, StagesFn run_stages) {
  const int log2n = log2_of_power_of_two(n);
  const Plan& plan = plan_for(n, log2n);
  bit_reverse(re.data(), im.data(), log2n, plan);
  run_stages(re.data(), im.data(), n, plan);
}

}  // namespace

void FASTF(std::span<float> re, std::span<float> im, int n) {
  static const StagesFn run_stages = widest_stages();
  if (check_arguments(re, im, n)) transform(re, im, n, run_stages);
}

bool detail::FASTF_with_width(std::span<float> re, std::span<float> im, int n, int width) {
  const StagesFn run_stages = stages_of_width(width);
  if (run_stages == nullptr) return false;
  if (check_arguments(re, im, n)) transform(re, im, n, run_stages);
  return true;
}

}  // namespace libfile
