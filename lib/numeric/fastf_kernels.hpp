// FASTF's passes over the data, written once for vectors of V doubles
// (V = 2, 4 or 8) and compiled once per instruction set: fastf_sse2.cpp,
// fastf_avx2.cpp and fastf_avx512.cpp include this file, each built with its
// own instruction-set options (lib/CMakeLists.txt). Everything here has
// internal linkage, so no function compiled for one instruction set can be
// taken by the linker for another.
//
// Every butterfly forms t = x(ip) * u in double from the single-precision
// element and the double twiddle factor u, then x(ip) := x(i) - t and
// x(i) := x(i) + t in double, each rounded once to single where the
// algorithm stores it. A pass that runs several stages keeps the elements in
// registers between them, rounded to single exactly where the stage would have
// stored them. Only the order of independent butterflies and the grouping of
// stages into passes differ from the textbook order; each product and sum is
// the same IEEE double operation (no fused multiply-add), so the bits are the
// same.
//
// A transform of N = 2^m elements, m >= 6, runs as:
// 1. tile_pass: the bit-reversal permutation tile by tile (16 x 16 elements,
//    8 x 8 below N = 256), each tile going through the first four (three)
//    stages in the first-level cache on its way to its place, stages 1, 2, 4
//    in registers (tile_pass_in_flight from N = 2^14 to 2^17);
// 2. tabled_stages: the later stages two per pass (radix4_pass), rounded to
//    single between the two, the first alone when their number is odd; blocks
//    of 2^12 and then 2^16 elements go through every stage that fits in them
//    before the next block, while they sit in the caches;
// 3. generated_stage: the stages beyond the twiddle table, one per pass, each
//    making its factors as it goes.
// Work storage on the stack: up to 17 tiles (34 KiB) and two blocks of
// factors (16 KiB).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__AVX2__) || defined(__AVX512F__)
#include <immintrin.h>
#endif

#include "numeric/fastf_twiddles.hpp"
#include "numeric/vector_lanes.hpp"

#define FASTF_INLINE inline __attribute__((always_inline))
#define FASTF_LAMBDA __attribute__((always_inline))
// The passes are inlined into the path's one function; building with
// -DFASTF_PHASE='__attribute__((noinline))' keeps them apart for a profile.
#ifndef FASTF_PHASE
#define FASTF_PHASE FASTF_INLINE
#endif

