// The longest file name the programs take from a console answer or an input
// parameter file, in characters (trailing blanks not counted).
#pragma once

#include <cstddef>

namespace libfile {

inline constexpr std::size_t kMaxFileNameLength = 256;

}  // namespace libfile
