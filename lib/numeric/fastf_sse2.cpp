// FASTF's path in vectors of 2 doubles; lib/CMakeLists.txt builds this file
// with the options of its instruction set.
#include "numeric/fastf_kernels.hpp"
#include "numeric/fastf_paths.hpp"

namespace libfile::fastf_internal {

void transform_sse2(float* re, float* im, int log2n) { transform_stages<2>(re, im, log2n); }

}  // namespace libfile::fastf_internal
