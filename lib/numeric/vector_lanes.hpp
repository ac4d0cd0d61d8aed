// Vectors of doubles and floats for the batched kernels, with their loads and
// stores. For kernels that are always inlined into the functions compiled for
// each instruction set (gnu::target), so that no vector crosses a call.
#pragma once

#include <cstring>

// GCC's builtins widen a register in one instruction; clang's generic
// conversion already does.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LIBFILE_LANES_GCC_WIDEN 1
#include <immintrin.h>
#endif

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace libfile::lanes {

// d: W doubles, f: W floats, register_f: 2W floats (the register of d).
template <int W>
struct Vectors;
template <>
struct Vectors<4> {
  typedef double d __attribute__((vector_size(32)));
  typedef float f __attribute__((vector_size(16)));
  typedef float register_f __attribute__((vector_size(32)));
};
template <>
struct Vectors<8> {
  typedef double d __attribute__((vector_size(64)));
  typedef float f __attribute__((vector_size(32)));
  typedef float register_f __attribute__((vector_size(64)));
};

template <typename V, typename T>
[[gnu::always_inline]] inline V load(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename V, typename T>
[[gnu::always_inline]] inline void store(T* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// Floats to doubles, exact, one instruction a register (GCC's generic
// conversion splits a register in halves). Inline only into a function
// compiled for AVX2 (W = 4) or AVX-512 (W = 8).
template <int W>
[[gnu::always_inline]] inline typename Vectors<W>::d widen(typename Vectors<W>::f f) {
#if defined(LIBFILE_LANES_GCC_WIDEN)
  if constexpr (W == 8) {
    return __builtin_ia32_cvtps2pd512_mask(f, typename Vectors<W>::d{}, static_cast<char>(-1),
                                           _MM_FROUND_CUR_DIRECTION);
  } else {
    return __builtin_ia32_cvtps2pd256(f);
  }
#else
  return __builtin_convertvector(f, typename Vectors<W>::d);
#endif
}

// Eight floats to eight doubles in a function compiled for the set of width W.
template <int W>
[[gnu::always_inline]] inline Vectors<8>::d widen_eight(Vectors<8>::f f) {
  if constexpr (W == 8) {
    return widen<8>(f);
  } else {
    const Vectors<4>::f lo = __builtin_shufflevector(f, f, 0, 1, 2, 3),
                        hi = __builtin_shufflevector(f, f, 4, 5, 6, 7);
    return __builtin_shufflevector(widen<4>(lo), widen<4>(hi), 0, 1, 2, 3, 4, 5, 6, 7);
  }
}

}  // namespace libfile::lanes

#pragma GCC diagnostic pop
