// FASTF's path in vectors of 8 doubles; lib/CMakeLists.txt builds this file
// with the options of its instruction set.
#if defined(__x86_64__)
#if !defined(__AVX512F__)
#error "fastf_avx512.cpp needs -mavx512f (lib/CMakeLists.txt)"
#endif

#include "numeric/fastf_kernels.hpp"
#include "numeric/fastf_paths.hpp"

namespace libfile::fastf_internal {

void transform_avx512(float* re, float* im, int log2n) { transform_stages<8>(re, im, log2n); }

}  // namespace libfile::fastf_internal

#endif  // __x86_64__
