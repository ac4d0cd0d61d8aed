#include "numeric/cholesky_batch.hpp"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "numeric/cholesky.hpp"
#include "numeric/length_limit.hpp"
#include "numeric/vector_lanes.hpp"
#include "runtime/termination.hpp"

// The vector paths carry one system per lane of a vector of kCholeskyLanes
// doubles and run CHOLESKY's steps unchanged: every product, sum and
// division is one IEEE double operation (no fused multiply-add), every stored
// value one rounding to single. A lane whose pivot fails keeps computing, but
// none of its later results is stored, as CHOLESKY returns at once.

// The vector helpers are always inlined into the functions compiled for each
// instruction set, so no vector crosses a call and its passing ABI is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace libfile {

namespace {

using cfloat = std::complex<float>;

using Doubles = lanes::Vectors<kCholeskyLanes>::d;
using Floats = lanes::Vectors<kCholeskyLanes>::f;
using Mask = decltype(Doubles{} > Doubles{});
using FloatMask = decltype(Floats{} > Floats{});

// Orders up to this go side by side in vector lanes; larger ones lane by lane.
constexpr int kMaxLaneOrder = 16;
constexpr int kMaxLanePacked = kMaxLaneOrder * (kMaxLaneOrder + 1) / 2;

// The caller's arrays, lane-minor.
struct Batch {
  float* a_re;
  float* a_im;
  float* b_re;
  float* b_im;
};

// Position of G(i, j), i >= j, 1-based: j + i(i-1)/2, counted from 0.
inline std::size_t g_at(int i, int j) {
  const auto row = static_cast<std::size_t>(i);
  return static_cast<std::size_t>(j - 1) + row * (row - 1) / 2;
}

// Position of b(j), 1-based, counted from 0.
inline std::size_t b_at(int j) { return static_cast<std::size_t>(j - 1); }

template <int W>
[[gnu::always_inline]] inline Doubles round_to_single(Doubles v) {
  return lanes::widen_eight<W>(__builtin_convertvector(v, Floats));
}

[[gnu::always_inline]] inline Doubles magnitude(Doubles v) {
  const Mask all_but_sign = Mask{} + std::numeric_limits<std::int64_t>::max();
  return reinterpret_cast<Doubles>(reinterpret_cast<Mask>(v) & all_but_sign);
}

// The systems while they are solved: the caller's single-precision arrays and
// a copy of every value in double, from which the steps read (each value is a
// single-precision number, so reading the copy is reading the array). W: the
// width of the instruction set's registers in doubles.
template <int W>
class Systems {
 public:
  [[gnu::always_inline]] Systems(int n, const Batch& x) : x_(x) {
    for (std::size_t p = 0; p < packed_size(n); ++p) {
      a_re_[p] = widen(x.a_re + p * kCholeskyLanes);
      a_im_[p] = widen(x.a_im + p * kCholeskyLanes);
    }
    for (std::size_t p = 0; p < static_cast<std::size_t>(n); ++p) {
      b_re_[p] = widen(x.b_re + p * kCholeskyLanes);
      b_im_[p] = widen(x.b_im + p * kCholeskyLanes);
    }
  }

  Doubles a_re(std::size_t p) const { return a_re_[p]; }
  Doubles a_im(std::size_t p) const { return a_im_[p]; }
  Doubles b_re(std::size_t p) const { return b_re_[p]; }
  Doubles b_im(std::size_t p) const { return b_im_[p]; }

  // Position p of A := (re, im) rounded to single, in the lanes where `keep`
  // is set (the copy of the other lanes is not read again).
  [[gnu::always_inline]] void set_a(std::size_t p, Doubles re, Doubles im, Mask keep) {
    a_re_[p] = store(x_.a_re + p * kCholeskyLanes, re, keep);
    a_im_[p] = store(x_.a_im + p * kCholeskyLanes, im, keep);
  }

  [[gnu::always_inline]] void set_b(std::size_t p, Doubles re, Doubles im, Mask keep) {
    b_re_[p] = store(x_.b_re + p * kCholeskyLanes, re, keep);
    b_im_[p] = store(x_.b_im + p * kCholeskyLanes, im, keep);
  }

