// Vectors of doubles and floats for the batched kernels, with their loads and
// stores. For kernels that are always inlined into the functions compiled for
// each instruction set (gnu::target), so that no vector crosses a call.
#pragma once

#include <cstring>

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

}  // namespace libfile::lanes

#pragma GCC diagnostic pop
