#include "numeric/cholesky_batch.hpp"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "numeric/cholesky.hpp"
#include "runtime/termination.hpp"

// The vector path carries one system per lane of a vector of kCholeskyLanes
// doubles and runs CHOLESKY's steps unchanged: every product, sum and
// division is one IEEE double operation (no fused multiply-add), every stored
// value one rounding to single. A lane whose pivot fails keeps computing, but
// none of its later results is stored, as CHOLESKY returns at once.

// The vector helpers are always inlined into the functions compiled for each
// instruction set, so no vector crosses a call and its passing ABI is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace libfile {

namespace {

using cfloat = std::complex<float>;

typedef double Doubles __attribute__((vector_size(kCholeskyLanes * sizeof(double))));
typedef float Floats __attribute__((vector_size(kCholeskyLanes * sizeof(float))));
using Mask = decltype(Doubles{} > Doubles{});
using FloatMask = decltype(Floats{} > Floats{});

std::size_t packed_size(int n) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2; }

// The caller's arrays, lane-minor.
struct Batch {
  float* a_re;
  float* a_im;
  float* b_re;
  float* b_im;
};

// Offset of G(i, j), i >= j, 1-based: position j + i(i-1)/2.
inline std::size_t g_at(int i, int j) {
  const auto row = static_cast<std::size_t>(i);
  return (static_cast<std::size_t>(j - 1) + row * (row - 1) / 2) * kCholeskyLanes;
}

// Offset of b(j), 1-based.
inline std::size_t b_at(int j) { return static_cast<std::size_t>(j - 1) * kCholeskyLanes; }

[[gnu::always_inline]] inline Doubles load(const float* p) {
  Floats f;
  std::memcpy(&f, p, sizeof f);
  return __builtin_convertvector(f, Doubles);
}

// Stores v rounded to single in the lanes where `keep` is set.
[[gnu::always_inline]] inline void store(float* p, Doubles v, Mask keep) {
  Floats old;
  std::memcpy(&old, p, sizeof old);
  const Floats blended = __builtin_convertvector(keep, FloatMask) ? __builtin_convertvector(v, Floats) : old;
  std::memcpy(p, &blended, sizeof blended);
}

[[gnu::always_inline]] inline Doubles round_to_single(Doubles v) {
  return __builtin_convertvector(__builtin_convertvector(v, Floats), Doubles);
}

[[gnu::always_inline]] inline Doubles magnitude(Doubles v) {
  const Mask all_but_sign = Mask{} + std::numeric_limits<std::int64_t>::max();
  return reinterpret_cast<Doubles>(reinterpret_cast<Mask>(v) & all_but_sign);
}

// Returns the lanes whose factorisation succeeded; `status` receives the statuses.
[[gnu::always_inline]] inline Mask factorise(int n, float eps, const Batch& x, Mask& status) {
  Mask alive = Mask{} == Mask{};
  status = Mask{};
  Doubles reciprocal{};
  for (int j = 1; j <= n; ++j) {
    const Doubles threshold =
        round_to_single(magnitude(static_cast<double>(eps) * load(x.a_re + g_at(j, j))));
    for (int i = j; i <= n; ++i) {
      Doubles cr = load(x.a_re + g_at(i, j)), ci = load(x.a_im + g_at(i, j));
      for (int l = j - 1; l >= 1; --l) {
        const Doubles d = load(x.a_re + g_at(l, l));
        const Doubles pr = load(x.a_re + g_at(i, l)) * d, pi = load(x.a_im + g_at(i, l)) * d;
        const Doubles qr = load(x.a_re + g_at(j, l)), qi = -load(x.a_im + g_at(j, l));
        cr -= pr * qr - pi * qi;
        ci -= pr * qi + pi * qr;
      }
      if (i == j) {
        const Mask positive = cr > 0.0;
        status = (alive & ~positive) ? Mask{} - 1 : status;
        alive &= positive;
        const Mask first_weak = alive & ~(cr > threshold) & (status <= 0);
        status = first_weak ? Mask{} + j : status;
        store(x.a_re + g_at(j, j), cr, alive);
        store(x.a_im + g_at(j, j), Doubles{}, alive);
        reciprocal = round_to_single(1.0 / cr);
      } else {
        store(x.a_re + g_at(i, j), cr * reciprocal, alive);
        store(x.a_im + g_at(i, j), ci * reciprocal, alive);
      }
    }
  }
  return alive;
}