 private:
  [[gnu::always_inline]] static Doubles widen(const float* p) {
    return lanes::widen_eight<W>(lanes::load<Floats>(p));
  }

  // Stores v rounded to single where `keep` is set; returns v rounded.
  [[gnu::always_inline]] static Doubles store(float* p, Doubles v, Mask keep) {
    const Floats rounded = __builtin_convertvector(v, Floats);
    const Floats old = lanes::load<Floats>(p);
    lanes::store(p, __builtin_convertvector(keep, FloatMask) ? rounded : old);
    return lanes::widen_eight<W>(rounded);
  }

  Batch x_;
  Doubles a_re_[kMaxLanePacked], a_im_[kMaxLanePacked], b_re_[kMaxLaneOrder], b_im_[kMaxLaneOrder];
};

// Returns the lanes whose factorisation succeeded; `status` receives the statuses.
template <int W>
[[gnu::always_inline]] inline Mask factorise(int n, float eps, Systems<W>& x, Mask& status) {
  Mask alive = Mask{} == Mask{};
  status = Mask{};
  Doubles reciprocal{};
  for (int j = 1; j <= n; ++j) {
    const Doubles threshold = round_to_single<W>(magnitude(static_cast<double>(eps) * x.a_re(g_at(j, j))));
    for (int i = j; i <= n; ++i) {
      Doubles cr = x.a_re(g_at(i, j)), ci = x.a_im(g_at(i, j));
      for (int l = j - 1; l >= 1; --l) {
        const Doubles d = x.a_re(g_at(l, l));
        const Doubles pr = x.a_re(g_at(i, l)) * d, pi = x.a_im(g_at(i, l)) * d;
        const Doubles qr = x.a_re(g_at(j, l)), qi = -x.a_im(g_at(j, l));
        cr -= pr * qr - pi * qi;
        ci -= pr * qi + pi * qr;
      }
      if (i == j) {
        const Mask usable = cr >= kSmallestPivot;
        status = (alive & ~usable) ? Mask{} - 1 : status;
        alive &= usable;
        const Mask first_weak = alive & ~(cr > threshold) & (status <= 0);
        status = first_weak ? Mask{} + j : status;
        x.set_a(g_at(j, j), cr, Doubles{}, alive);
        reciprocal = round_to_single<W>(1.0 / cr);
      } else {
        x.set_a(g_at(i, j), cr * reciprocal, ci * reciprocal, alive);
      }
    }
  }
  return alive;
}

// conj(W) y = b.
template <int W>
[[gnu::always_inline]] inline void forward_substitute(int n, Systems<W>& x, Mask alive) {
  for (int j = 2; j <= n; ++j) {
    Doubles sr = x.b_re(b_at(j)), si = x.b_im(b_at(j));
    for (int l = j - 1; l >= 1; --l) {
      const Doubles gr = x.a_re(g_at(j, l)), gi = -x.a_im(g_at(j, l));
      const Doubles br = x.b_re(b_at(l)), bi = x.b_im(b_at(l));
      sr -= gr * br - gi * bi;
      si -= gr * bi + gi * br;
    }
    x.set_b(b_at(j), sr, si, alive);
  }
}

// W^T x = D^-1 y.
template <int W>
[[gnu::always_inline]] inline void back_substitute(int n, Systems<W>& x, Mask alive) {
  for (int j = n; j >= 1; --j) {
    const Doubles d = x.a_re(g_at(j, j));
    Doubles sr = x.b_re(b_at(j)) / d, si = x.b_im(b_at(j)) / d;
    for (int l = j + 1; l <= n; ++l) {
      const Doubles gr = x.a_re(g_at(l, j)), gi = x.a_im(g_at(l, j));
      const Doubles br = x.b_re(b_at(l)), bi = x.b_im(b_at(l));
      sr -= gr * br - gi * bi;
      si -= gr * bi + gi * br;
    }
    x.set_b(b_at(j), sr, si, alive);
  }
}

template <int W>
[[gnu::always_inline]] inline void solve_lanes(int n, float eps, const Batch& batch, int* istat) {
  Systems<W> x(n, batch);
  Mask status;
  const Mask alive = factorise(n, eps, x, status);
  forward_substitute(n, x, alive);
  back_substitute(n, x, alive);
  for (int l = 0; l < kCholeskyLanes; ++l) istat[l] = static_cast<int>(status[l]);
}

using SolveFn = void (*)(int, float, const Batch&, int*);

// One CHOLESKY call per lane.
void solve_scalar(int n, float eps, const Batch& x, int* istat) {
  std::vector<cfloat> a(packed_size(n)), b(static_cast<std::size_t>(n));
  for (int l = 0; l < kCholeskyLanes; ++l) {
    for (std::size_t p = 0; p < a.size(); ++p)
      a[p] = {x.a_re[p * kCholeskyLanes + l], x.a_im[p * kCholeskyLanes + l]};
    for (std::size_t p = 0; p < b.size(); ++p)
      b[p] = {x.b_re[p * kCholeskyLanes + l], x.b_im[p * kCholeskyLanes + l]};
    CHOLESKY(n, eps, a, b, istat[l]);
    for (std::size_t p = 0; p < a.size(); ++p) {
      x.a_re[p * kCholeskyLanes + l] = a[p].real();
      x.a_im[p * kCholeskyLanes + l] = a[p].imag();
    }
    for (std::size_t p = 0; p < b.size(); ++p) {
      x.b_re[p * kCholeskyLanes + l] = b[p].real();
      x.b_im[p * kCholeskyLanes + l] = b[p].imag();
    }
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void solve_avx2(int n, float eps, const Batch& x, int* istat) {
  solve_lanes<4>(n, eps, x, istat);
}
[[gnu::target("avx512f")]] void solve_avx512(int n, float eps, const Batch& x, int* istat) {
  solve_lanes<8>(n, eps, x, istat);
}
#endif

SolveFn solver_for(InstructionSet set) {
  switch (set) {
#if defined(__x86_64__) && defined(__GNUC__)
    case InstructionSet::avx512:
      return solve_avx512;
    case InstructionSet::avx2:
      return solve_avx2;
#endif
    default:
      return solve_scalar;
  }
}

Batch checked_batch(int n, std::span<float> a_re, std::span<float> a_im, std::span<float> b_re,
                    std::span<float> b_im, std::span<int> istat) {
  refuse_beyond_length_limit("cholesky_batch", "n", n);
  if (n < 1) throw FatalError("Fatal error: cholesky_batch: order " + std::to_string(n) + " is below 1");
  // Values per lane, so that no product of the order can wrap.
  const auto per_lane = [](std::span<float> v) { return v.size() / kCholeskyLanes; };
  const std::size_t a_size = packed_size(n);
  const std::size_t b_size = static_cast<std::size_t>(n);
  if (per_lane(a_re) < a_size || per_lane(a_im) < a_size || per_lane(b_re) < b_size ||
      per_lane(b_im) < b_size || istat.size() < static_cast<std::size_t>(kCholeskyLanes)) {
    throw FatalError("Fatal error: cholesky_batch: arrays too short for order " + std::to_string(n));
  }
  return {a_re.data(), a_im.data(), b_re.data(), b_im.data()};
}

}  // namespace

void cholesky_batch(int n, float eps, std::span<float> a_re, std::span<float> a_im, std::span<float> b_re,
                    std::span<float> b_im, std::span<int> istat) {
  static const SolveFn widest = solver_for(widest_instruction_set());
  const SolveFn solve = n <= kMaxLaneOrder ? widest : solve_scalar;
  solve(n, eps, checked_batch(n, a_re, a_im, b_re, b_im, istat), istat.data());
}

bool detail::cholesky_batch_on(InstructionSet set, int n, float eps, std::span<float> a_re,
                               std::span<float> a_im, std::span<float> b_re, std::span<float> b_im,
                               std::span<int> istat) {
  if (!processor_has(set)) return false;
  const SolveFn solve = n <= kMaxLaneOrder ? solver_for(set) : solve_scalar;
  solve(n, eps, checked_batch(n, a_re, a_im, b_re, b_im, istat), istat.data());
  return true;
}

}  // namespace libfile
