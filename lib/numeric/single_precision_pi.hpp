// Pi and 2 pi rounded to single precision, as the routines carry them.
#pragma once

namespace libfile {

inline constexpr float kPiSingle = 3.1415927f;
inline constexpr float kTwoPiSingle = 2.0f * kPiSingle;
static_assert(kTwoPiSingle == 6.2831855f);

}  // namespace libfile