// conj(W) y = b.
[[gnu::always_inline]] inline void forward_substitute(int n, const Batch& x, Mask alive) {
  for (int j = 2; j <= n; ++j) {
    Doubles sr = load(x.b_re + b_at(j)), si = load(x.b_im + b_at(j));
    for (int l = j - 1; l >= 1; --l) {
      const Doubles gr = load(x.a_re + g_at(j, l)), gi = -load(x.a_im + g_at(j, l));
      const Doubles br = load(x.b_re + b_at(l)), bi = load(x.b_im + b_at(l));
      sr -= gr * br - gi * bi;
      si -= gr * bi + gi * br;
    }
    store(x.b_re + b_at(j), sr, alive);
    store(x.b_im + b_at(j), si, alive);
  }
}

// W^T x = D^-1 y.
[[gnu::always_inline]] inline void back_substitute(int n, const Batch& x, Mask alive) {
  for (int j = n; j >= 1; --j) {
    const Doubles d = load(x.a_re + g_at(j, j));
    Doubles sr = load(x.b_re + b_at(j)) / d, si = load(x.b_im + b_at(j)) / d;
    for (int l = j + 1; l <= n; ++l) {
      const Doubles gr = load(x.a_re + g_at(l, j)), gi = load(x.a_im + g_at(l, j));
      const Doubles br = load(x.b_re + b_at(l)), bi = load(x.b_im + b_at(l));
      sr -= gr * br - gi * bi;
      si -= gr * bi + gi * br;
    }
    store(x.b_re + b_at(j), sr, alive);
    store(x.b_im + b_at(j), si, alive);
  }
}

[[gnu::always_inline]] inline void solve_lanes(int n, float eps, const Batch& x, int* istat) {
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
  solve_lanes(n, eps, x, istat);
}
[[gnu::target("avx512f")]] void solve_avx512(int n, float eps, const Batch& x, int* istat) {
  solve_lanes(n, eps, x, istat);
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
  if (n < 1) throw FatalError("Fatal error: cholesky_batch: order " + std::to_string(n) + " is below 1");
  const std::size_t a_size = packed_size(n) * kCholeskyLanes;
  const std::size_t b_size = static_cast<std::size_t>(n) * kCholeskyLanes;
  if (a_re.size() < a_size || a_im.size() < a_size || b_re.size() < b_size || b_im.size() < b_size ||
      istat.size() < static_cast<std::size_t>(kCholeskyLanes)) {
    throw FatalError("Fatal error: cholesky_batch: arrays too short for order " + std::to_string(n));
  }
  return {a_re.data(), a_im.data(), b_re.data(), b_im.data()};
}

}  // namespace

void cholesky_batch(int n, float eps, std::span<float> a_re, std::span<float> a_im, std::span<float> b_re,
                    std::span<float> b_im, std::span<int> istat) {
  static const SolveFn solve = solver_for(widest_instruction_set());
  solve(n, eps, checked_batch(n, a_re, a_im, b_re, b_im, istat), istat.data());
}

bool detail::cholesky_batch_on(InstructionSet set, int n, float eps, std::span<float> a_re,
                               std::span<float> a_im, std::span<float> b_re, std::span<float> b_im,
                               std::span<int> istat) {
  if (!processor_has(set)) return false;
  solver_for(set)(n, eps, checked_batch(n, a_re, a_im, b_re, b_im, istat), istat.data());
  return true;
}

}  // namespace libfile
