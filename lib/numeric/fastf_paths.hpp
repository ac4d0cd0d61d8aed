// FASTF's vector paths, one per instruction set, each in a file of its own
// built with that instruction set's options. Each runs the bit reversal and
// every stage of a transform of N = 2^log2n elements, log2n >= 6, with the
// bits of the algorithm; fastf.cpp picks one at run time.
#pragma once

namespace libfile::fastf_internal {

void transform_sse2(float* re, float* im, int log2n);  // vectors of 2 doubles
#if defined(__x86_64__)
void transform_avx2(float* re, float* im, int log2n);    // 4; call only where the processor has AVX2
void transform_avx512(float* re, float* im, int log2n);  // 8; call only where it has AVX-512F
#endif

}  // namespace libfile::fastf_internal
