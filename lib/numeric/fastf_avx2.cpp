// FASTF's path in vectors of 4 doubles; lib/CMakeLists.txt builds this file
// with the options of its instruction set.
#if defined(__x86_64__)
#if !defined(__AVX2__)
#error "fastf_avx2.cpp needs -mavx2 (lib/CMakeLists.txt)"
#endif

#include "numeric/fastf_kernels.hpp"
#include "numeric/fastf_paths.hpp"

namespace libfile::fastf_internal {

void transform_avx2(float* re, float* im, int log2n) { transform_stages<4>(re, im, log2n); }

}  // namespace libfile::fastf_internal

#endif  // __x86_64__
