// FASTF's twiddle factors: one table shared by every transform length.
//
// The factors of stage le1 (le1 = 1, 2, 4, ...) are u_0 = (1, 0) and
// u_(j+1) = u_j * w in double, w = (cos t, sin t), t = -pi_single / le1: they
// do not depend on the transform length. The table keeps them for the stages
// up to kLargestTabledStage (stage le1 at entries le1 .. 2*le1 - 1, entry 0
// unused); a larger stage makes its own by the same recurrence in small blocks
// as it goes (generated_stage in fastf_kernels.hpp), so the memory kept stays
// sizeof(TwiddleTable), 1 MiB, whatever lengths were transformed.
#pragma once

namespace libfile::fastf_internal {

inline constexpr int kTableLog2 = 16;
inline constexpr int kTableEntries = 1 << kTableLog2;
inline constexpr int kLargestTabledStage = kTableEntries / 2;  // 2^15: every stage of N <= 65536

struct TwiddleTable {
  alignas(64) double re[kTableEntries];
  alignas(64) double im[kTableEntries];
};

// Made on the first call (a function-local static), only read afterwards.
const TwiddleTable& twiddle_table();

// w of stage le1: one cosine and one sine.
struct Rotation {
  double wr, wi;
};
Rotation stage_rotation(int le1);

}  // namespace libfile::fastf_internal