namespace libfile::fastf_internal {
namespace {

// Vectors of V doubles, with the conversions from and to single precision
// of the instruction set this file is compiled for (GCC's generic vector
// conversion takes two half-width steps, hence the intrinsics).
template <int V>
struct Isa;

// Two lanes: GCC's generic vectors convert in one instruction (SSE2 on x86-64).
template <>
struct Isa<2> {
  typedef double D __attribute__((vector_size(16)));
  typedef float F __attribute__((vector_size(8)));
  static FASTF_INLINE D widen(const float* p) { return __builtin_convertvector(lanes::load<F>(p), D); }
  static FASTF_INLINE void narrow(float* p, D x) { lanes::store(p, __builtin_convertvector(x, F)); }
  static FASTF_INLINE D rounded(D x) { return __builtin_convertvector(__builtin_convertvector(x, F), D); }
  static FASTF_INLINE D splat(double s) { return D{s, s}; }
  static FASTF_INLINE D load(const double* p) { return lanes::load<D>(p); }
};

#if defined(__AVX2__)
template <>
struct Isa<4> {
  using D = __m256d;
  static FASTF_INLINE D widen(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
  static FASTF_INLINE void narrow(float* p, D x) { _mm_storeu_ps(p, _mm256_cvtpd_ps(x)); }
  static FASTF_INLINE D rounded(D x) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(x)); }
  static FASTF_INLINE D splat(double s) { return _mm256_set1_pd(s); }
  static FASTF_INLINE D load(const double* p) { return _mm256_loadu_pd(p); }
};
#endif

#if defined(__AVX512F__)
// (The all-lanes masked forms compile to the plain instructions; the plain
// intrinsics trip GCC 12's maybe-uninitialized warning.)
template <>
struct Isa<8> {
  using D = __m512d;
  static FASTF_INLINE D widen8(__m256 f) { return _mm512_maskz_cvtps_pd(__mmask8{0xFF}, f); }
  static FASTF_INLINE __m256 narrow8(D x) { return _mm512_maskz_cvtpd_ps(__mmask8{0xFF}, x); }
  static FASTF_INLINE D widen(const float* p) { return widen8(_mm256_loadu_ps(p)); }
  static FASTF_INLINE void narrow(float* p, D x) { _mm256_storeu_ps(p, narrow8(x)); }
  static FASTF_INLINE D rounded(D x) { return widen8(narrow8(x)); }
  static FASTF_INLINE D splat(double s) { return _mm512_set1_pd(s); }
  static FASTF_INLINE D load(const double* p) { return _mm512_loadu_pd(p); }
};
#endif

// The transposes work on square blocks of kBlock floats: 8 where the
// instruction set has registers of eight floats, 4 where it has four (SSE2).
#if defined(__AVX__)
inline constexpr int kBlock = 8;
#else
inline constexpr int kBlock = 4;
#endif
typedef float FB __attribute__((vector_size(4 * kBlock)));

// One butterfly of each lane: t = b * u; b := a - t; a := a + t, in double.
template <class D>
FASTF_INLINE void butterfly(D& ar, D& ai, D& br, D& bi, D ur, D ui) {
  const D tr = br * ur - bi * ui;
  const D ti = br * ui + bi * ur;
  const D nbr = ar - tr;
  const D nbi = ai - ti;
  ar = ar + tr;
  ai = ai + ti;
  br = nbr;
  bi = nbi;
}

// ---------------------------------------------------------------------------
// Bit reversal fused with the first A stages.
//
// Index (hi, mid, lo), hi and lo of A bits, goes to (rev lo, rev mid, rev hi).
// The first A stages work on groups of 2^A consecutive elements of the
// permuted array, that is, for one (lo, mid), on the 2^A elements that differ
// in hi: in the tile `mid` (2^A rows hi of 2^A consecutive elements lo) the
// groups are the columns. So the rows are loaded as vectors over lo, the A
// stages run row against row with the same twiddle factor in every lane, and
// the tile is transposed on its way to tile rev(mid), which takes tile mid's
// place in turn.

template <int A>
struct Reversal {
  std::uint8_t of[1 << A];
  constexpr Reversal() : of{} {
    for (int i = 0; i < (1 << A); ++i) {
      int r = 0;
      for (int b = 0; b < A; ++b) r |= ((i >> b) & 1) << (A - 1 - b);
      of[i] = static_cast<std::uint8_t>(r);
    }
  }
};
template <int A>
inline constexpr Reversal<A> kReversal{};

FASTF_INLINE std::uint32_t reverse_bits(std::uint32_t v, int bits) {
  if (bits == 0) return 0;
  v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
  v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
  v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
  v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
  v = (v >> 16) | (v << 16);
  return v >> (32 - bits);
}

// r[k] lane l becomes r[l] lane k.
FASTF_INLINE void transpose_block(FB (&r)[kBlock]) {
#if defined(__AVX__)
  FB t[8], s[8];
  for (int k = 0; k < 8; k += 2) {
    t[k] = __builtin_shufflevector(r[k], r[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
    t[k + 1] = __builtin_shufflevector(r[k], r[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
  }
  for (int k = 0; k < 8; k += 4) {
    s[k] = __builtin_shufflevector(t[k], t[k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
    s[k + 1] = __builtin_shufflevector(t[k], t[k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    s[k + 2] = __builtin_shufflevector(t[k + 1], t[k + 3], 0, 1, 8, 9, 4, 5, 12, 13);
    s[k + 3] = __builtin_shufflevector(t[k + 1], t[k + 3], 2, 3, 10, 11, 6, 7, 14, 15);
  }
  for (int k = 0; k < 4; ++k) {
    r[k] = __builtin_shufflevector(s[k], s[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    r[k + 4] = __builtin_shufflevector(s[k], s[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
#else
  const FB t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
  const FB t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
  const FB t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
  const FB t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
  r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  r[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  r[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
#endif
}

// A tile in the first-level cache: [real, imaginary][position c][lo]. It is
// loaded and stored in whole rows: the rows of a tile lie N / 2^A elements
// apart, a power-of-two stride at which they compete for the same few cache
// sets, so each row is read and written in one go.
template <int A>
using Tile = float[2][1 << A][1 << A];

// Copies the tile whose first row starts at `col`: position c of every group
// (the row rev(c)) to row c of `t`.
template <int A>
FASTF_INLINE void tile_load(const float* re, const float* im, std::size_t col, int hi_shift, Tile<A>& t) {
  constexpr int S = 1 << A;
#pragma GCC unroll 16
  for (int c = 0; c < S; ++c) {
    const std::size_t at = (static_cast<std::size_t>(kReversal<A>.of[c]) << hi_shift) + col;
    std::memcpy(t[0][c], re + at, sizeof t[0][c]);
    std::memcpy(t[1][c], im + at, sizeof t[1][c]);
  }
}

// Stages le1 = 1, 2, 4 on the groups of 8 positions c0 .. c0 + 7 in the V
// columns lo .. lo + V - 1 of the tile, in place.
template <int V, int A>
FASTF_INLINE void tile_stages_of_eight(Tile<A>& t, int c0, int lo, const TwiddleTable& tw) {
  using I = Isa<V>;
  using D = typename I::D;
  D xr[8], xi[8];
#pragma GCC unroll 8
  for (int c = 0; c < 8; ++c) {
    xr[c] = I::widen(&t[0][c0 + c][lo]);
    xi[c] = I::widen(&t[1][c0 + c][lo]);
  }
#pragma GCC unroll 3
  for (int s = 0; s < 3; ++s) {
    const int le1 = 1 << s;
#pragma GCC unroll 8
    for (int c = 0; c < 8; ++c) {
      if ((c & le1) != 0) continue;
      const int j = le1 + (c & (le1 - 1));
      butterfly(xr[c], xi[c], xr[c + le1], xi[c + le1], I::splat(tw.re[j]), I::splat(tw.im[j]));
    }
    if (s < 2) {
#pragma GCC unroll 8
      for (int c = 0; c < 8; ++c) {
        xr[c] = I::rounded(xr[c]);
        xi[c] = I::rounded(xi[c]);
      }
    }
  }
#pragma GCC unroll 8
  for (int c = 0; c < 8; ++c) {
    I::narrow(&t[0][c0 + c][lo], xr[c]);
    I::narrow(&t[1][c0 + c][lo], xi[c]);
  }
}

// The first A stages (A = 3 or 4) on every group (column) of the tile, in
// place: stages 1, 2, 4 on each group of eight positions, then for A = 4
// stage 8 between the two.
template <int V, int A>
FASTF_INLINE void tile_stages(Tile<A>& t, const TwiddleTable& tw) {
  using I = Isa<V>;
  using D = typename I::D;
  constexpr int S = 1 << A;
  for (int lo = 0; lo < S; lo += V) {
#pragma GCC unroll 2
    for (int c0 = 0; c0 < S; c0 += 8) tile_stages_of_eight<V, A>(t, c0, lo, tw);
    if constexpr (A == 4) {
#pragma GCC unroll 8
      for (int c = 0; c < 8; ++c) {
        D ar = I::widen(&t[0][c][lo]), ai = I::widen(&t[1][c][lo]);
        D br = I::widen(&t[0][c + 8][lo]), bi = I::widen(&t[1][c + 8][lo]);
        butterfly(ar, ai, br, bi, I::splat(tw.re[8 + c]), I::splat(tw.im[8 + c]));
        I::narrow(&t[0][c][lo], ar);
        I::narrow(&t[1][c][lo], ai);
        I::narrow(&t[0][c + 8][lo], br);
        I::narrow(&t[1][c + 8][lo], bi);
      }
    }
  }
}

// Writes the tile transposed: position c of the group of lane lo goes to
// row rev(lo), element c, of the tile whose first row starts at `col`; a
// row's blocks are written one after the other.
template <int A>
FASTF_INLINE void tile_store(const Tile<A>& t, float* re, float* im, std::size_t col, int hi_shift) {
  constexpr int S = 1 << A;
  constexpr int B = kBlock;
  constexpr int H = S / B;  // blocks across a row
  float* const part[2] = {re, im};
#pragma GCC unroll 2
  for (int p = 0; p < 2; ++p) {
#pragma GCC unroll 4
    for (int lb = 0; lb < S; lb += B) {
      FB r[H][B];
#pragma GCC unroll 4
      for (int h = 0; h < H; ++h) {
#pragma GCC unroll 8
        for (int k = 0; k < B; ++k) r[h][k] = lanes::load<FB>(&t[p][B * h + k][lb]);
        transpose_block(r[h]);
      }
#pragma GCC unroll 8
      for (int l = 0; l < B; ++l) {
        float* row = part[p] + (static_cast<std::size_t>(kReversal<A>.of[lb + l]) << hi_shift) + col;
#pragma GCC unroll 4
        for (int h = 0; h < H; ++h) lanes::store(row + B * h, r[h][l]);
      }
    }
  }
}

// The bit-reversal permutation and stages le1 = 1 .. 2^(A-1) on N = 2^log2n
// elements, log2n >= 2 * A, one tile (or pair of tiles that trade places)
// after the other.
template <int V, int A>
FASTF_PHASE void tile_pass(float* re, float* im, int log2n, const TwiddleTable& tw) {
  const int mid_bits = log2n - 2 * A;
  const int hi_shift = log2n - A;
  const std::uint32_t mids = std::uint32_t{1} << mid_bits;
  alignas(64) Tile<A> t[2];
  for (std::uint32_t mid = 0; mid < mids; ++mid) {
    const std::uint32_t rmid = reverse_bits(mid, mid_bits);
    if (rmid < mid) continue;
    const std::size_t at = static_cast<std::size_t>(mid) << A;
    const std::size_t rat = static_cast<std::size_t>(rmid) << A;
    tile_load<A>(re, im, at, hi_shift, t[0]);
    tile_stages<V, A>(t[0], tw);
    if (rmid != mid) {
      tile_load<A>(re, im, rat, hi_shift, t[1]);
      tile_stages<V, A>(t[1], tw);
      tile_store<A>(t[1], re, im, at, hi_shift);
    }
    tile_store<A>(t[0], re, im, rat, hi_shift);
  }
}

// The tile transposed into `o`: o[p][R] is the row that goes to row R of the
// destination tile, o[p][R][c] = t[p][c][rev(R)].
template <int A>
FASTF_INLINE void tile_transpose(const Tile<A>& t, Tile<A>& o) {
  constexpr int S = 1 << A;
  constexpr int B = kBlock;
#pragma GCC unroll 2
  for (int p = 0; p < 2; ++p) {
#pragma GCC unroll 4
    for (int lb = 0; lb < S; lb += B) {
#pragma GCC unroll 4
      for (int cb = 0; cb < S; cb += B) {
        FB r[B];
#pragma GCC unroll 8
        for (int k = 0; k < B; ++k) r[k] = lanes::load<FB>(&t[p][cb + k][lb]);
        transpose_block(r);
#pragma GCC unroll 8
        for (int l = 0; l < B; ++l) lanes::store(&o[p][kReversal<A>.of[lb + l]][cb], r[l]);
      }
    }
  }
}

// tile_pass for data in the second-level cache. All rows of a tile lie in
// one set of the first-level cache, and the writes of one tile's rows, each
// needing its line from the second level, crowd that set; so kTilesInFlight
// finished tiles wait in the first level and are then written row by row in
// turn, the writes under way spread over as many sets. (Every tile waiting
// goes to where its partner, loaded already, came from.)
inline constexpr int kTilesInFlight = 16;

template <int V, int A>
FASTF_PHASE void tile_pass_in_flight(float* re, float* im, int log2n, const TwiddleTable& tw) {
  constexpr int S = 1 << A;
  const int mid_bits = log2n - 2 * A;
  const int hi_shift = log2n - A;
  const std::uint32_t mids = std::uint32_t{1} << mid_bits;
  alignas(64) Tile<A> t;
  alignas(64) Tile<A> waiting[kTilesInFlight];
  std::size_t dest[kTilesInFlight];
  int count = 0;
  const auto write_waiting = [&]() FASTF_LAMBDA {
    for (int R = 0; R < S; ++R) {
      const std::size_t row = static_cast<std::size_t>(R) << hi_shift;
      for (int k = 0; k < count; ++k) {
        std::memcpy(re + row + dest[k], waiting[k][0][R], sizeof waiting[k][0][R]);
        std::memcpy(im + row + dest[k], waiting[k][1][R], sizeof waiting[k][1][R]);
      }
    }
    count = 0;
  };
  for (std::uint32_t mid = 0; mid < mids; ++mid) {
    const std::uint32_t rmid = reverse_bits(mid, mid_bits);
    if (rmid < mid) continue;
    const std::size_t at = static_cast<std::size_t>(mid) << A;
    const std::size_t rat = static_cast<std::size_t>(rmid) << A;
    if (count + 2 > kTilesInFlight) write_waiting();
    tile_load<A>(re, im, at, hi_shift, t);
    tile_stages<V, A>(t, tw);
    tile_transpose<A>(t, waiting[count]);
    dest[count++] = rat;
    if (rmid != mid) {
      tile_load<A>(re, im, rat, hi_shift, t);
      tile_stages<V, A>(t, tw);
      tile_transpose<A>(t, waiting[count]);
      dest[count++] = at;
    }
  }
  write_waiting();
}

// ---------------------------------------------------------------------------
// The later stages, le1 >= V, on contiguous blocks.

// Stage le1 over [0, len): twiddle factors ur[j], ui[j], j < le1.
template <int V>
FASTF_PHASE void radix2_pass(float* re, float* im, std::size_t len, std::size_t le1, const double* ur,
                             const double* ui) {
  using I = Isa<V>;
  using D = typename I::D;
  for (std::size_t b = 0; b < len; b += 2 * le1) {
    float* xr = re + b;
    float* xi = im + b;
    for (std::size_t j = 0; j < le1; j += V) {
      D ar = I::widen(xr + j), ai = I::widen(xi + j);
      D br = I::widen(xr + j + le1), bi = I::widen(xi + j + le1);
      butterfly(ar, ai, br, bi, I::load(ur + j), I::load(ui + j));
      I::narrow(xr + j, ar);
      I::narrow(xi + j, ai);
      I::narrow(xr + j + le1, br);
      I::narrow(xi + j + le1, bi);
    }
  }
}

// Stages le1 = L and 2L on the U * V columns j, j + 1, ... of the block at
// xr, xi: elements j, j + L, j + 2L, j + 3L of each. The U vectors are
// independent; running them side by side gives the processor two chains of
// conversions to overlap.
template <int V, int U>
FASTF_INLINE void radix4_columns(float* xr, float* xi, std::size_t j, std::size_t L, const double* u1r,
                                 const double* u1i, const double* u2r, const double* u2i) {
  using I = Isa<V>;
  using D = typename I::D;
  D r[U][4], i[U][4];
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) {
#pragma GCC unroll 2
    for (int u = 0; u < U; ++u) {
      r[u][q] = I::widen(xr + j + u * V + q * L);
      i[u][q] = I::widen(xi + j + u * V + q * L);
    }
  }
#pragma GCC unroll 2
  for (int u = 0; u < U; ++u) {
    const D wr = I::load(u1r + j + u * V), wi = I::load(u1i + j + u * V);
    butterfly(r[u][0], i[u][0], r[u][1], i[u][1], wr, wi);
    butterfly(r[u][2], i[u][2], r[u][3], i[u][3], wr, wi);
  }
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) {
#pragma GCC unroll 2
    for (int u = 0; u < U; ++u) {
      r[u][q] = I::rounded(r[u][q]);
      i[u][q] = I::rounded(i[u][q]);
    }
  }
#pragma GCC unroll 2
  for (int u = 0; u < U; ++u) {
    const std::size_t k = j + u * V;
    butterfly(r[u][0], i[u][0], r[u][2], i[u][2], I::load(u2r + k), I::load(u2i + k));
    butterfly(r[u][1], i[u][1], r[u][3], i[u][3], I::load(u2r + k + L), I::load(u2i + k + L));
  }
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) {
#pragma GCC unroll 2
    for (int u = 0; u < U; ++u) {
      I::narrow(xr + j + u * V + q * L, r[u][q]);
      I::narrow(xi + j + u * V + q * L, i[u][q]);
    }
  }
}

// Stages le1 = L and 2L in one pass over [0, len), L >= V.
template <int V>
FASTF_PHASE void radix4_pass(float* re, float* im, std::size_t len, std::size_t L, const TwiddleTable& tw) {
  const double* u1r = tw.re + L;
  const double* u1i = tw.im + L;
  const double* u2r = tw.re + 2 * L;
  const double* u2i = tw.im + 2 * L;
  for (std::size_t b = 0; b < len; b += 4 * L) {
    if (L >= 2 * V) {
      for (std::size_t j = 0; j < L; j += 2 * V)
        radix4_columns<V, 2>(re + b, im + b, j, L, u1r, u1i, u2r, u2i);
    } else {
      for (std::size_t j = 0; j < L; j += V) radix4_columns<V, 1>(re + b, im + b, j, L, u1r, u1i, u2r, u2i);
    }
  }
}

// Stages le1 = from, 2*from, ... below `to` over [0, len), all in the table,
// from >= V: two at a time, the first alone when their number is odd.
template <int V>
FASTF_INLINE void tabled_stages(float* re, float* im, std::size_t len, std::size_t from, std::size_t to,
                                const TwiddleTable& tw) {
  std::size_t le1 = from;
  int count = 0;
  for (std::size_t s = from; s < to; s *= 2) ++count;
  if (count % 2 == 1) {
    radix2_pass<V>(re, im, len, le1, tw.re + le1, tw.im + le1);
    le1 *= 2;
  }
  for (; le1 < to; le1 *= 4) radix4_pass<V>(re, im, len, le1, tw);
}

// Stage le1 beyond the table over [0, n): its twiddle factors made by the
// recurrence u := u * w as it goes, kRunBlock at a time. The recurrence is
// one long chain of dependent multiplications; the factors of the next block
// are made in the same loop that applies the current block to every group of
// the stage, so that the processor runs the chain beside the butterflies.
inline constexpr int kRunBlock = 512;

template <int V>
FASTF_PHASE void generated_stage(float* re, float* im, std::size_t n, std::size_t le1) {
  using I = Isa<V>;
  using D = typename I::D;
  alignas(64) double ur[2][kRunBlock], ui[2][kRunBlock];
  const Rotation w = stage_rotation(static_cast<int>(le1));
  double vr = 1.0, vi = 0.0;  // the next factor of the recurrence
  const auto make = [&](double* to_r, double* to_i, int count) FASTF_LAMBDA {
    for (int k = 0; k < count; ++k) {
      to_r[k] = vr;
      to_i[k] = vi;
      const double nr = vr * w.wr - vi * w.wi;
      const double ni = vr * w.wi + vi * w.wr;
      vr = nr;
      vi = ni;
    }
  };
  make(ur[0], ui[0], kRunBlock);
  // The next block's kRunBlock factors, `per` at each butterfly vector of
  // the current block: one while there are at least V groups, V / groups
  // (the stage then waits on the chain) when there are fewer.
  const std::size_t groups = n / (2 * le1);
  const int per = groups >= static_cast<std::size_t>(V) ? 1 : V / static_cast<int>(groups);
  int cur = 0;
  for (std::size_t j0 = 0; j0 < le1; j0 += kRunBlock) {
    const bool more = j0 + kRunBlock < le1;
    int made = 0;
    for (std::size_t b = j0; b < n; b += 2 * le1) {
      float* xr = re + b;
      float* xi = im + b;
      for (int j = 0; j < kRunBlock; j += V) {
        if (more && made < kRunBlock) {
          make(ur[1 - cur] + made, ui[1 - cur] + made, per);
          made += per;
        }
        D ar = I::widen(xr + j), ai = I::widen(xi + j);
        D br = I::widen(xr + j + le1), bi = I::widen(xi + j + le1);
        butterfly(ar, ai, br, bi, I::load(ur[cur] + j), I::load(ui[cur] + j));
        I::narrow(xr + j, ar);
        I::narrow(xi + j, ai);
        I::narrow(xr + j + le1, br);
        I::narrow(xi + j + le1, bi);
      }
    }
    cur = 1 - cur;
  }
}

// Blocks of these sizes (elements) go through all the stages that fit in
// them while they sit in the first- and second-level caches.
inline constexpr std::size_t kBlockSizes[] = {std::size_t{1} << 12, std::size_t{1} << 16};

// The whole transform of N = 2^log2n elements, log2n >= 6.
template <int V>
FASTF_INLINE void transform_stages(float* re, float* im, int log2n) {
  const TwiddleTable& tw = twiddle_table();
  const std::size_t n = std::size_t{1} << log2n;
  std::size_t done;                  // the stages le1 < done are done
  if (log2n >= 14 && log2n <= 17) {  // 128 KiB to 1 MiB: in the second-level cache
    tile_pass_in_flight<V, 4>(re, im, log2n, tw);
    done = 16;
  } else if (log2n >= 8) {
    tile_pass<V, 4>(re, im, log2n, tw);
    done = 16;
  } else {
    tile_pass<V, 3>(re, im, log2n, tw);
    done = 8;
  }
  for (const std::size_t block : kBlockSizes) {
    if (block >= n) break;
    if (block <= done) continue;
    for (std::size_t b = 0; b < n; b += block) tabled_stages<V>(re + b, im + b, block, done, block, tw);
    done = block;
  }
  const std::size_t tabled_to =
      n < 2 * std::size_t{kLargestTabledStage} ? n : 2 * std::size_t{kLargestTabledStage};
  if (done < tabled_to) {
    tabled_stages<V>(re, im, n, done, tabled_to, tw);
    done = tabled_to;
  }
  for (std::size_t le1 = done; le1 < n; le1 *= 2) generated_stage<V>(re, im, n, le1);
}

}  // namespace
}  // namespace libfile::fastf_internal
